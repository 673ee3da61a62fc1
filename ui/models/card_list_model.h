// The games the card's page holds, as the card list shows them: a title and a
// size a row. A listing that goes on only adds rows, so a selection made while
// it runs stays; any other change shows the new rows afresh.
#pragma once

#include <vector>

#include "link/session.h"
#include "ui/models/report_model.h"

namespace cartivo {

class CardListModel : public ReportModel {
  Q_OBJECT

 public:
  enum Column { kTitle, kSize, kColumnCount };

  explicit CardListModel(QObject* parent = nullptr);

  // Shows `rows`: the new ones appended when the rows shown are their start,
  // otherwise all of them afresh (a model reset); nothing changes when they are equal.
  void SetRows(const std::vector<CardRow>& rows);
  // The rows shown, in the order of the model's rows.
  const std::vector<CardRow>& Rows() const { return rows_; }

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  int RowsShown() const override { return static_cast<int>(rows_.size()); }

  std::vector<CardRow> rows_;
};

}  // namespace cartivo
