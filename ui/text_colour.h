// Coloured texts that stay readable in any theme: the window's own colour
// where it contrasts with what lies behind it (WCAG's 4.5:1), else the nearest
// colour of the same hue that does, lighter on a dark background and darker on
// a light one. A coloured text follows the application's palette when it changes.
#pragma once

#include <QColor>
#include <QPalette>
#include <optional>

class QPushButton;
class QWidget;

namespace cartivo {

inline constexpr double kReadableContrast = 4.5;

// WCAG's contrast ratio of two colours, from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// `colour`, or the nearest of its hue that reaches kReadableContrast on `background`.
QColor ReadableOn(const QColor& colour, const QColor& background);

// Draws `widget`'s `role` (its text) in `colour`, made readable on its `behind`
// role; std::nullopt gives it back the palette's own. `keepDisabled`: a disabled
// control keeps the palette's grey.
void SetTextColour(QWidget* widget, QPalette::ColorRole role, QPalette::ColorRole behind,
                   std::optional<QColor> colour, bool keepDisabled = true);

// Bold type in `color` for `on`, the regular look otherwise.
void Emphasise(QPushButton* button, const QColor& color, bool on);

}  // namespace cartivo
