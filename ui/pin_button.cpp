/*
 * Draws a push button raised or sunken according to a stored flag, so its look follows the value
 * shown rather than the mouse.
 */
#include "ui/pin_button.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace cartivo {

PinButton::PinButton(const QString& pin, QWidget* parent) : QPushButton(parent), pin_(pin) {
  setAutoDefault(false);
  ShowValue("1", false);
}

void PinButton::ShowValue(const QString& caption, bool down) {
  setText(caption);
  shownDown_ = down;
  setAccessibleName(pin_ + " value: " + caption);
  update();
}

void PinButton::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Sunken and Raised exclude each other, so one is set and the other cleared.
  if (shownDown_) {
    option.state |= QStyle::State_Sunken;
    option.state &= ~QStyle::State_Raised;
  }
  painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace cartivo
