/*
 * Builds the window's commands as actions and carries them out. The window and the card list's
 * menu share the same action objects, so enabling or disabling one shows in both places. A chosen
 * DAT file must load through the read report before it is remembered, and the checksum command
 * follows that report's signal. Results and errors reach the user through the status panel or a
 * message box.
 */
#include "ui/window_menu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

#include "support/log.h"
#include "support/panel_host.h"
#include "ui/dat_setting.h"
#include "ui/dialogs.h"
#include "ui/file_paths.h"
#include "ui/list_menu.h"
#include "ui/read_report.h"
#include "ui/window_controller.h"

namespace cartivo {

namespace {
// Labels and their patterns alternate, separated by bars; semicolons separate the patterns of one
// label.
constexpr const char* kDatFilter = "DAT Files (*.dat;*.xml)|*.dat;*.xml|All Files (*.*)|*.*";

QString Shown(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

// The window is the parent of this object, its actions and the extra menu, so Qt deletes them
// along with it.
WindowMenu::WindowMenu(const PartContext& context) : QObject(&context.window), context_(context) {
  QWidget& window = context_.window;
  const auto add = [this, &window](const char* name, const QString& text, void (WindowMenu::*handler)()) {
    auto* action = new QAction(text, &window);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, handler);
    window.addAction(action);
    return action;
  };
  LogFolderMenu = add("LogFolderMenu", "Open &Log Folder", &WindowMenu::OpenLogFolder);
  LogFolderMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  DatFileMenu = add("DatFileMenu", "Choose &DAT File...", &WindowMenu::ChooseDatFile);
  NoDatFileMenu = add("NoDatFileMenu", "&No DAT File", &WindowMenu::ForgetDatFile);
  CopySumsMenu = add("CopySumsMenu", "&Copy Checksums", &WindowMenu::CopyChecksums);
  CopySumsMenu->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  // Nothing to copy at first; the sumsChanged connection below switches it from then on.
  CopySumsMenu->setEnabled(false);
  for (QAction* action : window.actions()) action->setShortcutVisibleInContextMenu(true);
  NoDatFileMenu->setEnabled(!DatFileChoice().isEmpty());
  // With this policy Qt builds the context menu from the window's own action list, in the order
  // added.
  window.setContextMenuPolicy(Qt::ActionsContextMenu);
  // The card list's own menu holds the same commands.
  CardListMenu = new QMenu(&window);
  CardListMenu->setObjectName("CardListMenu");
  // Copies the list as it stands, so an action added to the window after this line would be
  // missing from the card list's menu.
  CardListMenu->addActions(window.actions());
  connect(&context_.readReport, &ReadReport::sumsChanged, CopySumsMenu, &QAction::setEnabled);
}

void WindowMenu::AttachTo(QAbstractItemView& list) { AttachListMenu(list, *CardListMenu); }

void WindowMenu::OpenLogFolder() {
  // The folder of this run's log; where the logs go when this run keeps none.
  const RunLog* log = context_.controller.Host().Log();
  const QString folder = log != nullptr && !log->Path().empty()
                             ? QFileInfo(ShownPath(log->Path())).absolutePath()
                             : ShownPath(LogFolder());
  // A missing folder and one that fails to open end in the same box; the second look at the folder
  // only picks the ending of its message.
  if (QDir(folder).exists() && context_.dialogs.OpenFolder(folder)) return;
  context_.dialogs.MsgBox(&context_.window,
                          "The log folder \"" + folder + "\" could not be opened" +
                              (QDir(folder).exists() ? "." : ": it does not exist (this run keeps no log)."),
                          "Error", MsgButtons::Ok, MsgIcon::Error, MsgDefault::Yes);
}

void WindowMenu::ChooseDatFile() {
  const FileAnswer answer =
      context_.dialogs.OpenFiles(&context_.window, {kDatFilter, DatFileChoice(), "", "Choose DAT File"});
  // A cancelled dialog leaves the choice, the menu and the status as they were.
  if (!answer.Chosen()) return;
  const QString path = answer.paths.front();
  std::string error;
  // A broken list is refused now, not at the next read; the last choice stays.
  const auto dat = context_.readReport.Dat(EnginePath(path), error);
  if (!dat) {
    context_.dialogs.MsgBox(&context_.window, Shown(error), "Error", MsgButtons::Ok, MsgIcon::Error,
                            MsgDefault::Yes);
    return;
  }
  // Reached only once the file has loaded, so the stored choice, the enabled command and the entry
  // count shown all belong to the same file.
  SetDatFileChoice(path);
  NoDatFileMenu->setEnabled(true);
  context_.controller.Host().SetStatus(
      kPanelOperation, "DAT file: " + EnginePath(path) + " (" + std::to_string(dat->Size()) + " entries)");
}

void WindowMenu::ForgetDatFile() {
  SetDatFileChoice("");
  // Stays disabled until ChooseDatFile succeeds again, or until a new window finds a stored
  // choice.
  NoDatFileMenu->setEnabled(false);
  context_.controller.Host().SetStatus(kPanelOperation, "No DAT file: reads are not checked against one.");
}

void WindowMenu::CopyChecksums() {
  // With no checksums the clipboard keeps what it holds, even when this is called directly and not
  // through the disabled action.
  if (!context_.readReport.Sums().isEmpty()) QApplication::clipboard()->setText(context_.readReport.Sums());
}

}  // namespace cartivo
