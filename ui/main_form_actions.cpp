// The handlers of the buttons and lists. Each asks its questions through the
// dialog seam and hands the answers to a flow of the library; a click while an
// operation runs is that operation's Stop.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTreeWidget>

#include "card/chips.h"
#include "card/identify.h"
#include "ops/flows.h"
#include "support/text_util.h"
#include "ui/burn_list_marks.h"
#include "ui/key_tracker.h"
#include "ui/main_form.h"

namespace cartivo {

namespace {

// Paths go to the library in the file system's own encoding.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString ShownPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
// A ROM's title is the file's data: shown as the card list shows card titles.
QString Title(const std::string& bytes) { return QString::fromStdString(DisplayTitle(bytes)); }

}  // namespace

// ---- Action buttons --------------------------------------------------------------

void TMainForm::btnWriteClick() {
  if (session_.Busy) {
    EndBurnListWrite(session_);
    return;
  }
  if (burnList_.Empty()) {
    AddMenuExecute();
    if (burnList_.Empty()) return;
  }
  WriteBurnList(session_, burnList_, cbColor->isChecked(), cbCheck->isChecked());
}

void TMainForm::btnReadClick() {
  const std::vector<size_t> rows = SelectedCardRows();
  if (rows.empty()) return;
  if (session_.Busy) {
    cartivo::EndOperation(session_, OperationKind::ReadGames);
    return;
  }
  QString target;
  if (rows.size() == 1) {
    // The title is card data: the proposed name never leads out of the dialog's folder.
    const std::string name = GameFileName(session_.cardRows[rows.front()].title) + ".gb";
    saveFileName_ = QString::fromStdString(name);
    const FileAnswer answer =
        dialogs_->SaveFile(this, {kGamesFilter, saveFileName_, saveDefaultExt_, ""});
    if (!answer.Chosen()) return;
    saveFileName_ = target = answer.paths.front();
    saveDefaultExt_.clear();
  } else {
    target = dialogs_->ChooseFolder(this, "Select save directory");
    if (target.isEmpty()) return;
  }
  ReadGames(session_, rows, LocalPath(target));
}

void TMainForm::btnEraseChipClick() { FormatClick(btnEraseChip, false); }

void TMainForm::FormatClick(QPushButton* sender, bool wholeChip) {
  // Three buttons share this handler: the clicked one is the operation's.
  formatClicked_ = {sender->objectName(), ""};
  const OperationKind operation = wholeChip ? OperationKind::FormatChip : OperationKind::FormatPage;
  if (session_.Busy) {
    cartivo::EndOperation(session_, operation);
    return;
  }
  const bool erase = KeyTracker::Instance().RightCtrlDown();
  FormatOrErase(session_, erase, wholeChip);
}

void TMainForm::btnReadSRAMClick() {
  if (session_.Busy) {
    cartivo::EndOperation(session_, OperationKind::ReadSave);
    return;
  }
  saveFileName_ = ShownPath(ProposeSaveFileName(LocalPath(saveFileName_)));
  const FileAnswer answer =
      dialogs_->SaveFile(this, {kSaveFileFilter, saveFileName_, saveDefaultExt_, ""});
  if (!answer.Chosen()) return;
  saveFileName_ = answer.paths.front();
  saveDefaultExt_ = answer.filterIndex == 0 ? "sav" : "";
  ReadSaveRam(session_, LocalPath(saveFileName_));
}

void TMainForm::btnWriteSRAMClick() {
  if (session_.Busy) {
    cartivo::EndOperation(session_, OperationKind::WriteSave);
    return;
  }
  const FileAnswer answer = dialogs_->OpenFiles(this, {kSaveFileFilter, "", openDefaultExt_, ""});
  if (!answer.Chosen()) return;
  openDefaultExt_.clear();
  WriteSaveRam(session_, LocalPath(answer.paths.front()), cbCheck->isChecked());
}

// ---- Pages and the card list -----------------------------------------------------

void TMainForm::cbPartChange() { SelectPage(session_, cbPart->currentIndex()); }

void TMainForm::btnRefreshClick() { cbPartChange(); }

void TMainForm::lvCardRomChange() { UpdateListButtons(); }

void TMainForm::lvCardRomDblClick() { btnReadClick(); }

std::vector<size_t> TMainForm::SelectedCardRows() const {
  std::vector<size_t> rows;
  for (int i = 0; i < lvCardRom->topLevelItemCount(); ++i) {
    if (lvCardRom->topLevelItem(i)->isSelected() && static_cast<size_t>(i) < session_.cardRows.size()) {
      rows.push_back(static_cast<size_t>(i));
    }
  }
  return rows;
}

// ---- The burn list ---------------------------------------------------------------

void TMainForm::AddMenuExecute() {
  const FileAnswer answer = dialogs_->OpenFiles(this, {kGamesFilter, "", openDefaultExt_, ""});
  if (answer.Chosen()) AddFiles(answer.paths);
  session_.SetPage(session_.PageBase);  // also when the dialog was cancelled
}

void TMainForm::AddFiles(const QStringList& paths) {
  for (const QString& path : paths) {
    const size_t before = burnList_.Count();
    if (burnList_.AddFile(LocalPath(path), host_) != AddResult::Added) continue;
    // The new item stands where the list's order put it: the first place that differs.
    size_t at = 0;
    while (at < before && lvROMs->topLevelItem(static_cast<int>(at))->data(0, Qt::UserRole).toString() ==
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
    auto* row = new QTreeWidgetItem({ShownPath(item.path), Title(item.title),
                                     QString::fromStdString(item.sizeText)});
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

void TMainForm::lvROMsChange() { IdentifyChip(session_); }

void TMainForm::lvROMsDblClick() {
  if (lvROMs->selectedItems().isEmpty()) AddMenuExecute();
}

}  // namespace cartivo
