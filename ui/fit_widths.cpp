#include "ui/fit_widths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyleOption>
#include <algorithm>

namespace cartivo {

namespace {

// Dynamic properties, in which AlsoShows leaves its texts on the widget itself for WidestText to
// find.
constexpr const char* kAlsoShows = "cartivoAlsoShows";
constexpr const char* kAlsoBold = "cartivoAlsoBold";
// Room beside a text, so that it never touches its frame.
constexpr int kTextMargin = 1;
// The least space between two controls of a row.
constexpr int kGap = 2;
// The narrowest an elastic column becomes.
constexpr int kElasticMinimum = 60;

int TextWidth(const QFont& font, QString text) {
  // A single "&" marks a shortcut letter and is not drawn, while "&&" draws one. The pair is
  // parked as \x01 while the single ones are removed, so "&Save && Quit" is measured as "Save &
  // Quit".
  text.replace("&&", "\x01");
  text.remove('&');
  text.replace('\x01', '&');
  return QFontMetrics(font).horizontalAdvance(text);
}

int WidestText(const QWidget* widget, QStringList texts) {
  texts << widget->property(kAlsoShows).toStringList();
  QFont bold = widget->font();
  bold.setBold(true);
  const bool alsoBold = widget->property(kAlsoBold).toBool();
  int widest = 0;
  for (const QString& text : texts) {
    widest = std::max(widest, TextWidth(widget->font(), text));
    if (alsoBold) widest = std::max(widest, TextWidth(bold, text));
  }
  return widest;
}

// What the control's frame, indicator or arrow take of its width.
int Overhead(QWidget* widget) {
  QStyle* style = widget->style();
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(button);
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    return button->width() - style->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
  }
  if (auto* box = qobject_cast<QCheckBox*>(widget)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return box->width() - style->subElementRect(QStyle::SE_CheckBoxContents, &option, box).width();
  }
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    QStyleOptionComboBox option;
    option.initFrom(combo);
    option.frame = combo->hasFrame();
    option.editable = combo->isEditable();
    option.subControls = QStyle::SC_All;
    // The style keeps a pixel free on either side of the field's text.
    return combo->width() -
           style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() +
           2;
  }
  return widget->width() - widget->contentsRect().width();
}

QStringList Texts(const QWidget* widget) {
  if (auto* button = qobject_cast<const QAbstractButton*>(widget)) return {button->text()};
  if (auto* label = qobject_cast<const QLabel*>(widget)) {
    // A wrapping label has no one width and an empty one needs none; without texts from AlsoShows
    // both keep the width they have.
    return label->wordWrap() || label->text().isEmpty() ? QStringList() : QStringList{label->text()};
  }
  if (auto* combo = qobject_cast<const QComboBox*>(widget)) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }
  return {};
}

int ColumnNeed(const FitColumn& column) {
  int need = 0;
  for (QWidget* widget : column) need = std::max(need, NeededWidth(widget));
  return need;
}

void Resize(const FitColumn& column, int width) {
  for (QWidget* widget : column) widget->resize(width, widget->height());
}

void Shift(const FitColumn& column, int dx) {
  for (QWidget* widget : column) widget->move(widget->x() + dx, widget->y());
}

// Mapping into the frame makes widgets with different parents comparable. front() needs a column
// that is not empty.
int Left(QWidget& frame, const FitColumn& column) {
  int left = column.front()->mapTo(&frame, QPoint(0, 0)).x();
  for (QWidget* widget : column) left = std::min(left, widget->mapTo(&frame, QPoint(0, 0)).x());
  return left;
}

int Right(QWidget& frame, const FitColumn& column) {
  int right = 0;
  for (QWidget* widget : column)
    right = std::max(right, widget->mapTo(&frame, QPoint(widget->width(), 0)).x());
  return right;
}

}  // namespace

void AlsoShows(QWidget* widget, const QStringList& texts, bool bold) {
  widget->setProperty(kAlsoShows, texts);
  widget->setProperty(kAlsoBold, bold);
}

int NeededWidth(QWidget* widget) {
  const QStringList texts = Texts(widget);
  // A control without texts, such as an edit box, needs just what it has, so FitRows does not
  // widen it.
  if (texts.isEmpty() && widget->property(kAlsoShows).toStringList().isEmpty()) return widget->width();
  const bool framed = qobject_cast<QLabel*>(widget) == nullptr;
  return WidestText(widget, texts) + Overhead(widget) + (framed ? 2 * kTextMargin : 1);
}

double HeightScale(const QFont& font) {
  QFont drawnFor = font;
  drawnFor.setPixelSize(12);
  return std::max(1.0, static_cast<double>(QFontMetrics(font).height()) / QFontMetrics(drawnFor).height());
}

// Works on the present geometry, so a second call would enlarge the controls again.
void ScaleHeights(QWidget& root, double scale) {
  if (scale <= 1.0) return;
  for (QWidget* widget : root.findChildren<QWidget*>()) {
    QWidget* parent = widget->parentWidget();
    if (widget->isWindow() || parent == nullptr || parent->layout() != nullptr) continue;
    // Placed by hand: in the root, a group, a panel or a plain frame.
    const QMetaObject* kind = parent->metaObject();
    // QWidget and QFrame are compared by exact class, since qobject_cast would also accept their
    // subclasses, which may place their children themselves.
    const bool handPlaced = parent == &root || qobject_cast<QGroupBox*>(parent) != nullptr ||
                            kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject;
    if (!handPlaced) continue;
    // Both edges are rounded and the height is their difference, so controls that touched still
    // touch: at 1.25, y 10 with height 15 becomes 13 to 31, and a neighbour at 25 starts at 31.
    const int top = qRound(widget->y() * scale);
    const int bottom = qRound((widget->y() + widget->height()) * scale);
    widget->setGeometry(widget->x(), top, widget->width(), bottom - top);
  }
}

int FitRows(QWidget& frame, const std::vector<FitRow>& rows, int right) {
  int overflow = 0;
  for (const FitRow& row : rows) {
    int shift = 0;
    int previousRight = -1;
    for (const FitColumn& column : row.columns) {
      if (shift != 0) Shift(column, shift);
      // Never over what stands before it (a label sized by its own text, say).
      const int left = Left(frame, column);
      if (previousRight >= 0 && left < previousRight + kGap) {
        Shift(column, previousRight + kGap - left);
        shift += previousRight + kGap - left;
      }
      const int width = column.front()->width();
      const int grow = ColumnNeed(column) - width;
      if (grow > 0) {
        Resize(column, width + grow);
        shift += grow;
      }
      previousRight = Right(frame, column);
    }
    int over = previousRight - right;
    if (over > 0 && row.elastic >= 0) {
      const FitColumn& elastic = row.columns[static_cast<size_t>(row.elastic)];
      const int give = std::min(over, std::max(0, elastic.front()->width() - kElasticMinimum));
      Resize(elastic, elastic.front()->width() - give);
      for (size_t i = static_cast<size_t>(row.elastic) + 1; i < row.columns.size(); ++i)
        Shift(row.columns[i], -give);
      over -= give;
    }
    overflow = std::max(overflow, over);
  }
  return overflow;
}

void FitWindow(QWidget& window, const WindowFit& fit) {
  // Taller text: every row keeps its place in a taller window.
  const double scale = HeightScale(window.font());
  ScaleHeights(window, scale);
  window.setFixedSize(window.width(), qRound(window.height() * scale));
  const int grow = FitRows(window, fit.rows, fit.right);
  if (grow <= 0) return;
  window.setFixedSize(window.width() + grow, window.height());
  for (QWidget* stretched : fit.stretched) stretched->resize(stretched->width() + grow, stretched->height());
  for (QWidget* moved : fit.atRight) moved->move(moved->x() + grow, moved->y());
  for (QWidget* centred : fit.centred) centred->move(centred->x() + grow / 2, centred->y());
}

}  // namespace cartivo
