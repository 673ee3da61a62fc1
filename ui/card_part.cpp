#include "ui/card_part.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <chrono>

#include "ops/flows.h"
#include "ops/save_name.h"
#include "support/atomic_output.h"
#include "support/file_util.h"
#include "ui/access_keys.h"
#include "ui/dialogs.h"
#include "ui/file_paths.h"
#include "ui/format_action.h"
#include "ui/format_captions.h"
#include "ui/list_keys.h"
#include "ui/make_widget.h"
#include "ui/models/card_list_model.h"
#include "ui/operation_look.h"
#include "ui/outcome_text.h"
#include "ui/read_report.h"
#include "ui/text_colour.h"
#include "ui/window_controller.h"
#include "ui/write_choices.h"

namespace cartivo {

CardPart::CardPart(const PartContext& context, QWidget& place) : QObject(&place), context_(context) {
  BuildGroup(place);
  BuildButtons();
  WindowController& controller = context_.controller;
  connect(&controller, &WindowController::cardListChanged, this, &CardPart::RefreshCardList);
  connect(&controller, &WindowController::cardWorkChanged, this, &CardPart::ShowCardWork);
  connect(&context_.look, &OperationLook::controlsFollowed, this, &CardPart::UpdateButtons);
}

void CardPart::BuildGroup(QWidget& place) {
  gbCardInfo = Make<QGroupBox>(&place, "gbCardInfo", {8, 192, 489, 153});
  gbCardInfo->setTitle(" Card Information ");
  cardModel_ = new CardListModel(this);
  lvCardRom = MakeList(gbCardInfo, "lvCardRom", {8, 16, 473, 97}, *cardModel_, {200, 100});
  lvCardRom->setAccessibleName("Card Information");
  connect(lvCardRom->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CardPart::lvCardRomChange);
  OnListActivated(*lvCardRom, [this] { lvCardRomDblClick(); });

  pFindGame = Make<QLabel>(gbCardInfo, "pFindGame", {128, 40, 233, 57});
  pFindGame->setText("Now loading...");
  pFindGame->setAlignment(Qt::AlignCenter);
  pFindGame->setFrameStyle(QFrame::Panel | QFrame::Raised);
  pFindGame->setAutoFillBackground(true);
  pFindGame->hide();

  btnRefresh = MakeButton(gbCardInfo, "btnRefresh", "Refresh", {16, 119, 75, 25});
  btnRefresh->hide();
  connect(btnRefresh, &QPushButton::clicked, this, &CardPart::refreshAsked);
}

void CardPart::BuildButtons() {
  // Children of the window, not of the main panel: locking the panel never disables them.
  QWidget& window = context_.window;
  btnWriteSRAM = MakeButton(&window, "btnWriteSRAM", captions::kWriteSram, {360, 204, 75, 25});
  btnRead = MakeButton(&window, "btnRead", captions::kRead, {128, 363, 75, 25});
  Emphasise(btnRead, Qt::blue, true);
  btnReadSRAM = MakeButton(&window, "btnReadSRAM", captions::kReadSram, {216, 363, 75, 25});
  btnEraseChip = MakeButton(&window, "btnEraseChip", captions::kFormat, {304, 363, 75, 25});
  connect(btnWriteSRAM, &QPushButton::clicked, this, &CardPart::btnWriteSRAMClick);
  connect(btnRead, &QPushButton::clicked, this, &CardPart::btnReadClick);
  connect(btnReadSRAM, &QPushButton::clicked, this, &CardPart::btnReadSRAMClick);
  connect(btnEraseChip, &QPushButton::clicked, this, &CardPart::btnEraseChipClick);
  for (QPushButton* button : {btnRead, btnEraseChip, btnReadSRAM, btnWriteSRAM})
    context_.look.AddButton(button);
  context_.formatCaptions.Add(btnEraseChip);
}

void CardPart::UpdateButtons() {
  const WindowController& controller = context_.controller;
  if (controller.State() == WindowState::Running) return;  // locked until the operation has ended
  btnRead->setEnabled(lvCardRom->selectionModel()->hasSelection() && controller.View().connected);
}

void CardPart::RefreshCardList(const CardView& view) {
  // A listing that goes on adds rows under the selection; another card's or page's starts afresh.
  cardModel_->SetRows(view.rows);
  gbCardInfo->setTitle(QString::fromStdString(view.infoCaption));
  UpdateButtons();
}

void CardPart::ShowCardWork(const QString& text) {
  if (text.isEmpty()) {
    pFindGame->hide();
    return;
  }
  pFindGame->setText(text);
  pFindGame->show();
  pFindGame->raise();
}

std::vector<size_t> CardPart::SelectedCardRows() const {
  std::vector<size_t> rows;
  // What a read takes is the session's listing: a row it no longer holds is not read.
  const size_t listed = context_.controller.View().rows.size();
  for (const QModelIndex& row : lvCardRom->selectionModel()->selectedRows()) {
    if (static_cast<size_t>(row.row()) < listed) rows.push_back(static_cast<size_t>(row.row()));
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

void CardPart::lvCardRomChange() { UpdateButtons(); }

void CardPart::lvCardRomDblClick() { btnReadClick(); }

// ---- Read --------------------------------------------------------------------------------

void CardPart::btnReadClick() {
  OperationLook& look = context_.look;
  if (look.ClickTaken(btnRead)) return;
  const std::vector<size_t> rows = SelectedCardRows();
  if (rows.empty()) return;
  DialogSeam& dialogs = context_.dialogs;
  QWidget* window = &context_.window;
  QString target;
  if (rows.size() == 1) {
    // The title is card data: the proposed name never leads out of the dialog's folder.
    const std::string name = GameFileName(context_.controller.View().rows[rows.front()].title) + ".gb";
    saveFileName_ = ShownPath(name);
    const FileAnswer answer = dialogs.SaveFile(window, {kGamesFilter, saveFileName_, saveDefaultExt_, ""});
    if (!answer.Chosen()) return;
    saveFileName_ = target = answer.paths.front();
    saveDefaultExt_.clear();
  } else {
    target = dialogs.ChooseFolder(window, "Select save directory");
    if (target.isEmpty()) return;
  }
  // Several games into a folder ask before replacing a file there, with "yes to
  // all" and "no to all"; the save dialog asked for one. A kept file's game is not read.
  std::vector<bool> wanted(rows.size(), true);
  size_t kept = 0;
  if (rows.size() > 1) {
    const std::vector<std::string> files =
        GameFiles(context_.controller.GetSession(), rows, EnginePath(target));
    int forAll = 0;  // kIdYesToAll or kIdNoToAll once given
    for (size_t i = 0; i < files.size(); ++i) {
      if (!IsRegularFile(files[i])) continue;
      const int answer =
          forAll != 0 ? forAll
                      : dialogs.MsgBox(window, QString::fromStdString(ReplaceFileText(files[i])), "Replace",
                                       MsgButtons::YesNoAll, MsgIcon::Warning, MsgDefault::Yes);
      context_.formatCaptions.Check();
      if (answer == kIdYesToAll || answer == kIdNoToAll) forAll = answer;
      wanted[i] = answer == kIdYes || answer == kIdYesToAll;
      kept += wanted[i] ? 0 : 1;
    }
  }
  ReadReport& report = context_.readReport;
  if (kept == rows.size()) {
    // Every file kept: nothing read (nothing of an earlier read either), and the status says so.
    context_.controller.Host().StartRecord();
    report.Show(Outcome(), true, kept, rows.size());
    return;
  }
  look.Started(
      context_.controller.ReadGames(rows, EnginePath(target), wanted), btnRead, captions::kRead,
      [&report, kept, asked = rows.size()](const Outcome& read) { report.Show(read, true, kept, asked); });
}

void CardPart::btnEraseChipClick() { FormatClick(context_, btnEraseChip, false); }

// ---- The save RAM --------------------------------------------------------------------------

void CardPart::btnReadSRAMClick() {
  if (context_.look.ClickTaken(btnReadSRAM)) return;
  // A dated name after the card's first game, so that a backup never replaces
  // an earlier one, in the folder the dialog was last used with.
  const QString folder = saveFileName_.contains('/') ? QFileInfo(saveFileName_).absolutePath() : QString();
  const std::vector<CardRow>& rows = context_.controller.View().rows;
  saveFileName_ = ShownPath(UnusedDatedSaveName(EnginePath(folder), rows.empty() ? "" : rows.front().title,
                                                std::chrono::system_clock::now()));
  const FileAnswer answer =
      context_.dialogs.SaveFile(&context_.window, {kSaveFileFilter, saveFileName_, saveDefaultExt_, ""});
  if (!answer.Chosen()) return;
  saveFileName_ = answer.paths.front();
  saveDefaultExt_ = answer.filterIndex == 0 ? "sav" : "";
  ReadReport& report = context_.readReport;
  context_.look.Started(context_.controller.ReadSave(EnginePath(saveFileName_)), btnReadSRAM,
                        captions::kReadSram, [&report](const Outcome& read) { report.Show(read, false); });
}

void CardPart::btnWriteSRAMClick() {
  OperationLook& look = context_.look;
  if (look.ClickTaken(btnWriteSRAM)) return;
  const FileAnswer answer = context_.dialogs.OpenFiles(&context_.window, {kSaveFileFilter, "", "", ""});
  if (!answer.Chosen()) return;
  // A player's progress is replaced: asked first, and backed up beside the file written.
  const std::string path = EnginePath(answer.paths.front());
  const SaveRamReplace replace = PrepareSaveRamReplace(context_.controller.GetSession(), path, true);
  if (!replace.outcome) {
    // As a job's failure is told: in its notices, or else in a box of its own.
    look.TellNotices(replace.outcome.notices);
    const std::string untold =
        replace.outcome.notices.empty() ? UntoldFailureText({replace.outcome.failure}) : "";
    if (!untold.empty()) look.TellError(untold);
    return;
  }
  if (!look.AskFirst(replace.question)) {
    if (!replace.backup.empty()) ReleaseOutputName(replace.backup);
    return;
  }
  WindowHost& host = context_.controller.Host();
  look.Started(context_.controller.ReplaceSave(path, context_.writeChoices.Verify(), replace.backup),
               btnWriteSRAM, captions::kWriteSram, [&host, backup = replace.backup](const Outcome& written) {
                 if (written && !backup.empty()) {
                   host.SetStatus(kPanelOperation, "The save RAM it replaced is in \"" + backup + "\".");
                 }
               });
}

}  // namespace cartivo
