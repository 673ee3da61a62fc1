// The burn list as the window shows it: file, title and size a row, with the
// marks of a header the checks find fault with. The rows are taken from the
// list when it says so, never read from it on the way, so a view never sees the
// list half changed; a header is checked once, when its row is taken.
#pragma once

#include <QString>
#include <vector>

#include "burn/burn_list.h"
#include "ui/burn_list_marks.h"
#include "ui/models/report_model.h"

namespace cartivo {

class BurnListModel : public ReportModel {
  Q_OBJECT

 public:
  enum Column { kFile, kTitle, kSize, kColumnCount };

  // `list` must outlive the model.
  explicit BurnListModel(const BurnList& list, QObject* parent = nullptr);

  // Takes every row of the list afresh (a model reset).
  void Refresh();
  // Takes the one item the list gained at `at`, the rows around it unchanged;
  // anything else (an `at` off the list, another count) takes the list afresh.
  void Inserted(int at);
  // Where the item the list gained since the rows were taken stands: the first
  // row whose file or size differs from the list's item there.
  int AddedAt() const;

  // Qt::UserRole: the shown path (column kFile) and the size in bytes as a
  // qlonglong (column kTitle, where the list has always kept it), the item's
  // identity in the list. A header with problems adds its HeaderMarks: the
  // icon on kFile, the tip (tool tip and accessible description) on every column.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  int RowsShown() const override { return static_cast<int>(rows_.size()); }

  struct Row {
    QString path;   // ShownPath of the item's
    QString title;  // DisplayTitle of the item's
    QString sizeText;
    qlonglong size = 0;
    HeaderMarks marks;
  };
  static Row RowOf(const BurnItem& item);

  const BurnList& list_;
  std::vector<Row> rows_;
};

}  // namespace cartivo
