#include "ui/accessibility.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QVariant>

#include "ui/main_form.h"

namespace cartivo {

namespace {

// Set on a widget while a panel covers it: the role it had before.
constexpr const char* kCoveredRole = "cartivoCoveredRole";

// A top-level QWidget is offered as a client area by default; the main window is a
// window. A menu it opens is a window of its own, which Qt hangs under no one while
// it is open: the main window lists it after its controls, so that a reader going
// down from the application finds it.
class MainWindow : public QAccessibleWidget {
 public:
  explicit MainWindow(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}
  int childCount() const override {
    return QAccessibleWidget::childCount() + static_cast<int>(OpenMenus().size());
  }
  QAccessibleInterface* child(int index) const override {
    const int controls = QAccessibleWidget::childCount();
    if (index < controls) return QAccessibleWidget::child(index);
    const QList<QMenu*> menus = OpenMenus();
    if (index - controls >= menus.size()) return nullptr;
    return QAccessible::queryAccessibleInterface(menus[index - controls]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int index = QAccessibleWidget::indexOfChild(child);
    if (index >= 0 || child == nullptr) return index;
    const int menu = static_cast<int>(OpenMenus().indexOf(qobject_cast<QMenu*>(child->object())));
    return menu < 0 ? -1 : QAccessibleWidget::childCount() + menu;
  }

 private:
  QList<QMenu*> OpenMenus() const {
    QList<QMenu*> open;
    for (QMenu* menu : widget()->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
      if (menu->isVisible()) open << menu;
    }
    return open;
  }
};

QAccessibleInterface* MainWindowInterface(const QString& key, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  if (key != QLatin1String(TMainForm::staticMetaObject.className())) return nullptr;
  return new MainWindow(static_cast<QWidget*>(object));
}

QString WithoutMarks(QString text) {
  // "&&" is one ampersand shown; any other "&" marks a key.
  return text.remove(QRegularExpression("&(?!&)")).trimmed();
}

// A control under a panel: what it is and what it is called stay, but it is not
// shown and the focus cannot go there.
class CoveredControl : public QAccessibleWidget {
 public:
  CoveredControl(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.invisible = true;
    state.offscreen = true;
    state.focusable = false;
    state.focused = false;
    return state;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      if (auto* button = qobject_cast<QAbstractButton*>(widget())) return WithoutMarks(button->text());
      if (auto* label = qobject_cast<QLabel*>(widget())) return WithoutMarks(label->text());
      if (auto* box = qobject_cast<QGroupBox*>(widget())) return WithoutMarks(box->title());
    }
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* CoveredInterface(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  const QVariant role = object->property(kCoveredRole);
  if (!role.isValid()) return nullptr;
  return new CoveredControl(static_cast<QWidget*>(object), static_cast<QAccessible::Role>(role.toInt()));
}

// A group box is named by its title as shown, without the spaces around it.
class TitledBox : public QAccessibleWidget {
 public:
  explicit TitledBox(QGroupBox* box) : QAccessibleWidget(box, QAccessible::Grouping) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
      return WithoutMarks(static_cast<QGroupBox*>(widget())->title());
    }
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* GroupBoxInterface(const QString& key, QObject* object) {
  if (key != QLatin1String("QGroupBox")) return nullptr;
  auto* box = qobject_cast<QGroupBox*>(object);
  if (box == nullptr || box->isCheckable()) return nullptr;  // a checkable one keeps Qt's own
  return new TitledBox(box);
}

// Forgets the interface a reader may hold for `widget`; the next look makes a new one.
void DropInterface(QWidget& widget) {
  if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget)) {
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
  }
}

}  // namespace

void InstallAccessibility() {
  static const bool installed = [] {
    // The last installed is asked first: a covered control before anything else.
    QAccessible::installFactory(MainWindowInterface);
    QAccessible::installFactory(GroupBoxInterface);
    QAccessible::installFactory(CoveredInterface);
    return true;
  }();
  (void)installed;
}

void SetCoveredForReaders(QWidget& widget, bool covered) {
  if (covered == widget.property(kCoveredRole).isValid()) return;
  if (covered) {
    QAccessibleEvent hidden(&widget, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&hidden);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&widget);
    const int role = iface != nullptr ? iface->role() : QAccessible::Client;
    DropInterface(widget);
    widget.setProperty(kCoveredRole, role);
  } else {
    DropInterface(widget);
    widget.setProperty(kCoveredRole, QVariant());
    QAccessibleEvent shown(&widget, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
  }
}

}  // namespace cartivo
