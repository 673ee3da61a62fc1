// The keyboard's way to what the mouse reaches in the main window itself: the
// title, the panels and the connection indicator (the lists' keys are their
// parts': ui/burn_part.cpp, ui/card_part.cpp).
#include <QLabel>
#include <QShortcut>

#include "ui/advance_panel.h"
#include "ui/hidden_panel.h"
#include "ui/main_form.h"
#include "ui/test_panel.h"

namespace cartivo {

void TMainForm::BuildKeys() {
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
