// What the window's two lists have in common: a report of rows and named
// columns, read only. A model of a list names its columns in a table and says
// how many rows it has and what each cell holds.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace cartivo {

class ReportModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  // `headers`: the columns' titles, left to right.
  ReportModel(QStringList headers, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  // Rows are chosen, never edited, and have no rows of their own.
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 protected:
  // How many rows the model has now; rowCount is this for the root.
  virtual int RowsShown() const = 0;
  // A cell of the model's, with a row and column it has.
  bool IsCell(const QModelIndex& index) const {
    return checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid);
  }

 private:
  QStringList headers_;
};

}  // namespace cartivo
