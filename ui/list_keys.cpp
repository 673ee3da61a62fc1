#include "ui/list_keys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>

namespace cartivo {

namespace {

class ListActivation : public QObject {
 public:
  ListActivation(QAbstractItemView& list, std::function<void()> handler)
      : QObject(&list), list_(list), handler_(std::move(handler)) {
    list_.installEventFilter(this);
    list_.viewport()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == list_.viewport() && event->type() == QEvent::MouseButtonDblClick) {
      handler_();
      return false;  // the list still sees its double-click
    }
    if (watched == &list_ && event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(event);
      if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
          key->modifiers() == Qt::NoModifier) {
        handler_();
        return true;
      }
    }
    return false;
  }

 private:
  QAbstractItemView& list_;
  std::function<void()> handler_;
};

}  // namespace

void OnListActivated(QAbstractItemView& list, std::function<void()> handler) {
  new ListActivation(list, std::move(handler));
}

}  // namespace cartivo
