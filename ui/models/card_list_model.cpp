/*
 * Holds the card listing as plain rows and converts titles to display text when a cell is asked
 * for. New listings are compared with the held rows to choose between an append, a reset and no
 * signal at all.
 */
#include "ui/models/card_list_model.h"

#include <algorithm>

#include "support/text_util.h"

namespace cartivo {

namespace {

bool SameRow(const CardRow& a, const CardRow& b) {
  return a.title == b.title && a.sizeText == b.sizeText && a.offset == b.offset && a.size == b.size;
}

}  // namespace

CardListModel::CardListModel(QObject* parent) : ReportModel({"Game Name", "Size"}, parent) {}

void CardListModel::SetRows(const std::vector<CardRow>& rows) {
  // The size test must come first, because std::equal reads as many elements from the new rows as
  // are held.
  const bool grows =
      rows.size() >= rows_.size() && std::equal(rows_.begin(), rows_.end(), rows.begin(), SameRow);
  if (!grows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
    return;
  }
  if (rows.size() == rows_.size()) return;
  // Both ends are inclusive: growing from 2 rows to 5 announces 2 to 4. Equal sizes have returned
  // above, as they would give an end before the start.
  beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows.size()) - 1);
  rows_.insert(rows_.end(), rows.begin() + static_cast<std::ptrdiff_t>(rows_.size()), rows.end());
  endInsertRows();
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
  if (!IsCell(index) || role != Qt::DisplayRole) return {};
  const CardRow& row = rows_[static_cast<size_t>(index.row())];
  // Card titles are single-byte card data, shown without their control characters.
  if (index.column() == kTitle) return QString::fromStdString(DisplayTitle(row.title));
  return QString::fromStdString(row.sizeText);
}

}  // namespace cartivo
