// Where the keyboard focus goes when an operation has ended: back to the
// control that started it (the window disables most controls meanwhile, and Qt
// moves the focus off a disabled one), or, when that control cannot take the
// focus now, to the first of the fallbacks that can, else to the window itself.
#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

namespace cartivo {

class FocusReturn {
 public:
  FocusReturn(QWidget& window, std::vector<QWidget*> fallbacks)
      : window_(window), fallbacks_(fallbacks.begin(), fallbacks.end()) {}

  // `button` was clicked to start its action: the starter when nothing of the
  // window has the focus (a click from the program, not the user's keys or mouse).
  void Clicked(QWidget* button) { clicked_ = button; }
  // An operation starts now: what has the focus started it.
  void Started();
  // The operation and its end steps are over: the focus goes back.
  void Ended();

 private:
  QWidget& window_;
  std::vector<QPointer<QWidget>> fallbacks_;
  QPointer<QWidget> clicked_;
  QPointer<QWidget> starter_;
};

}  // namespace cartivo
