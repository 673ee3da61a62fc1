// The burn list's part of the window: the "Ready to burn" group with the page
// box, the write choices, the list of ROM files with its menu and buttons, Color
// and Write. It owns the burn list; files come in from the Add dialog and from
// files dropped anywhere on the window, and Write puts them on the chosen page
// behind the menu program.
#pragma once

#include <QObject>
#include <QStringList>
#include <vector>

#include "burn/burn_list.h"
#include "ui/card_view.h"
#include "ui/file_filters.h"
#include "ui/part_context.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeView;

namespace cartivo {

class BurnListModel;

class BurnPart : public QObject {
  Q_OBJECT

 public:
  // The group stands in `place` (the main panel, which the window locks during
  // an operation); Write stands in the window beside it.
  BurnPart(const PartContext& context, QWidget& place);

  const BurnList& List() const { return burnList_; }
  // The page chosen in the page box.
  int ChosenPage() const;
  // AddFile of the burn list for each path, in order (the Add dialog, dropped files).
  void AddFiles(const QStringList& paths);
  void UpdateFreeCaption();

  // Handlers, named after their control and event.
  void btnWriteClick();
  void cbPartChange();
  void AddMenuExecute();
  void RemoveMenuExecute();
  void RemoveAllMenuExecute();
  void lvROMsChange();
  void lvROMsDblClick();

  // Controls, with the names the window's users and tests know them by.
  QGroupBox* gbWrite = nullptr;
  QLabel* Label2 = nullptr;
  QComboBox* cbPart = nullptr;
  QCheckBox* cbCheck = nullptr;
  QCheckBox* cbFull = nullptr;
  QTreeView* lvROMs = nullptr;
  QPushButton* btnAdd = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn4 = nullptr;
  QCheckBox* cbColor = nullptr;
  QPushButton* btnWrite = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* AddMenu = nullptr;
  QAction* RemoveMenu = nullptr;
  QAction* RemoveAllMenu = nullptr;

 protected:
  // Files dropped on the window.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildGroup(QWidget& place);
  void BuildKeys();
  // Remove, Remove All and Write as the list and the window's state allow.
  void UpdateButtons();
  void RefreshPages(const CardView& view);
  // The burn list's items selected in the list, in the list's order.
  std::vector<size_t> SelectedBurnItems() const;
  // After a write that kept games where the page held them: which stayed and
  // which were placed, behind the operation's status.
  void ShowPlacement();

  PartContext context_;
  BurnList burnList_;
  BurnListModel* burnModel_ = nullptr;  // the list's rows, taken from burnList_
};

}  // namespace cartivo
