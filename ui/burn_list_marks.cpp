#include "ui/burn_list_marks.h"

#include <QApplication>
#include <QStyle>
#include <QTreeWidgetItem>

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

void MarkHeaderProblems(QTreeWidgetItem* row, const QStringList& problems) {
  if (problems.isEmpty()) return;
  const QString tip = "This file's header may keep the game from starting:\n- " + problems.join("\n- ");
  row->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning));
  for (int column = 0; column < row->columnCount(); ++column) {
    row->setToolTip(column, tip);
    // What the icon says, for a screen reader.
    row->setData(column, Qt::AccessibleDescriptionRole, tip);
  }
}

}  // namespace cartivo
