// How a coloured text is checked: it shows the window's own colour where
// that reads on its background (WCAG's 4.5:1), else one of the same hue that does.
#pragma once

#include <QColor>
#include <QString>
#include <algorithm>
#include <cmath>

namespace cartivo::testing {

inline double Luminance(const QColor& colour) {
  auto channel = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const QColor rgb = colour.toRgb();
  return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

inline double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// "" when `shown` is right for `spec` drawn on `behind`; otherwise what is wrong.
inline QString ColourProblem(const QColor& shown, const QColor& spec, const QColor& behind) {
  const QString seen = QString("%1 on %2 for %3").arg(shown.name(), behind.name(), spec.name());
  if (Contrast(shown, behind) < 4.5) return seen + ": below 4.5:1";
  if (Contrast(spec, behind) >= 4.5) return shown == spec ? QString() : seen + ": not the colour itself";
  const bool sameHue = spec.toHsl().hslHue() < 0
                           ? shown.toHsl().hslSaturation() == 0
                           : std::abs(shown.toHsl().hslHue() - spec.toHsl().hslHue()) <= 2;
  return sameHue ? QString() : seen + ": another hue";
}

}  // namespace cartivo::testing
