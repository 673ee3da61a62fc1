#include "ui/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "ui/main_form.h"

namespace cartivo {

namespace {

// A top-level QWidget is offered as a client area by default; the main window is a window.
QAccessibleInterface* MainWindowInterface(const QString& key, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  if (key != QLatin1String(TMainForm::staticMetaObject.className())) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(MainWindowInterface);
    return true;
  }();
  (void)installed;
}

}  // namespace cartivo
