/*
 * Supplies the shape, headers and flags of a flat table, while derived models supply the row count
 * and cell contents.
 */
#include "ui/models/report_model.h"

#include <utility>

namespace cartivo {

ReportModel::ReportModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent), headers_(std::move(headers)) {}

// A valid parent is a cell, and cells have no children, so only the root reports rows.
int ReportModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : RowsShown(); }

int ReportModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Vertical headers, other roles and sections out of range get an empty value, so the list is
  // never indexed outside its bounds.
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size()) {
    return {};
  }
  return headers_[section];
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

}  // namespace cartivo
