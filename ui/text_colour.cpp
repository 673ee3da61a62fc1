/*
 * Gives a widget a text colour with enough contrast to its background, and keeps it readable when
 * the application's palette changes. SetTextColour hangs one helper object on the widget in place
 * of any earlier one; the helper sets the widget's palette at once and again from its event
 * filter. Each pass starts from the application's palette and the colour first asked for, so
 * adjustments do not pile up. ReadableOn finds the shade by moving the lightness until
 * ContrastRatio is high enough.
 */
#include "ui/text_colour.h"

#include <QPushButton>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace cartivo {

namespace {

double Luminance(const QColor& colour) {
  auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// Keeps a widget's coloured text readable: applied now and after every change
// of the application's palette.
class TextColour : public QObject {
 public:
  TextColour(QWidget* widget, QPalette::ColorRole role, QPalette::ColorRole behind, QColor colour,
             bool keepDisabled)
      : QObject(widget),
        widget_(widget),
        role_(role),
        behind_(behind),
        colour_(colour),
        keepDisabled_(keepDisabled) {
    setObjectName(kName);
    widget->installEventFilter(this);
  }

  void Apply() const {
    QPalette palette = QApplication::palette(widget_);
    // The active background decides the shade for the inactive and disabled groups too.
    const QColor readable = ReadableOn(colour_, palette.color(QPalette::Active, behind_));
    palette.setColor(QPalette::Active, role_, readable);
    palette.setColor(QPalette::Inactive, role_, readable);
    if (!keepDisabled_) palette.setColor(QPalette::Disabled, role_, readable);
    widget_->setPalette(palette);
  }

  static constexpr const char* kName = "cartivoTextColour";

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Apply sets the widget's own palette, which Qt reports as PaletteChange, so it does not lead
    // back here. Returning false lets the widget handle the event as well.
    if (watched == widget_ && event->type() == QEvent::ApplicationPaletteChange) Apply();
    return false;
  }

 private:
  QWidget* widget_;
  QPalette::ColorRole role_;
  QPalette::ColorRole behind_;
  QColor colour_;
  bool keepDisabled_;
};

}  // namespace

// The order of the arguments does not matter: black and white give 1.05 / 0.05 = 21 either way.
double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background) {
  if (ContrastRatio(colour, background) >= kReadableContrast) return colour;
  // Away from the background's brightness, in small steps of lightness, same hue.
  const bool lighter = Luminance(background) < 0.18;
  const QColor hsl = colour.toHsl();
  for (int step = 0; step <= 100; ++step) {
    // Counted from the original lightness each time, so rounding does not add up: 0.40 on a dark
    // background tries 0.41, then 0.42.
    const float lightness = hsl.lightnessF() + (lighter ? 0.01f : -0.01f) * static_cast<float>(step);
    if (lightness < 0.0f || lightness > 1.0f) break;
    const QColor candidate = QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness);
    if (ContrastRatio(candidate, background) >= kReadableContrast) return candidate.toRgb();
  }
  // This end of the scale reaches 4.5 because of the split at 0.18: just below it white gives
  // about 1.05 / 0.23 = 4.57, and at it black gives 0.23 / 0.05 = 4.6.
  return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

void SetTextColour(QWidget* widget, QPalette::ColorRole role, QPalette::ColorRole behind,
                   std::optional<QColor> colour, bool keepDisabled) {
  // One helper per widget: colouring a second role drops the first. Deleting the helper also
  // removes its event filter.
  delete widget->findChild<QObject*>(TextColour::kName, Qt::FindDirectChildrenOnly);
  if (!colour) {
    widget->setPalette(QApplication::palette(widget));
    return;
  }
  (new TextColour(widget, role, behind, *colour, keepDisabled))->Apply();
}

void Emphasise(QPushButton* button, const QColor& color, bool on) {
  QFont font = button->font();
  font.setBold(on);
  button->setFont(font);
  // Only the enabled look changes colour: a disabled button stays grey.
  SetTextColour(button, QPalette::ButtonText, QPalette::Button,
                on ? std::optional<QColor>(color) : std::nullopt);
}

}  // namespace cartivo
