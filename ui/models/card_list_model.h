// The games the card's page holds, as the card list shows them: a title and a
// size a row. A listing that goes on only adds rows, so a selection made while
// it runs stays; any other change shows the new rows afresh.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "link/session.h"

namespace cartivo {

class CardListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { kTitle, kSize, kColumnCount };

  explicit CardListModel(QObject* parent = nullptr);

  // Shows `rows`: the new ones appended when the rows shown are their start,
  // otherwise all of them afresh (a model reset); nothing changes when they are equal.
  void SetRows(const std::vector<CardRow>& rows);
  // The rows shown, in the order of the model's rows.
  const std::vector<CardRow>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  std::vector<CardRow> rows_;
};

}  // namespace cartivo
