/*
 * Builds a flat list from a tree view over a model the caller keeps owning, since setModel takes
 * no ownership.
 */
#include "ui/make_widget.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QTreeView>

namespace cartivo {

QTreeView* MakeList(QWidget* parent, const char* name, QRect geometry, QAbstractItemModel& model,
                    const std::vector<int>& widths) {
  auto* list = Make<QTreeView>(parent, name, geometry);
  list->setModel(&model);
  // Widths come after setModel: until the header has the model's columns, there are no sections to
  // size.
  for (size_t i = 0; i < widths.size(); ++i) list->setColumnWidth(static_cast<int>(i), widths[i]);
  list->setRootIsDecorated(false);
  list->setItemsExpandable(false);
  // Lets the view measure one row and use its height for the rest.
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
