// A list model as the list model tests look at it: a column's texts, the
// header's texts, a role's value, what the model told its views, and card rows
// made from their titles.
#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <vector>

#include "link/session.h"

namespace cartivo::testing {

// Card rows named by their titles, each a 32 KiB game where the one before ends.
inline std::vector<CardRow> CardRows(const QStringList& titles) {
  std::vector<CardRow> rows;
  for (const QString& title : titles) {
    rows.push_back({title.toStdString(), "256K", static_cast<int32_t>(rows.size()) * 0x8000, 0x8000});
  }
  return rows;
}

// The value of `role` down one column, as text.
inline QStringList Column(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole) {
  QStringList cells;
  for (int row = 0; row < model.rowCount(); ++row) cells << model.index(row, column).data(role).toString();
  return cells;
}

inline QStringList Headers(const QAbstractItemModel& model) {
  QStringList headers;
  for (int i = 0; i < model.columnCount(); ++i) headers << model.headerData(i, Qt::Horizontal).toString();
  return headers;
}

// Notes each change `model` tells its views, in order: "insert 1-2" for rows
// inserted, "reset" for a reset. `seen` must outlive the model.
inline void WatchChanges(QAbstractItemModel& model, QStringList& seen) {
  QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                   [&seen](const QModelIndex&, int first, int last) {
                     seen << QString("insert %1-%2").arg(first).arg(last);
                   });
  QObject::connect(&model, &QAbstractItemModel::modelReset, [&seen] { seen << "reset"; });
}

// An icon compares by what it paints; any other value as itself.
inline bool SameValue(const QVariant& a, const QVariant& b) {
  if (a.metaType() != b.metaType()) return false;
  if (a.typeId() != QMetaType::QIcon) return a == b;
  return a.value<QIcon>().pixmap(16).toImage() == b.value<QIcon>().pixmap(16).toImage();
}

}  // namespace cartivo::testing
