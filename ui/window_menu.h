// The window's context menu, reached by the right mouse button or the menu key
// anywhere outside the burn list: the log folder, the DAT file the reads are
// held against, and the last read's checksums. The card list opens the same
// commands as its own menu.
#pragma once

#include <QObject>

#include "ui/part_context.h"

class QAction;
class QMenu;
class QAbstractItemView;

namespace cartivo {

class WindowMenu : public QObject {
  Q_OBJECT

 public:
  explicit WindowMenu(const PartContext& context);

  // `list` opens the window's commands as its own menu.
  void AttachTo(QAbstractItemView& list);

  void OpenLogFolder();
  void ChooseDatFile();
  void ForgetDatFile();
  void CopyChecksums();

  // The commands, with the names the window's users and tests know them by.
  QAction* LogFolderMenu = nullptr;
  QAction* DatFileMenu = nullptr;
  QAction* NoDatFileMenu = nullptr;
  QAction* CopySumsMenu = nullptr;
  QMenu* CardListMenu = nullptr;

 private:
  PartContext context_;
};

}  // namespace cartivo
