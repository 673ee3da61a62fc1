/*
 * Turns burn list items into display-ready rows and answers the view from those copies. A full
 * refresh and a single insertion build rows through the same conversion. To announce one added
 * item, its place is found while the copies still lack it, and then that row is inserted.
 */
#include "ui/models/burn_list_model.h"

#include "support/text_util.h"
#include "ui/file_paths.h"

namespace cartivo {

BurnListModel::BurnListModel(const BurnList& list, QObject* parent)
    : ReportModel({"File Name", "Game Name", "Size"}, parent), list_(list) {
  Refresh();
}

BurnListModel::Row BurnListModel::RowOf(const BurnItem& item) {
  // A ROM's title is the file's data: shown as the card list shows card titles.
  return {ShownPath(item.path), QString::fromStdString(DisplayTitle(item.title)),
          QString::fromStdString(item.sizeText), static_cast<qlonglong>(item.size),
          MarksOf(HeaderProblems(item.path))};
}

void BurnListModel::Refresh() {
  beginResetModel();
  rows_.clear();
  rows_.reserve(list_.Count());
  for (const BurnItem& item : list_.Items()) rows_.push_back(RowOf(item));
  endResetModel();
}

void BurnListModel::Inserted(int at) {
  // The count must be exactly one ahead of the copies: with 3 rows and 4 items, 3 appends, while 4
  // falls back to a reset.
  if (at < 0 || static_cast<size_t>(at) > rows_.size() || list_.Count() != rows_.size() + 1) {
    Refresh();
    return;
  }
  beginInsertRows({}, at, at);
  rows_.insert(rows_.begin() + at, RowOf(list_[static_cast<size_t>(at)]));
  endInsertRows();
}

// Walks the common start of copies and list: A, B against A, X, B gives 1. If every copy matches,
// the result is the row count, which is an append.
int BurnListModel::AddedAt() const {
  size_t at = 0;
  while (at < rows_.size() && at < list_.Count() && rows_[at].path == ShownPath(list_[at].path) &&
         rows_[at].size == list_[at].size) {
    ++at;
  }
  return static_cast<int>(at);
}

QVariant BurnListModel::data(const QModelIndex& index, int role) const {
  if (!IsCell(index)) return {};
  const Row& row = rows_[static_cast<size_t>(index.row())];
  const int column = index.column();
  if (role == Qt::DisplayRole) {
    if (column == kFile) return row.path;
    return column == kTitle ? row.title : row.sizeText;
  }
  if (role == Qt::UserRole) {
    if (column == kFile) return row.path;
    return column == kTitle ? QVariant(row.size) : QVariant();
  }
  return MarkData(row.marks, column, role);
}

}  // namespace cartivo
