#include "ui/hidden_panel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>

#include "ui/fit_widths.h"
#include "ui/panel_cover.h"
#include "ui/window_size.h"

namespace cartivo {

HiddenPanel::HiddenPanel(QWidget* parent, const char* name, const QString& caption)
    : QGroupBox(caption, parent) {
  setObjectName(QString::fromLatin1(name));
  // Over the main panel it covers, which a larger font makes wider and taller.
  const int grow = parent != nullptr ? std::max(0, parent->width() - kClientWidth) : 0;
  scale_ = HeightScale(parent != nullptr ? parent->font() : font());
  const int top = qRound(kPanelGeometry.y() * scale_);
  shownPlace_ = QPoint(kPanelGeometry.x(), top);
  setGeometry(
      QRect(shownPlace_, QSize(kPanelGeometry.width() + grow,
                               qRound((kPanelGeometry.y() + kPanelGeometry.height()) * scale_) - top)));
  setAutoFillBackground(true);
  hide();
  if (parent != nullptr) PanelCover::Watch(*parent, *this);
}

void HiddenPanel::ScaleToFont() { ScaleHeights(*this, scale_); }

bool HiddenPanel::InFrontOf(const HiddenPanel& other) const {
  if (!isVisible()) return false;
  if (!other.isVisible() || parent() != other.parent() || parent() == nullptr) return true;
  const QObjectList& stack = parent()->children();
  return stack.indexOf(this) > stack.indexOf(&other);
}

void HiddenPanel::mouseDoubleClickEvent(QMouseEvent* event) {
  if (childAt(event->position().toPoint()) == nullptr) {
    emit surfaceDoubleClicked();
    event->accept();
    return;
  }
  QGroupBox::mouseDoubleClickEvent(event);
}

QLabel* MakePanelLabel(QWidget* parent, const char* name, QPoint at, const QString& text) {
  auto* label = MakePanelControl<QLabel>(parent, name, {at.x(), at.y() - 3, 0, 0}, text);
  label->adjustSize();
  return label;
}

QPushButton* MakeWindowButton(QWidget& window, const char* name, QRect geometry, const QString& caption) {
  // Rows of taller text keep their places in the taller window, as ScaleHeights
  // gives the window's own controls theirs.
  const double scale = std::max(1.0, HeightScale(window.font()));
  const int top = qRound(geometry.y() * scale);
  const int bottom = qRound((geometry.y() + geometry.height()) * scale);
  auto* button = MakePanelControl<QPushButton>(&window, name,
                                               {geometry.x(), top, geometry.width(), bottom - top}, caption);
  button->hide();
  return button;
}

QPushButton* WholeChip(QPushButton* button) {
  button->setProperty("tag", 1);
  return button;
}

}  // namespace cartivo
