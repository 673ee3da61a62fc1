#include "ui/list_menu.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

namespace cartivo {

namespace {

bool OpensMenu(const QKeyEvent* key) {
  return key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

class ListMenu : public QObject {
 public:
  ListMenu(QTreeWidget& list, QMenu& menu) : QObject(&list), list_(list), menu_(&menu) {
    list_.installEventFilter(this);
    list_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopUp(list_.viewport()->mapToGlobal(at)); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ContextMenu &&
        static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard) {
      PopUpAtRow();
      return true;
    }
    if (event->type() == QEvent::KeyPress && OpensMenu(static_cast<QKeyEvent*>(event))) {
      PopUpAtRow();
      return true;
    }
    return false;
  }

 private:
  void PopUpAtRow() {
    QTreeWidgetItem* current = list_.currentItem();
    const QPoint at = current != nullptr ? list_.visualItemRect(current).bottomLeft() : QPoint(0, 0);
    PopUp(list_.viewport()->mapToGlobal(at));
  }
  void PopUp(const QPoint& at) {
    if (!menu_.isNull()) menu_->popup(at);
  }

  QTreeWidget& list_;
  QPointer<QMenu> menu_;
};

}  // namespace

void AttachListMenu(QTreeWidget& list, QMenu& menu) { new ListMenu(list, menu); }

}  // namespace cartivo
