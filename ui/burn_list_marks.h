// What a burn list row shows of its file's header: the problems the header
// checks find (those of `cartivo-cli check`), as a warning icon on the file
// name and a tool tip on the row. A broken header only warns: home-made
// programs and patched games often carry one, and the write never depends on it.
#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <string>

namespace cartivo {

// The header checks of the file at `path`, one line per problem; none when sound.
QStringList HeaderProblems(const std::string& path);

// What a row with these problems carries: the icon on its file name and one tip,
// the tool tip and the screen reader's description of every column.
struct HeaderMarks {
  QIcon icon;   // null when the header is sound
  QString tip;  // "" when the header is sound
};
HeaderMarks MarksOf(const QStringList& problems);

// The value `marks` give `role` in `column` of their row; a null QVariant for a
// role they leave alone, or when there is nothing to mark.
QVariant MarkData(const HeaderMarks& marks, int column, int role);

}  // namespace cartivo
