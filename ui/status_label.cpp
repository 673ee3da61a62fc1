#include "ui/status_label.h"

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

QString StatusLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width() - 2 * margin() - indent());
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
  const QRect area = contentsRect().adjusted(margin() + indent(), margin(), -margin(), -margin());
  style()->drawItemText(&painter, area, QStyle::visualAlignment(layoutDirection(), alignment()),
                        option.palette, isEnabled(), shown, foregroundRole());
}

void StatusLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Describe();  // what fits has changed
}

}  // namespace cartivo
