#include "ui/burn_list_marks.h"

#include <QApplication>
#include <QStyle>

#include "burn/header_check.h"

namespace cartivo {

QStringList HeaderProblems(const std::string& path) {
  QStringList problems;
  // An unreadable file never reaches the list; one gone since has nothing to check.
  for (const std::string& problem : CheckRomFile(path).problems) {
    problems << QString::fromStdString(problem);
  }
  return problems;
}

HeaderMarks MarksOf(const QStringList& problems) {
  if (problems.isEmpty()) return {};
  return {QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning),
          "This file's header may keep the game from starting:\n- " + problems.join("\n- ")};
}

QVariant MarkData(const HeaderMarks& marks, int column, int role) {
  if (marks.tip.isEmpty()) return {};
  switch (role) {
    case Qt::DecorationRole:
      return column == 0 ? QVariant(marks.icon) : QVariant();
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:  // what the icon says, for a screen reader
      return marks.tip;
    default:
      return {};
  }
}

}  // namespace cartivo
