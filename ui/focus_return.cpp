#include "ui/focus_return.h"

namespace cartivo {

namespace {

bool TakesFocus(const QWidget* widget) {
  return widget != nullptr && widget->isVisible() && widget->isEnabled() &&
         (widget->focusPolicy() & Qt::TabFocus) != 0;
}

}  // namespace

void FocusReturn::Started() {
  QWidget* focused = window_.focusWidget();
  starter_ = focused != nullptr ? focused : clicked_.data();
  clicked_ = nullptr;
}

void FocusReturn::Ended() {
  QPointer<QWidget> starter = std::exchange(starter_, nullptr);
  if (starter.isNull()) return;  // nothing had the focus: nothing to give back
  if (TakesFocus(starter)) {
    starter->setFocus(Qt::OtherFocusReason);
    return;
  }
  for (const QPointer<QWidget>& fallback : fallbacks_) {
    if (TakesFocus(fallback)) {
      fallback->setFocus(Qt::OtherFocusReason);
      return;
    }
  }
  // Nothing can take it (no adapter: the window is locked): the window keeps the
  // focus itself, so that its keys still reach it.
  window_.setFocus(Qt::OtherFocusReason);
}

}  // namespace cartivo
