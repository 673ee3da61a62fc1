#include "ui/list_keys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>

namespace cartivo {

namespace {

class ListActivation : public QObject {
 public:
  ListActivation(QAbstractItemView& list, std::function<void()> handler)
      : QObject(&list), list_(&list), viewport_(list.viewport()), handler_(std::move(handler)) {
    list.installEventFilter(this);
    list.viewport()->installEventFilter(this);
  }

 protected:
  // Only compares what it watches: it also hears the list's last events, while
  // the list is being destroyed and is no list any more.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonDblClick && watched == viewport_) {
      handler_();
      return false;  // the list still sees its double-click
    }
    if (event->type() == QEvent::KeyPress && watched == list_) {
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
  const QObject* list_;
  const QObject* viewport_;
  std::function<void()> handler_;
};

}  // namespace

void OnListActivated(QAbstractItemView& list, std::function<void()> handler) {
  new ListActivation(list, std::move(handler));
}

}  // namespace cartivo
