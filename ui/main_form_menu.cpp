// The window's context menu (the log folder, the DAT file, the last read's
// checksums) and what the window says when an operation has ended: a failure
// that nothing told in a box, the checksums of what a read wrote, and an
// adapter that went away during the operation.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

#include "card/identify.h"
#include "card/listing.h"
#include "support/log.h"
#include "ui/file_paths.h"
#include "ui/list_menu.h"
#include "ui/main_form.h"
#include "ui/outcome_text.h"
#include "ui/status_label.h"

namespace cartivo {

namespace {
constexpr const char* kDatFilter = "DAT Files (*.dat;*.xml)|*.dat;*.xml|All Files (*.*)|*.*";

QString Shown(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

void TMainForm::BuildWindowMenu() {
  const auto add = [this](const char* name, const QString& text, void (TMainForm::*handler)()) {
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
    return action;
  };
  LogFolderMenu = add("LogFolderMenu", "Open &Log Folder", &TMainForm::OpenLogFolder);
  LogFolderMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  DatFileMenu = add("DatFileMenu", "Choose &DAT File...", &TMainForm::ChooseDatFile);
  NoDatFileMenu = add("NoDatFileMenu", "&No DAT File", &TMainForm::ForgetDatFile);
  CopySumsMenu = add("CopySumsMenu", "&Copy Checksums", &TMainForm::CopyChecksums);
  CopySumsMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  CopySumsMenu->setEnabled(false);
  for (QAction* action : actions()) action->setShortcutVisibleInContextMenu(true);
  NoDatFileMenu->setEnabled(!DatFileChoice().isEmpty());
  setContextMenuPolicy(Qt::ActionsContextMenu);
  // The card list's own menu holds the same commands.
  CardListMenu = new QMenu(this);
  CardListMenu->setObjectName("CardListMenu");
  CardListMenu->addActions(actions());
  AttachListMenu(*lvCardRom, *CardListMenu);
}

// ---- The context menu --------------------------------------------------------------

void TMainForm::OpenLogFolder() {
  // The folder of this run's log; where the logs go when this run keeps none.
  const RunLog* log = Host().Log();
  const QString folder = log != nullptr && !log->Path().empty()
                             ? QFileInfo(ShownPath(log->Path())).absolutePath()
                             : ShownPath(LogFolder());
  if (QDir(folder).exists() && dialogs_->OpenFolder(folder)) return;
  dialogs_->MsgBox(this,
                   "The log folder \"" + folder + "\" could not be opened" +
                       (QDir(folder).exists() ? "." : ": it does not exist (this run keeps no log)."),
                   "Error", MsgButtons::Ok, MsgIcon::Error, MsgDefault::Yes);
}

void TMainForm::ChooseDatFile() {
  const FileAnswer answer = dialogs_->OpenFiles(this, {kDatFilter, DatFileChoice(), "", "Choose DAT File"});
  if (!answer.Chosen()) return;
  const QString path = answer.paths.front();
  std::string error;
  // A broken list is refused now, not at the next read; the last choice stays.
  const auto dat = readReport_.Dat(EnginePath(path), error);
  if (!dat) {
    dialogs_->MsgBox(this, Shown(error), "Error", MsgButtons::Ok, MsgIcon::Error, MsgDefault::Yes);
    return;
  }
  SetDatFileChoice(path);
  NoDatFileMenu->setEnabled(true);
  Host().SetStatus(kPanelOperation,
                   "DAT file: " + EnginePath(path) + " (" + std::to_string(dat->Size()) + " entries)");
}

void TMainForm::ForgetDatFile() {
  SetDatFileChoice("");
  NoDatFileMenu->setEnabled(false);
  Host().SetStatus(kPanelOperation, "No DAT file: reads are not checked against one.");
}

void TMainForm::CopyChecksums() {
  if (!readReport_.Sums().isEmpty()) QApplication::clipboard()->setText(readReport_.Sums());
}

// ---- How an operation ended ----------------------------------------------------------

void TMainForm::ShowPlacement() {
  const WriteReport& written = controller_.LastWrite();
  if (!written.complete) return;
  QStringList lines;
  for (const auto& line : PlacementLines(written)) lines << QString::fromStdString(line);
  readReport_.SetDetails(lines.join('\n'));
}

}  // namespace cartivo
