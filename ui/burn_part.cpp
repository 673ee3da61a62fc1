#include "ui/burn_part.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

#include "card/card_text.h"
#include "ops/flows.h"
#include "support/chips.h"
#include "ui/access_keys.h"
#include "ui/dialogs.h"
#include "ui/file_paths.h"
#include "ui/fit_widths.h"
#include "ui/list_keys.h"
#include "ui/list_menu.h"
#include "ui/make_widget.h"
#include "ui/models/burn_list_model.h"
#include "ui/operation_look.h"
#include "ui/read_report.h"
#include "ui/text_colour.h"
#include "ui/window_controller.h"
#include "ui/write_choices.h"

namespace cartivo {

BurnPart::BurnPart(const PartContext& context, QWidget& place) : QObject(&place), context_(context) {
  BuildGroup(place);
  BuildKeys();
  WindowController& controller = context_.controller;
  connect(&controller, &WindowController::deviceStateChanged, this, &BurnPart::RefreshPages);
  connect(&context_.look, &OperationLook::controlsFollowed, this, &BurnPart::UpdateButtons);
  context_.window.setAcceptDrops(true);
  context_.window.installEventFilter(this);
}

bool BurnPart::eventFilter(QObject* watched, QEvent* event) {
  // Only a drag or a drop on the window is looked at: the window's last events,
  // while it is being destroyed, find no controller any more.
  const QEvent::Type type = event->type();
  if (watched != &context_.window || (type != QEvent::DragEnter && type != QEvent::Drop)) return false;
  const bool busy = context_.controller.Busy();
  if (type == QEvent::DragEnter) {
    // The burn list is not changed under a job that may be writing it.
    auto* enter = static_cast<QDragEnterEvent*>(event);
    if (enter->mimeData()->hasUrls() && !busy) enter->acceptProposedAction();
    return true;
  }
  auto* drop = static_cast<QDropEvent*>(event);
  if (busy) {
    drop->ignore();
    return true;
  }
  QStringList paths;
  for (const QUrl& url : drop->mimeData()->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();  // anything else is not a file here
  }
  drop->acceptProposedAction();
  AddFiles(paths);
  return true;
}

void BurnPart::BuildGroup(QWidget& place) {
  gbWrite = Make<QGroupBox>(&place, "gbWrite", {8, 0, 489, 185});
  gbWrite->setTitle(" Ready to burn ");

  Label2 = Make<QLabel>(gbWrite, "Label2", {16, 28, 70, 14});
  Label2->setText(captions::kDataPage);
  cbPart = Make<QComboBox>(gbWrite, "cbPart", {88, 24, 121, 20});
  Label2->setBuddy(cbPart);
  cbPart->setAccessibleName("Data Page");
  AlsoShows(cbPart, {QString::fromStdString(PageItemText(MostPages() - 1))});  // the largest chip's last page
  connect(cbPart, &QComboBox::activated, this, [this](int) { cbPartChange(); });

  WriteChoices& choices = context_.writeChoices;
  cbCheck = Make<QCheckBox>(gbWrite, "cbCheck", {232, 24, 97, 17});
  cbCheck->setText(captions::kWriteCheck);
  // Writes are read back and compared unless the user turned it off, which is remembered.
  cbCheck->setToolTip("Read what was written back and compare it");
  cbCheck->setChecked(choices.Verify());
  connect(cbCheck, &QCheckBox::toggled, &choices, &WriteChoices::SetVerify);

  cbFull = Make<QCheckBox>(gbWrite, "cbFull", {336, 24, 97, 17});
  cbFull->setText(captions::kFullWrite);
  // Off, a checked write reads the card first and sends only what differs; on,
  // every block is written whatever the card holds. Remembered like Write Check.
  cbFull->setToolTip(
      "Write every block, whatever the card holds (for a card whose contacts read unreliably)");
  cbFull->setChecked(choices.Full());
  connect(cbFull, &QCheckBox::toggled, &choices, &WriteChoices::SetFull);

  burnModel_ = new BurnListModel(burnList_, this);
  lvROMs = MakeList(gbWrite, "lvROMs", {8, 48, 473, 97}, *burnModel_, {200, 150, 80});
  lvROMs->setAccessibleName("Ready to burn");
  connect(lvROMs->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BurnPart::lvROMsChange);

  QWidget& window = context_.window;
  AddMenu = new QAction("&Add", &window);
  AddMenu->setObjectName("AddMenu");
  RemoveMenu = new QAction("&Remove", &window);
  RemoveMenu->setObjectName("RemoveMenu");
  RemoveAllMenu = new QAction("Re&move All", &window);
  RemoveAllMenu->setObjectName("RemoveAllMenu");
  connect(AddMenu, &QAction::triggered, this, &BurnPart::AddMenuExecute);
  connect(RemoveMenu, &QAction::triggered, this, &BurnPart::RemoveMenuExecute);
  connect(RemoveAllMenu, &QAction::triggered, this, &BurnPart::RemoveAllMenuExecute);

  PopupMenu1 = new QMenu(&window);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupMenu1->addAction(AddMenu);
  PopupMenu1->addAction(RemoveMenu);
  PopupMenu1->addAction(RemoveAllMenu);
  AttachListMenu(*lvROMs, *PopupMenu1);

  btnAdd = MakeButton(gbWrite, "btnAdd", captions::kAdd, {8, 152, 75, 25});
  BitBtn3 = MakeButton(gbWrite, "BitBtn3", captions::kRemove, {96, 152, 75, 25});
  BitBtn4 = MakeButton(gbWrite, "BitBtn4", captions::kRemoveAll, {176, 152, 75, 25});
  connect(btnAdd, &QPushButton::clicked, AddMenu, &QAction::trigger);
  connect(BitBtn3, &QPushButton::clicked, RemoveMenu, &QAction::trigger);
  connect(BitBtn4, &QPushButton::clicked, RemoveAllMenu, &QAction::trigger);

  cbColor = Make<QCheckBox>(gbWrite, "cbColor", {432, 160, 97, 17});
  cbColor->setText(captions::kColor);
  // The group ends at 489; the box keeps its place but must stay readable.
  cbColor->resize(gbWrite->width() - cbColor->x() - 4, 17);

  // A child of the window, not of the main panel: locking the panel never disables it.
  btnWrite = MakeButton(&window, "btnWrite", captions::kWrite, {280, 204, 75, 25});
  Emphasise(btnWrite, Qt::red, true);
  connect(btnWrite, &QPushButton::clicked, this, &BurnPart::btnWriteClick);
  context_.look.AddButton(btnWrite);
}

void BurnPart::BuildKeys() {
  // Delete and Insert on the burn list, shown beside the commands in its pop-up menu.
  RemoveMenu->setShortcut(QKeySequence::Delete);
  AddMenu->setShortcut(Qt::Key_Insert);
  for (QAction* action : {AddMenu, RemoveMenu}) {
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    lvROMs->addAction(action);
  }
  OnListActivated(*lvROMs, [this] { lvROMsDblClick(); });
}

int BurnPart::ChosenPage() const { return cbPart->currentIndex(); }

void BurnPart::UpdateFreeCaption() { gbWrite->setTitle(QString::fromStdString(burnList_.FreeCaption())); }

void BurnPart::UpdateButtons() {
  const WindowController& controller = context_.controller;
  if (controller.State() == WindowState::Running) return;  // locked until the operation has ended
  const bool linked = controller.View().connected;
  RemoveMenu->setEnabled(lvROMs->selectionModel()->hasSelection());
  BitBtn3->setEnabled(RemoveMenu->isEnabled());
  RemoveAllMenu->setEnabled(burnModel_->rowCount() > 0 && linked);
  BitBtn4->setEnabled(RemoveAllMenu->isEnabled());
  btnWrite->setEnabled(RemoveAllMenu->isEnabled() && linked);
}

void BurnPart::RefreshPages(const CardView& view) {
  QStringList items;
  for (const std::string& item : view.pageItems) items << QString::fromStdString(item);
  QStringList shown;
  for (int i = 0; i < cbPart->count(); ++i) shown << cbPart->itemText(i);
  const QSignalBlocker block(cbPart);
  if (!view.connected) return;  // no link: the last page list stays
  if (shown != items) {
    cbPart->clear();
    cbPart->addItems(items);
  }
  cbPart->setCurrentIndex(view.selectedPage);
}

// ---- Write -------------------------------------------------------------------------

void BurnPart::btnWriteClick() {
  OperationLook& look = context_.look;
  if (look.ClickTaken(btnWrite)) return;
  if (burnList_.Empty()) {
    AddMenuExecute();
    if (burnList_.Empty()) return;
  }
  // Asked before the job, while no job has the session: what the write must say
  // first (a page not listed whole refuses it), then whether the page's games go.
  const Session& session = context_.controller.GetSession();
  const Outcome check = CheckBurnListWrite(session, burnList_);
  look.TellNotices(check.notices);
  if (!check) return;
  if (const Question overwrite = OverwriteGamesQuestion(session);
      overwrite.Asked() && !look.AskFirst(overwrite))
    return;
  const WriteChoices& choices = context_.writeChoices;
  look.Started(context_.controller.Write(burnList_, cbColor->isChecked(), choices.Verify(), choices.Full()),
               btnWrite, captions::kWrite, [this](const Outcome&) { ShowPlacement(); });
}

void BurnPart::ShowPlacement() {
  const WriteReport& written = context_.controller.LastWrite();
  if (!written.complete) return;
  QStringList lines;
  for (const auto& line : PlacementLines(written)) lines << QString::fromStdString(line);
  context_.readReport.SetDetails(lines.join('\n'));
}

void BurnPart::cbPartChange() {
  // During a listing the newest choice waits for it; an operation locks the box.
  context_.controller.ChoosePage(cbPart->currentIndex());
}

// ---- The list --------------------------------------------------------------------------

void BurnPart::AddMenuExecute() {
  const FileAnswer answer = context_.dialogs.OpenFiles(&context_.window, {kGamesFilter, "", "", ""});
  if (answer.Chosen()) AddFiles(answer.paths);
  // Also when the dialog was cancelled.
  context_.controller.SendPageWhenIdle();
}

void BurnPart::AddFiles(const QStringList& paths) {
  // The burn list is locked with the window.
  if (context_.controller.State() == WindowState::Running) return;
  for (const QString& path : paths) {
    if (Notice refusal; burnList_.AddFile(EnginePath(path), &refusal) != AddResult::Added) {
      context_.look.TellNotices({refusal});
      continue;
    }
    // The new row stands where the list's order put the item, the selection kept around it.
    burnModel_->Inserted(burnModel_->AddedAt());
    UpdateFreeCaption();
    lvROMsChange();
  }
}

std::vector<size_t> BurnPart::SelectedBurnItems() const {
  std::vector<size_t> items;
  for (const QModelIndex& row : lvROMs->selectionModel()->selectedRows()) {
    items.push_back(static_cast<size_t>(row.row()));
  }
  std::sort(items.begin(), items.end());
  return items;
}

void BurnPart::RemoveMenuExecute() {
  const std::vector<size_t> selected = SelectedBurnItems();
  burnList_.Remove(selected);
  burnModel_->Refresh();
  UpdateFreeCaption();
  if (!selected.empty()) lvROMsChange();  // the selection changed
  UpdateButtons();
}

void BurnPart::RemoveAllMenuExecute() {
  const bool hadSelection = !SelectedBurnItems().empty();
  burnList_.RemoveAll();
  burnModel_->Refresh();
  UpdateFreeCaption();
  if (hadSelection) lvROMsChange();
  UpdateButtons();
}

void BurnPart::lvROMsChange() {
  // Remove follows the selection at once; the identification the list's change
  // asks for waits for the adapter to be free.
  UpdateButtons();
  context_.controller.IdentifyWhenIdle();
}

void BurnPart::lvROMsDblClick() {
  if (!lvROMs->selectionModel()->hasSelection()) AddMenuExecute();
}

}  // namespace cartivo
