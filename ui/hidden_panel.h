// The surface of the two panels an ordinary user never sees, the advanced
// read/write panel and the factory test panel (ui/advance_panel.h,
// ui/test_panel.h): a group box that lies over the main panel when shown and
// reports a double-click on its own surface, which hides it. The helpers below
// make the controls a panel places by hand.
#pragma once

#include <QGroupBox>
#include <QString>

#include "ui/make_widget.h"

class QLabel;
class QPushButton;

namespace cartivo {

// Where a shown panel stands, over the main panel.
inline constexpr QRect kPanelGeometry{8, 48, 489, 353};

// A group box that reports double-clicks on its own surface, not on its controls.
class HiddenPanel : public QGroupBox {
  Q_OBJECT

 public:
  HiddenPanel(QWidget* parent, const char* name, const QString& caption);

  // Where the panel stands when shown: over the main panel.
  QPoint ShownPlace() const { return shownPlace_; }
  // The controls' tops and heights for the font in use (after they are made).
  void ScaleToFont();
  // Shown, and nearer the top of the window than `other` or with `other` hidden.
  bool InFrontOf(const HiddenPanel& other) const;

 signals:
  void surfaceDoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  double scale_ = 1.0;
  QPoint shownPlace_;
};

// A control of a panel, named and placed by hand; `text` for what shows one.
// A button is never the default one that Return presses.
template <typename W>
W* MakePanelControl(QWidget* parent, const char* name, QRect geometry, const QString& text = {}) {
  auto* widget = Make<W>(parent, name, geometry);
  if constexpr (requires { widget->setText(text); }) {
    if (!text.isEmpty()) widget->setText(text);
  }
  if constexpr (requires { widget->setAutoDefault(false); }) widget->setAutoDefault(false);
  return widget;
}

// Labels are placed by the baseline-ish top the layout tables give.
QLabel* MakePanelLabel(QWidget* parent, const char* name, QPoint at, const QString& text);

// A panel's button that stands in the window beside it (a Read, a Write, the
// Test): its top and height for the window's font, as the window's own buttons
// have them, and hidden until its panel is shown.
QPushButton* MakeWindowButton(QWidget& window, const char* name, QRect geometry, const QString& caption);

// A button that acts on the whole chip, whatever page is selected.
QPushButton* WholeChip(QPushButton* button);

}  // namespace cartivo
