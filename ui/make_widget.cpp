#include "ui/make_widget.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace cartivo {

QTreeWidget* MakeList(QWidget* parent, const char* name, QRect geometry, const QStringList& columns,
                      const std::vector<int>& widths) {
  auto* list = Make<QTreeWidget>(parent, name, geometry);
  list->setColumnCount(static_cast<int>(columns.size()));
  list->setHeaderLabels(columns);
  for (size_t i = 0; i < widths.size(); ++i) list->setColumnWidth(static_cast<int>(i), widths[i]);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setAllColumnsShowFocus(true);
  list->header()->setSectionsMovable(false);
  list->header()->setSortIndicatorShown(false);
  return list;
}

}  // namespace cartivo
