// The handlers of the buttons and lists. Each asks its questions through the
// dialog seam and hands the answers to a flow of the library, which runs as a
// job on the runner's thread. A click on the running operation's button is its
// Stop; any other click while the adapter is in use is refused.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>
#include <chrono>
#include <memory>

#include "card/identify.h"
#include "ops/flows.h"
#include "ops/save_name.h"
#include "support/atomic_output.h"
#include "support/chips.h"
#include "support/file_util.h"
#include "support/text_util.h"
#include "ui/access_keys.h"
#include "ui/burn_list_marks.h"
#include "ui/file_paths.h"
#include "ui/format_action.h"
#include "ui/key_tracker.h"
#include "ui/main_form.h"
#include "ui/outcome_text.h"

namespace cartivo {

namespace {

// A ROM's title is the file's data: shown as the card list shows card titles.
QString Title(const std::string& bytes) { return QString::fromStdString(DisplayTitle(bytes)); }

}  // namespace

// ---- Action buttons --------------------------------------------------------------

void TMainForm::btnWriteClick() {
  if (ClickTaken(btnWrite)) return;
  if (burnList_.Empty()) {
    AddMenuExecute();
    if (burnList_.Empty()) return;
  }
  // Asked before the job, while no job has the session: what the write must say
  // first (a page not listed whole refuses it), then whether the page's games go.
  const Outcome check = CheckBurnListWrite(GetSession(), burnList_);
  TellNotices(check.notices);
  if (!check) return;
  if (const Question overwrite = OverwriteGamesQuestion(GetSession());
      overwrite.Asked() && !AskFirst(overwrite))
    return;
  look_.Started(
      controller_.Write(burnList_, cbColor->isChecked(), writeChoices_.Verify(), writeChoices_.Full()),
      btnWrite, captions::kWrite, [this](const Outcome&) { ShowPlacement(); });
}

void TMainForm::btnReadClick() {
  if (ClickTaken(btnRead)) return;
  const std::vector<size_t> rows = SelectedCardRows();
  if (rows.empty()) return;
  QString target;
  if (rows.size() == 1) {
    // The title is card data: the proposed name never leads out of the dialog's folder.
    const std::string name = GameFileName(controller_.View().rows[rows.front()].title) + ".gb";
    saveFileName_ = ShownPath(name);
    const FileAnswer answer = dialogs_->SaveFile(this, {kGamesFilter, saveFileName_, saveDefaultExt_, ""});
    if (!answer.Chosen()) return;
    saveFileName_ = target = answer.paths.front();
    saveDefaultExt_.clear();
  } else {
    target = dialogs_->ChooseFolder(this, "Select save directory");
    if (target.isEmpty()) return;
  }
  // Several games into a folder ask before replacing a file there, with "yes to
  // all" and "no to all"; the save dialog asked for one. A kept file's game is not read.
  std::vector<bool> wanted(rows.size(), true);
  size_t kept = 0;
  if (rows.size() > 1) {
    const std::vector<std::string> files = GameFiles(GetSession(), rows, EnginePath(target));
    int forAll = 0;  // kIdYesToAll or kIdNoToAll once given
    for (size_t i = 0; i < files.size(); ++i) {
      if (!IsRegularFile(files[i])) continue;
      const int answer =
          forAll != 0 ? forAll
                      : dialogs_->MsgBox(this, QString::fromStdString(ReplaceFileText(files[i])), "Replace",
                                         MsgButtons::YesNoAll, MsgIcon::Warning, MsgDefault::Yes);
      CheckRControl();
      if (answer == kIdYesToAll || answer == kIdNoToAll) forAll = answer;
      wanted[i] = answer == kIdYes || answer == kIdYesToAll;
      kept += wanted[i] ? 0 : 1;
    }
  }
  if (kept == rows.size()) {
    // Every file kept: nothing read (nothing of an earlier read either), and the status says so.
    Host().StartRecord();
    readReport_.Show(Outcome(), true, kept, rows.size());
    return;
  }
  look_.Started(
      controller_.ReadGames(rows, EnginePath(target), wanted), btnRead, captions::kRead,
      [this, kept, asked = rows.size()](const Outcome& read) { readReport_.Show(read, true, kept, asked); });
}

void TMainForm::btnEraseChipClick() { FormatClick(btnEraseChip, false); }

void TMainForm::FormatClick(QPushButton* sender, bool wholeChip) {
  cartivo::FormatClick(context_, sender, wholeChip);
}

void TMainForm::btnReadSRAMClick() {
  if (ClickTaken(btnReadSRAM)) return;
  // A dated name after the card's first game, so that a backup never replaces
  // an earlier one, in the folder the dialog was last used with.
  const QString folder = saveFileName_.contains('/') ? QFileInfo(saveFileName_).absolutePath() : QString();
  const std::vector<CardRow>& rows = controller_.View().rows;
  saveFileName_ = ShownPath(UnusedDatedSaveName(EnginePath(folder), rows.empty() ? "" : rows.front().title,
                                                std::chrono::system_clock::now()));
  const FileAnswer answer = dialogs_->SaveFile(this, {kSaveFileFilter, saveFileName_, saveDefaultExt_, ""});
  if (!answer.Chosen()) return;
  saveFileName_ = answer.paths.front();
  saveDefaultExt_ = answer.filterIndex == 0 ? "sav" : "";
  look_.Started(controller_.ReadSave(EnginePath(saveFileName_)), btnReadSRAM, captions::kReadSram,
                [this](const Outcome& read) { readReport_.Show(read, false); });
}

void TMainForm::btnWriteSRAMClick() {
  if (ClickTaken(btnWriteSRAM)) return;
  const FileAnswer answer = dialogs_->OpenFiles(this, {kSaveFileFilter, "", openDefaultExt_, ""});
  if (!answer.Chosen()) return;
  openDefaultExt_.clear();
  // A player's progress is replaced: asked first, and backed up beside the file written.
  const std::string path = EnginePath(answer.paths.front());
  const SaveRamReplace replace = PrepareSaveRamReplace(GetSession(), path, true);
  if (!replace.outcome) {
    // As a job's failure is told: in its notices, or else in a box of its own.
    TellNotices(replace.outcome.notices);
    const std::string untold =
        replace.outcome.notices.empty() ? UntoldFailureText({replace.outcome.failure}) : "";
    if (!untold.empty()) look_.TellError(untold);
    return;
  }
  if (!AskFirst(replace.question)) {
    if (!replace.backup.empty()) ReleaseOutputName(replace.backup);
    return;
  }
  look_.Started(controller_.ReplaceSave(path, writeChoices_.Verify(), replace.backup), btnWriteSRAM,
                captions::kWriteSram, [this, backup = replace.backup](const Outcome& written) {
                  if (written && !backup.empty()) {
                    Host().SetStatus(kPanelOperation, "The save RAM it replaced is in \"" + backup + "\".");
                  }
                });
}

// ---- Pages and the card list -----------------------------------------------------

void TMainForm::cbPartChange() {
  // During a listing the newest choice waits for it; an operation locks the box.
  controller_.ChoosePage(cbPart->currentIndex());
}

void TMainForm::btnRefreshClick() { cbPartChange(); }

void TMainForm::lvCardRomChange() { UpdateListButtons(); }

void TMainForm::lvCardRomDblClick() { btnReadClick(); }

std::vector<size_t> TMainForm::SelectedCardRows() const {
  std::vector<size_t> rows;
  for (int i = 0; i < lvCardRom->topLevelItemCount(); ++i) {
    if (lvCardRom->topLevelItem(i)->isSelected() && static_cast<size_t>(i) < controller_.View().rows.size()) {
      rows.push_back(static_cast<size_t>(i));
    }
  }
  return rows;
}

// ---- The burn list ---------------------------------------------------------------

void TMainForm::AddMenuExecute() {
  const FileAnswer answer = dialogs_->OpenFiles(this, {kGamesFilter, "", openDefaultExt_, ""});
  if (answer.Chosen()) AddFiles(answer.paths);
  // Also when the dialog was cancelled.
  controller_.SendPageWhenIdle();
}

void TMainForm::AddFiles(const QStringList& paths) {
  if (State() == WindowState::Running) return;  // the burn list is locked with the window
  for (const QString& path : paths) {
    const size_t before = burnList_.Count();
    if (Notice refusal; burnList_.AddFile(EnginePath(path), &refusal) != AddResult::Added) {
      TellNotices({refusal});
      continue;
    }
    // The new item stands where the list's order put it: the first place that differs.
    size_t at = 0;
    while (at < before &&
           lvROMs->topLevelItem(static_cast<int>(at))->data(0, Qt::UserRole).toString() ==
               ShownPath(burnList_[at].path) &&
           lvROMs->topLevelItem(static_cast<int>(at))->data(1, Qt::UserRole).toLongLong() ==
               burnList_[at].size) {
      ++at;
    }
    RefreshBurnList(static_cast<int>(at));
    UpdateFreeCaption();
    lvROMsChange();
  }
}

void TMainForm::RefreshBurnList(int insertedAt) {
  const QSignalBlocker block(lvROMs);
  auto makeItem = [](const BurnItem& item) {
    auto* row =
        new QTreeWidgetItem({ShownPath(item.path), Title(item.title), QString::fromStdString(item.sizeText)});
    row->setData(0, Qt::UserRole, ShownPath(item.path));
    row->setData(1, Qt::UserRole, static_cast<qlonglong>(item.size));
    MarkHeaderProblems(row, HeaderProblems(item.path));
    return row;
  };
  if (insertedAt >= 0) {
    lvROMs->insertTopLevelItem(insertedAt, makeItem(burnList_[static_cast<size_t>(insertedAt)]));
    return;
  }
  lvROMs->clear();
  for (const BurnItem& item : burnList_.Items()) lvROMs->addTopLevelItem(makeItem(item));
}

std::vector<size_t> TMainForm::SelectedBurnItems() const {
  std::vector<size_t> items;
  for (int i = 0; i < lvROMs->topLevelItemCount(); ++i) {
    if (lvROMs->topLevelItem(i)->isSelected()) items.push_back(static_cast<size_t>(i));
  }
  return items;
}

void TMainForm::RemoveMenuExecute() {
  const std::vector<size_t> selected = SelectedBurnItems();
  burnList_.Remove(selected);
  RefreshBurnList();
  UpdateFreeCaption();
  if (!selected.empty()) lvROMsChange();  // the selection changed
  UpdateListButtons();
}

void TMainForm::RemoveAllMenuExecute() {
  const bool hadSelection = !SelectedBurnItems().empty();
  burnList_.RemoveAll();
  RefreshBurnList();
  UpdateFreeCaption();
  if (hadSelection) lvROMsChange();
  UpdateListButtons();
}

void TMainForm::lvROMsChange() {
  // Remove follows the selection at once; the identification the list's change
  // asks for waits for the adapter to be free.
  UpdateListButtons();
  controller_.IdentifyWhenIdle();
}

void TMainForm::lvROMsDblClick() {
  if (lvROMs->selectedItems().isEmpty()) AddMenuExecute();
}

}  // namespace cartivo
