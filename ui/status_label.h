// A status bar panel that never shows a text cut at the window's edge: a text
// too long for it ends in "..." and is shown whole in its tool tip. A screen
// reader hears the whole text as the panel's name at every change, and finds
// it again, with the panel's details (a read's checksums, a write's placement),
// in its description.
#pragma once

#include <QLabel>
#include <QRect>
#include <QString>

namespace cartivo {

class StatusLabel : public QLabel {
  Q_OBJECT

 public:
  // `role`: what the panel is for, the start of its description ("Operation").
  StatusLabel(const QString& role, QWidget* parent);

  // The panel's text; QLabel's own, with the tool tip and description kept up.
  void setText(const QString& text);
  // Lines that belong with the text: in the tool tip and the description; "" for none.
  void SetDetails(const QString& details);
  const QString& Details() const { return details_; }
  // The text as painted: the whole of it, or its start and "...".
  QString ShownText() const;
  // Narrow as the status bar needs: a long text is cut here, never at the window's edge.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Describe();
  QRect TextArea() const;

  QString role_;
  QString details_;
};

}  // namespace cartivo
