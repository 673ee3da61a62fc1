// A pin's value button in the port test window: caption "1" and up for 1,
// "0" and drawn down for 0. It is a plain button, not a toggle, so a screen
// reader hears the pin and its value ("P0.7 value: 0"), never "checked".
#pragma once

#include <QPushButton>

namespace cartivo {

class PinButton : public QPushButton {
  Q_OBJECT

 public:
  // `pin`: the pin's name as the window labels it ("P0.7").
  PinButton(const QString& pin, QWidget* parent);

  void ShowValue(const QString& caption, bool down);
  bool ShownDown() const { return shownDown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString pin_;
  bool shownDown_ = false;
};

}  // namespace cartivo
