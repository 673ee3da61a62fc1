// A list model as the list model tests look at it: a column's texts, the
// header's texts, a role's value, what the model told its views, and card rows
// made from their titles. A list view of the window as its tests read it and
// act on it, row by row, as a user sees and picks the rows.
#pragma once

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QIcon>
#include <QImage>
#include <QItemSelectionModel>
#include <QRect>
#include <QStringList>
#include <QTest>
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

// ---- A list view, by row ---------------------------------------------------------

// The cell at `row`, `column` of the view's model; a row the view does not
// show fails the test (and gives an invalid index).
inline QModelIndex CellIndex(const QAbstractItemView* view, int row, int column = 0) {
  const QModelIndex index = view->model()->index(row, column);
  if (!index.isValid()) {
    QTest::qFail(qPrintable(QString("%1 shows no row %2, column %3 (%4 rows)")
                                .arg(view->objectName())
                                .arg(row)
                                .arg(column)
                                .arg(view->model()->rowCount())),
                 __FILE__, __LINE__);
  }
  return index;
}

inline int RowCount(const QAbstractItemView* view) { return view->model()->rowCount(); }

inline QVariant CellData(const QAbstractItemView* view, int row, int column, int role) {
  return CellIndex(view, row, column).data(role);
}

// What the cell shows.
inline QString Cell(const QAbstractItemView* view, int row, int column) {
  return CellData(view, row, column, Qt::DisplayRole).toString();
}

// The value of `role` down one column of the view.
inline QStringList Column(const QAbstractItemView* view, int column, int role = Qt::DisplayRole) {
  return Column(*view->model(), column, role);
}

// Adds the whole row to the selection, or takes it out, as a Ctrl+click does;
// the current row stays.
inline void SelectRow(QAbstractItemView* view, int row, bool selected = true) {
  const QModelIndex index = CellIndex(view, row);
  if (!index.isValid()) return;
  view->selectionModel()->select(
      index,
      (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

inline bool RowSelected(const QAbstractItemView* view, int row) {
  const QModelIndex index = CellIndex(view, row);
  return index.isValid() && view->selectionModel()->isRowSelected(row, index.parent());
}

// The row becomes the current one, selected alone, as a plain click makes it.
inline void MakeCurrent(QAbstractItemView* view, int row) { view->setCurrentIndex(CellIndex(view, row)); }

// The whole row across its columns, in the view's viewport.
inline QRect RowRect(const QAbstractItemView* view, int row) {
  QRect rect;
  for (int column = 0; column < view->model()->columnCount(); ++column) {
    rect |= view->visualRect(CellIndex(view, row, column));
  }
  return rect;
}

}  // namespace cartivo::testing
