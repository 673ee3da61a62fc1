/*
 * Ties a menu to a list through a helper object: mouse requests arrive by the
 * customContextMenuRequested signal, keyboard requests by the event filter, and both end in PopUp
 * with a global position.
 */
#include "ui/list_menu.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>

namespace cartivo {

namespace {

bool OpensMenu(const QKeyEvent* key) {
  return key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
}

class ListMenu : public QObject {
 public:
  ListMenu(QAbstractItemView& list, QMenu& menu) : QObject(&list), list_(list), menu_(&menu) {
    list_.installEventFilter(this);
    list_.setContextMenuPolicy(Qt::CustomContextMenu);
    connect(&list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopUp(list_.viewport()->mapToGlobal(at)); });
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // Returning true stops the event here, so the list does not also emit its signal and open the
    // menu a second time.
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
    const QModelIndex current = list_.currentIndex();
    // Without a current row the menu opens at the viewport's top left corner.
    const QPoint at = current.isValid() ? RowRect(current).bottomLeft() : QPoint(0, 0);
    PopUp(list_.viewport()->mapToGlobal(at));
  }
  // The whole row of `index`, across its columns, as the viewport shows it.
  QRect RowRect(const QModelIndex& index) const {
    QRect row;
    for (int column = 0; column < index.model()->columnCount(index.parent()); ++column)
      row |= list_.visualRect(index.siblingAtColumn(column));
    return row;
  }
  void PopUp(const QPoint& at) {
    // The QPointer turns null if the menu is destroyed before the list.
    if (!menu_.isNull()) menu_->popup(at);
  }

  QAbstractItemView& list_;
  QPointer<QMenu> menu_;
};

}  // namespace

// The list is the helper's parent and deletes it, so no pointer is kept.
void AttachListMenu(QAbstractItemView& list, QMenu& menu) { new ListMenu(list, menu); }

}  // namespace cartivo
