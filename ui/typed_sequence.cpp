#include "ui/typed_sequence.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSettings>
#include <QWidget>

namespace cartivo {

TypedSequence::TypedSequence(QWidget& window)
    : QObject(&window),
      window_(window),
      keys_(QSettings("Cartivo", "Cartivo")
                .value("AdvancedKeySequence", kDefaultAdvancedKeySequence)
                .toString()
                .toStdString()) {
  // The window sees every typed character first, whichever control has the focus.
  QApplication::instance()->installEventFilter(this);
}

void TypedSequence::Feed(const QString& text) {
  for (char c : text.toUtf8()) {
    if (keys_.Feed(c)) emit typed();
  }
}

bool TypedSequence::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || widget->window() != &window_) return false;
  // A key that a control leaves alone travels on to its parents: count it once.
  if (event == last_ && lastReceiver_ && widget != lastReceiver_ && widget->isAncestorOf(lastReceiver_)) {
    return false;
  }
  last_ = event;
  lastReceiver_ = widget;
  Feed(static_cast<QKeyEvent*>(event)->text());
  return false;
}

}  // namespace cartivo
