// What a burn list row shows of its file's header: the problems the header
// checks find (those of `cartivo-cli check`), as a warning icon on the file
// name and a tool tip on the row. A broken header only warns: home-made
// programs and patched games often carry one, and the write never depends on it.
#pragma once

#include <QStringList>
#include <string>

class QTreeWidgetItem;

namespace cartivo {

// The header checks of the file at `path`, one line per problem; none when sound.
QStringList HeaderProblems(const std::string& path);

// Shows `problems` on `row` (nothing when there are none).
void MarkHeaderProblems(QTreeWidgetItem* row, const QStringList& problems);

}  // namespace cartivo
