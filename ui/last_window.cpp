/*
 * Scans the top-level windows and quits the application unless another one still counts as open.
 */
#include "ui/last_window.h"

#include <QApplication>
#include <QWidget>

namespace cartivo {

void QuitAsLastWindow(const QWidget& window) {
  if (!QGuiApplication::quitOnLastWindowClosed() || !window.testAttribute(Qt::WA_QuitOnClose)) return;
  // A window with a parent does not count, as in Qt's own rule.
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other != &window && other->isVisible() && other->parentWidget() == nullptr &&
        other->testAttribute(Qt::WA_QuitOnClose)) {
      return;
    }
  }
  QCoreApplication::quit();
}

}  // namespace cartivo
