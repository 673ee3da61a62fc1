// Controls placed by hand, as the window's parts make them: a name users and
// tests know it by, and its place in its parent.
#pragma once

#include <QPushButton>
#include <QRect>
#include <QString>
#include <vector>

class QAbstractItemModel;
class QTreeView;

namespace cartivo {

template <typename W>
W* Make(QWidget* parent, const char* name, QRect geometry) {
  auto* widget = new W(parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

// A button that Return does not press when another control has the focus.
inline QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
  auto* button = Make<QPushButton>(parent, name, geometry);
  button->setText(caption);
  button->setAutoDefault(false);
  return button;
}

// A report-style list of `model`'s rows, its columns headed by the model's
// header texts and `widths` wide: whole rows, several selectable, no editing,
// no tree lines.
QTreeView* MakeList(QWidget* parent, const char* name, QRect geometry, QAbstractItemModel& model,
                    const std::vector<int>& widths);

}  // namespace cartivo
