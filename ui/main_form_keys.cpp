// The keyboard's way to everything the mouse reaches in the main window:
// the burn list's commands (the lists' menus: ui/list_menu.h), the double-clicks on the lists,
// the title and the panels, and the connection indicator.
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QTreeWidget>

#include "ui/advance_panel.h"
#include "ui/hidden_panel.h"
#include "ui/main_form.h"
#include "ui/test_panel.h"

namespace cartivo {

namespace {

bool IsEnter(const QKeyEvent* key) {
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier;
}

// Enter on a list does what a double-click on it does (the menu keys are the
// lists' menus', ui/list_menu.h).
class ListKeys : public QObject {
 public:
  ListKeys(TMainForm& form, QTreeWidget& burn, QTreeWidget& card)
      : QObject(&form), form_(form), burn_(burn), card_(card) {
    burn_.installEventFilter(this);
    card_.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnter(key)) {
      if (watched == &burn_) form_.lvROMsDblClick();
      if (watched == &card_) form_.lvCardRomDblClick();
      return true;
    }
    return false;
  }

 private:
  TMainForm& form_;
  QTreeWidget& burn_;
  QTreeWidget& card_;
};

}  // namespace

void TMainForm::BuildKeys() {
  // Delete and Insert on the burn list, shown beside the commands in its pop-up menu.
  RemoveMenu->setShortcut(QKeySequence::Delete);
  AddMenu->setShortcut(Qt::Key_Insert);
  for (QAction* action : {AddMenu, RemoveMenu}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    lvROMs->addAction(action);
  }
  new ListKeys(*this, *lvROMs, *lvCardRom);

  // F5 is the double-click on the title: the chip identified again, or with the
  // left or the right Ctrl key held the test panel for the flash or the save RAM.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_F5)}) {
    connect(new QShortcut(keys, this), &QShortcut::activated, this, &TMainForm::AALabel1DblClick);
  }
  // Ctrl+I is the click on the connection indicator: with the right Ctrl key, the port test.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_I), this), &QShortcut::activated, this, [this] {
    if (imgConnect->isVisible()) imgConnectClick();
  });
  // Ctrl+W is the double-click on a panel's surface: the one in front goes.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this), &QShortcut::activated, this, [this] {
    const HiddenPanel& advanced = advancePanel_->Panel();
    const HiddenPanel& test = testPanel_->Panel();
    if (advanced.InFrontOf(test)) {
      advancePanel_->Hide();
    } else if (test.isVisible()) {
      testPanel_->Hide();
    }
  });
}

}  // namespace cartivo
