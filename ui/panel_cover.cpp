#include "ui/panel_cover.h"

#include <QAbstractButton>
#include <QApplication>
#include <QChildEvent>
#include <QShortcutEvent>
#include <QTimer>
#include <QWidget>

#include "ui/accessibility.h"

namespace cartivo {

namespace {

// The child of `window` that is `widget` or holds it.
const QWidget* TopOf(const QWidget* window, const QWidget* widget) {
  while (widget != nullptr && widget->parentWidget() != window) widget = widget->parentWidget();
  return widget;
}

// Where a direct child of the window stands in the stacking order: later is higher.
qsizetype StackIndex(const QWidget* window, const QWidget* child) {
  return window->children().indexOf(const_cast<QWidget*>(child));
}

bool Reachable(const QWidget* widget) {
  return (widget->focusPolicy() & Qt::TabFocus) != 0 && widget->isVisible() && widget->isEnabled();
}

// The first control inside `area` that Tab would reach; `area` itself when none.
QWidget* FirstReachable(QWidget* area) {
  for (QWidget* w = area->nextInFocusChain(); w != area; w = w->nextInFocusChain()) {
    if (area->isAncestorOf(w) && Reachable(w)) return w;
  }
  return area;
}

}  // namespace

void PanelCover::Watch(QWidget& window, QWidget& panel) {
  auto* cover = window.findChild<PanelCover*>(QString(), Qt::FindDirectChildrenOnly);
  if (cover == nullptr) cover = new PanelCover(window);
  cover->panels_.append(&panel);
  cover->Update();
}

PanelCover::PanelCover(QWidget& window) : QObject(&window), window_(window) {
  // Whatever changes what lies over what: a child shown, hidden, moved or raised.
  window_.installEventFilter(this);
  for (QObject* child : window_.children()) {
    if (child->isWidgetType()) child->installEventFilter(this);
  }
}

bool PanelCover::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &window_) {
    if (event->type() == QEvent::ChildAdded) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      if (child->isWidgetType() && child != this) child->installEventFilter(this);
    }
    return false;
  }
  auto* widget = static_cast<QWidget*>(watched);
  if (covered_.contains(widget)) {
    switch (event->type()) {
      case QEvent::Shortcut: {
        // A mnemonic that came back (a caption set meanwhile): it stays silent while covered.
        widget->setShortcutEnabled(static_cast<QShortcutEvent*>(event)->shortcutId(), false);
        return true;
      }
      case QEvent::FocusIn:
        Update();  // gives the focus to the panel on top
        return false;
      default:
        break;
    }
  }
  if (widget->parentWidget() == &window_) {
    switch (event->type()) {
      case QEvent::Show:
      case QEvent::Hide:
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
      case QEvent::ZOrderChange:
      case QEvent::Move:
      case QEvent::Resize:
        Update();
        break;
      default:
        break;
    }
  }
  return false;
}

QWidget* PanelCover::TopPanel() const {
  QWidget* top = nullptr;
  for (const QPointer<QWidget>& panel : panels_) {
    if (panel.isNull() || !panel->isVisibleTo(&window_)) continue;
    if (top == nullptr || StackIndex(&window_, panel) > StackIndex(&window_, top)) top = panel;
  }
  return top;
}

bool PanelCover::IsCovered(const QWidget* widget) const {
  const QWidget* top = TopOf(&window_, widget);
  if (top == nullptr) return false;
  const QRect area(widget->mapTo(&window_, QPoint(0, 0)), widget->size());
  for (const QPointer<QWidget>& panel : panels_) {
    if (panel.isNull() || panel == top || !panel->isVisibleTo(&window_)) continue;
    if (StackIndex(&window_, panel) > StackIndex(&window_, top) && panel->geometry().contains(area)) {
      return true;
    }
  }
  return false;
}

QList<QWidget*> PanelCover::Covered() const {
  QList<QWidget*> out;
  for (const Kept& kept : covered_) {
    if (!kept.widget.isNull()) out << kept.widget;
  }
  return out;
}

void PanelCover::Cover(QWidget* widget) {
  Kept kept{widget, widget->focusPolicy(), {}};
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    kept.shortcut = button->shortcut();
    button->setShortcut(QKeySequence());
  }
  widget->setFocusPolicy(Qt::NoFocus);
  covered_.insert(widget, kept);
  SetCoveredForReaders(*widget, true);
}

void PanelCover::Uncover(QWidget* widget) {
  const Kept kept = covered_.take(widget);
  SetCoveredForReaders(*widget, false);
  widget->setFocusPolicy(kept.policy);
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button != nullptr && !kept.shortcut.isEmpty()) {
    // The caption may have changed meanwhile ("&Format", "&Erase"): its own mnemonic.
    button->setShortcut(QKeySequence::mnemonic(button->text()));
  }
}

void PanelCover::Update() {
  if (updating_) return;
  updating_ = true;
  for (auto it = covered_.begin(); it != covered_.end();) {
    if (it->widget.isNull()) {
      it = covered_.erase(it);
    } else {
      ++it;
    }
  }
  bool uncovered = false;
  const QList<QWidget*> widgets = window_.findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    if (widget->isWindow()) continue;  // menus and pop-ups are windows of their own
    // A list's viewport hands its focus policy on to the list: the list's is the one kept.
    if (widget->focusProxy() != nullptr) continue;
    const bool covered = IsCovered(widget);
    if (covered && !covered_.contains(widget)) Cover(widget);
    if (!covered && covered_.contains(widget)) {
      Uncover(widget);
      uncovered = true;
    }
  }
  if (uncovered) {
    // A panel that had the focus went away while nothing else could take it:
    // once it is gone, the window's first control gets it.
    QTimer::singleShot(0, this, [this] {
      if (window_.isActiveWindow() && window_.focusWidget() == nullptr) {
        FirstReachable(&window_)->setFocus(Qt::TabFocusReason);
      }
    });
  }
  // The focus never stays on what cannot be seen.
  QWidget* focused = window_.focusWidget();
  if (focused != nullptr && covered_.contains(focused)) {
    QWidget* panel = TopPanel();
    FirstReachable(panel != nullptr ? panel : &window_)->setFocus(Qt::OtherFocusReason);
  }
  updating_ = false;
}

}  // namespace cartivo
