#include "ui/status_label.h"

#include <algorithm>

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace cartivo {

StatusLabel::StatusLabel(const QString& role, QWidget* parent) : QLabel(parent), role_(role) {
  setTextFormat(Qt::PlainText);
  Describe();
}

void StatusLabel::setText(const QString& text) {
  QLabel::setText(text);
  Describe();
}

void StatusLabel::SetDetails(const QString& details) {
  details_ = details;
  Describe();
}

QRect StatusLabel::TextArea() const {
  // Where QLabel puts its text: inside the margin, and after the indent when there
  // is one (a negative indent means half an "x" on a framed label, none otherwise).
  QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  int indent = this->indent();
  if (indent < 0 && frameWidth() > 0) indent = fontMetrics().horizontalAdvance(u'x') / 2 - margin();
  if (indent <= 0) return area;
  const Qt::Alignment side = QStyle::visualAlignment(layoutDirection(), alignment());
  if (side & Qt::AlignRight) return area.adjusted(0, 0, -indent, 0);
  if (side & Qt::AlignHCenter) return area;
  return area.adjusted(indent, 0, 0, 0);
}

QString StatusLabel::ShownText() const {
  const QFontMetrics metrics = fontMetrics();
  const int room = std::max(0, TextArea().width());
  // The cut text, measured as it is drawn, may come out a pixel wider than the
  // cut measured it (about one text in a thousand): then it is cut shorter.
  for (int width = room; width > 0; --width) {
    QString shown = metrics.elidedText(text(), Qt::ElideRight, width);
    if (metrics.horizontalAdvance(shown) <= room) return shown;
  }
  return {};
}

QSize StatusLabel::sizeHint() const { return minimumSizeHint(); }

QSize StatusLabel::minimumSizeHint() const { return {minimumWidth(), QLabel::minimumSizeHint().height()}; }

void StatusLabel::Describe() {
  const QString shown = text();
  const bool cut = ShownText() != shown;
  QStringList tip;
  if (cut) tip << shown;
  if (!details_.isEmpty()) tip << details_;
  setToolTip(tip.join('\n'));
  QString description = role_;
  if (!shown.isEmpty()) description += ": " + shown;
  if (!details_.isEmpty()) description += "\n" + details_;
  setAccessibleDescription(description);
}

void StatusLabel::paintEvent(QPaintEvent* event) {
  const QString shown = ShownText();
  if (shown == text()) {
    QLabel::paintEvent(event);
    return;
  }
  // The frame as QLabel draws it, the text cut where it still reads.
  QFrame::paintEvent(event);
  QPainter painter(this);
  QStyleOption option;
  option.initFrom(this);
  style()->drawItemText(&painter, TextArea(), QStyle::visualAlignment(layoutDirection(), alignment()),
                        option.palette, isEnabled(), shown, foregroundRole());
}

void StatusLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Describe();  // what fits has changed
}

}  // namespace cartivo
