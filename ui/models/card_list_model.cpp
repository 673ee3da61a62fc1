#include "ui/models/card_list_model.h"

#include <algorithm>

#include "support/text_util.h"

namespace cartivo {

namespace {

bool SameRow(const CardRow& a, const CardRow& b) {
  return a.title == b.title && a.sizeText == b.sizeText && a.offset == b.offset && a.size == b.size;
}

}  // namespace

CardListModel::CardListModel(QObject* parent) : QAbstractTableModel(parent) {}

void CardListModel::SetRows(const std::vector<CardRow>& rows) {
  const bool grows =
      rows.size() >= rows_.size() && std::equal(rows_.begin(), rows_.end(), rows.begin(), SameRow);
  if (!grows) {
    beginResetModel();
    rows_ = rows;
    endResetModel();
    return;
  }
  if (rows.size() == rows_.size()) return;
  beginInsertRows({}, static_cast<int>(rows_.size()), static_cast<int>(rows.size()) - 1);
  rows_.insert(rows_.end(), rows.begin() + static_cast<std::ptrdiff_t>(rows_.size()), rows.end());
  endInsertRows();
}

int CardListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int CardListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumnCount;
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  if (role != Qt::DisplayRole) return {};
  const CardRow& row = rows_[static_cast<size_t>(index.row())];
  // Card titles are single-byte card data, shown without their control characters.
  if (index.column() == kTitle) return QString::fromStdString(DisplayTitle(row.title));
  return QString::fromStdString(row.sizeText);
}

QVariant CardListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kTitle:
      return QStringLiteral("Game Name");
    case kSize:
      return QStringLiteral("Size");
    default:
      return {};
  }
}

Qt::ItemFlags CardListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace cartivo
