#include "card/card_text.h"
#include "ops/flows.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <chrono>
#include <set>

#include "burn/burn_list.h"
#include "card/identify.h"
#include "card/listing.h"
#include "link/session.h"
#include "ops/format.h"
#include "ops/save_name.h"
#include "ops/read_engine.h"
#include "ops/write_engine.h"
#include "support/atomic_output.h"
#include "support/chips.h"
#include "support/file_util.h"
#include "support/operation_host.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

std::string SelectedPageText(const Session& s) {
  return s.selectedPage >= 0 ? PageItemText(s.selectedPage) : "";
}

// Every question of these flows is about destroying something: No is the default answer.
bool Ask(Session& s, const std::string& text, const std::string& caption, MsgIcon icon) {
  return s.Host().AskToDestroy(text, caption, icon) == kIdYes;
}

// After the end steps, which list the page and identify the chip again (and so
// clear the status): what the card now holds when the write did not end well.
// `pageText` is taken before the write: an adapter gone meanwhile leaves no page selected.
void TellWriteEnd(Session& s, const WriteReport& report, WriteTarget target, const std::string& pageText) {
  if (report.firstDifference >= 0) {
    s.Host().MsgBox(VerifyFailedText(report.firstDifference), "Write", MsgButtons::Ok, MsgIcon::Error);
  } else if (report.cardChanged && !report.complete) {
    s.Host().MsgBox(UnfinishedWriteText(target, pageText), "Write", MsgButtons::Ok, MsgIcon::Warning);
  }
}

}  // namespace

std::string VerifyFailedText(int64_t address) {
  return "Verify failed: the card differs from what was written at 0x" +
         HexPadded(static_cast<uint32_t>(address), 8) + ".";
}

std::string UnfinishedWriteText(WriteTarget target, const std::string& pageText) {
  switch (target) {
    case WriteTarget::Page:
      return "The write did not finish: \"" + pageText +
             "\" holds an unfinished write. Write again, or format the page.";
    case WriteTarget::Chip:
      return "The write did not finish: the card holds an unfinished write from address 0. "
             "Write again, or format the card.";
    case WriteTarget::SaveRam:
      return "The write did not finish: the save RAM holds an unfinished write. "
             "Write the save file again.";
  }
  return "";
}

void EndOperation(Session& s, OperationKind operation) {
  s.Busy = false;
  s.Host().EndOperation(operation);
  IdentifyChip(s);
}

Outcome WriteBurnList(Session& s, const BurnList& list, bool color, bool verify, bool full,
                      WriteReport* told) {
  if (list.Items().empty()) return Outcome::Failed;
  // Without a whole listing nobody has seen what the page holds: no question could
  // be asked about overwriting it.
  if (!CardListError(s).empty()) {
    s.Host().MsgBox("The games of \"" + SelectedPageText(s) + "\" could not be listed (" +
                        CardListError(s) + "); nothing was written.",
                    "Write", MsgButtons::Ok, MsgIcon::Error);
    return Outcome::Failed;
  }
  // Written whole, such a game comes back from the card only as far as its header says.
  std::string notes;
  for (const BurnItem& item : list.Items()) {
    if (item.patchNote.empty()) continue;
    notes += (notes.empty() ? "\"" : "\n\"") + item.path + "\": " + item.patchNote + ".";
  }
  if (!notes.empty()) s.Host().MsgBox(notes, "Write", MsgButtons::Ok, MsgIcon::Warning);
  if (!s.cardRows.empty() &&
      !Ask(s, "Are you sure to overwrite old games in \"" + SelectedPageText(s) + "\"?", "Write",
           MsgIcon::Question)) {
    return Outcome::Declined;
  }
  const std::string page = SelectedPageText(s);
  s.Host().BeginOperation(OperationKind::WriteList, true);
  WriteReport own;
  WriteReport& report = told ? *told : own;
  WriteSource source{"", &list, color};
  source.fullWrite = full;
  const bool ok = WriteToCard(s, source, WriteMode::Flash, false, verify, &report);
  EndBurnListWrite(s);
  TellWriteEnd(s, report, WriteTarget::Page, page);
  return ok ? Outcome::Done : Outcome::Failed;
}

void EndBurnListWrite(Session& s) {
  s.Busy = false;
  s.Host().EndOperation(OperationKind::WriteList);
  SelectPage(s, s.selectedPage);
  IdentifyChip(s);
  s.SetPage(s.PageBase);
}

std::string GameFileName(const std::string& title) {
  std::string name = ReplaceTitleControls(title, '_');
  for (char& c : name) {
    const bool unsafe = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                        c == '<' || c == '>' || c == '|';
    if (unsafe) c = '_';
  }
  // "", ".", ".." and hidden names would not be the game's own file in the folder.
  if (name.empty() || name.front() == '.') name.insert(name.begin(), '_');
  return Latin1ToUtf8Within(name, kGameFileNameMaxBytes);
}

namespace {
// A read that did not finish says what became of its file; the identification
// at the operation's end must not wipe that from the status.
void EndRead(Session& s, OperationKind operation, const Failure& unfinished) {
  EndOperation(s, operation);
  if (unfinished.kind != FailKind::None) s.Host().RestoreStatus(kPanelOperation, FailureText(unfinished));
}
// The read's own failure: a read that fails always reports why.
Failure ReadFailure(const Session& s, bool ok) { return ok ? Failure{} : s.Host().LastFailure(); }
}  // namespace

std::vector<std::string> GameFiles(const Session& s, const std::vector<size_t>& rows,
                                   const std::string& target) {
  if (rows.size() == 1) return {target};
  std::vector<std::string> files;
  // Two games of the same title must not end up in one file.
  std::set<std::string> used;
  for (const size_t row : rows) {
    const std::string base = GameFileName(s.cardRows.at(row).title);
    std::string name = base;
    for (int n = 2; used.count(name); ++n) name = base + " (" + std::to_string(n) + ")";
    used.insert(name);
    files.push_back(AddBackslash(target) + name + ".GB");
  }
  return files;
}

std::string ReplaceFileText(const std::string& path) {
  return "\"" + path + "\" already exists. Do you want to replace it?";
}

namespace {
// Asks for each file of `files` that exists; false for those to keep.
std::vector<bool> AskBeforeReplacing(Session& s, const std::vector<std::string>& files) {
  std::vector<bool> read(files.size(), true);
  int forAll = 0;  // kIdYesToAll or kIdNoToAll once given
  for (size_t i = 0; i < files.size(); ++i) {
    if (!IsRegularFile(files[i])) continue;
    const int answer = forAll != 0 ? forAll
                                   : s.Host().MsgBox(ReplaceFileText(files[i]), "Replace",
                                                     MsgButtons::YesNoAll, MsgIcon::Warning);
    if (answer == kIdYesToAll || answer == kIdNoToAll) forAll = answer;
    read[i] = answer == kIdYes || answer == kIdYesToAll;
  }
  return read;
}
}  // namespace

bool ReadGames(Session& s, const std::vector<size_t>& rows, const std::string& target,
               bool askBeforeReplacing) {
  if (rows.empty()) return false;
  const std::vector<std::string> files = GameFiles(s, rows, target);
  const std::vector<bool> wanted =
      askBeforeReplacing && rows.size() > 1 ? AskBeforeReplacing(s, files) : std::vector<bool>(rows.size(), true);
  if (std::find(wanted.begin(), wanted.end(), true) == wanted.end()) return true;  // every file kept
  s.Host().BeginOperation(OperationKind::ReadGames, true);
  bool ok = true;
  Failure unfinished;
  bool first = true;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!wanted[i]) continue;
    // A stop between two games leaves the later ones unread: not a whole read.
    if (!first && s.StopAsked()) {
      ok = false;
      break;
    }
    first = false;
    const CardRow row = s.cardRows.at(rows[i]);
    // A header may claim more than is left of its page; what lies behind the page
    // end belongs to the next page (or to no chip at all), not to this game.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{row.offset} + row.size, kPageSize));
    if (!ReadToFile(s, row.offset, end, Command::ReadFlash, files[i])) {
      ok = false;
      unfinished = ReadFailure(s, false);
    }
    if (end - row.offset < row.size) {
      const std::string text = "\"" + DisplayTitle(row.title) + "\" is cut: its header claims " +
                               std::to_string(row.size) + " bytes from 0x" +
                               HexPadded(static_cast<uint32_t>(row.offset), 6) +
                               ", but the page ends after " + std::to_string(end - row.offset) +
                               "; only those were read.";
      s.Host().Message(MessageLevel::Warning, text);
      s.Host().MsgBox(text, "Read", MsgButtons::Ok, MsgIcon::Warning);
      ok = false;
    }
  }
  EndRead(s, OperationKind::ReadGames, unfinished);
  return ok;
}

bool AdvancedRead(Session& s, int sizeIndex, const std::string& path) {
  s.Host().BeginOperation(OperationKind::AdvancedRead, true);
  s.PageBase = 0;
  const bool ok = ReadToFile(s, 0, ReadSizeBytes(sizeIndex), Command::ReadFlash, path);
  EndRead(s, OperationKind::AdvancedRead, ReadFailure(s, ok));
  return ok;
}

bool AdvancedWrite(Session& s, const std::string& path, bool verify, bool full, WriteReport* told) {
  // Checked before anything is sent: a file longer than the chip would be cut
  // without a word, and an empty one would only format page 1 away.
  const int64_t size = FileSizeByName(path);
  const int64_t chip = WholeChipRange(s);
  if (size == 0 || size > chip) {
    s.Host().MsgBox(size == 0 ? "\"" + path + "\" is empty; nothing was written."
                              : "\"" + path + "\" holds " + std::to_string(size) +
                                    " bytes, more than the chip's " + std::to_string(chip) +
                                    "; nothing was written.",
                    "Error", MsgButtons::Ok, MsgIcon::Error);
    return false;
  }
  s.Host().BeginOperation(OperationKind::AdvancedWrite, true);
  s.PageBase = 0;
  WriteReport own;
  WriteReport& report = told ? *told : own;
  WriteSource source{path, nullptr, false};
  source.fullWrite = full;
  const bool ok = WriteToCard(s, source, WriteMode::Flash, false, verify, &report);
  EndOperation(s, OperationKind::AdvancedWrite);
  TellWriteEnd(s, report, WriteTarget::Chip, "");
  return ok;
}

Outcome FormatOrErase(Session& s, bool erase, bool wholeChip) {
  const std::string scope = wholeChip ? "chip" : "\"" + SelectedPageText(s) + "\"";
  const std::string text = std::string("Are you sure to ") + (erase ? "erase " : "format ") + scope + "?";
  if (!Ask(s, text, erase ? "Erase" : "Format", erase ? MsgIcon::Error : MsgIcon::Question)) {
    return Outcome::Declined;
  }
  const OperationKind operation = wholeChip ? OperationKind::FormatChip : OperationKind::FormatPage;
  s.Host().BeginOperation(operation, false);
  s.Host().ClearFailure();
  const bool ok = erase ? EraseBlocks(s, wholeChip) : QuickFormat(s, wholeChip);
  const Failure failure = s.Host().LastFailure();
  SelectPage(s, s.selectedPage);  // the hidden Refresh button
  EndOperation(s, operation);
  // The chip identification empties the status when the adapter answers again;
  // a format that failed must still say so.
  if (!ok && !erase && failure.kind != FailKind::None) s.Host().Fail(failure);
  return ok ? Outcome::Done : Outcome::Failed;
}

bool BlankCheckChip(Session& s) {
  s.Busy = true;
  s.Host().ClearFailure();
  BlankEnd end = BlankEnd::Blank;
  const int32_t result = BlankCheck(s, &end);
  const std::string at = "0x" + HexPadded(static_cast<uint32_t>(result), 8);
  std::string text;
  switch (end) {
    case BlankEnd::Blank:
      s.Host().MsgBox("OK!", "Blank Check", MsgButtons::Ok, MsgIcon::Information);
      break;
    case BlankEnd::NotBlank:
      text = "Error in " + at;
      break;
    // A check that did not finish found no dirty byte: saying "Error in" would
    // send the user erasing a chip that may be blank.
    case BlankEnd::ReadFailed:
      text = "Blank check failed at " + at + ": " + FailureText(s.Host().LastFailure()) +
             " (the chip was not checked from there on).";
      break;
    case BlankEnd::Stopped:
      text = "Blank check stopped at " + at + " (the chip was not checked from there on).";
      break;
  }
  if (!text.empty()) {
    s.Host().Message(MessageLevel::Error, text);
    s.Host().MsgBox(text, "Blank Check", MsgButtons::Ok, MsgIcon::Error);
  }
  s.Busy = false;
  return end == BlankEnd::Blank;
}

bool ReadSaveRam(Session& s, const std::string& path, bool reserved) {
  s.Host().BeginOperation(OperationKind::ReadSave, true);
  const bool ok = ReadToFile(s, 0, static_cast<int32_t>(kSaveRamSize), Command::ReadSave, path, reserved);
  EndRead(s, OperationKind::ReadSave, ReadFailure(s, ok));
  return ok;
}

namespace {
// The write of a save file once its operation has begun, with the end steps.
bool WriteSaveRamBegun(Session& s, const std::string& path, bool verify) {
  WriteReport report;
  const bool ok = WriteToCard(s, {path, nullptr, false}, WriteMode::SaveRam, false, verify, &report);
  EndOperation(s, OperationKind::WriteSave);
  TellWriteEnd(s, report, WriteTarget::SaveRam, "");
  return ok;
}
}  // namespace

bool WriteSaveRam(Session& s, const std::string& path, bool verify) {
  s.Host().BeginOperation(OperationKind::WriteSave, true);
  return WriteSaveRamBegun(s, path, verify);
}

std::string ReplaceSaveRamText(const std::string& path, const std::string& backup) {
  return "Replace the card's save RAM with \"" + path + "\"? " +
         (backup.empty() ? std::string("Its current save RAM is not backed up.")
                         : "Its current save RAM is backed up first to \"" + backup + "\".");
}

Outcome ReplaceSaveRam(Session& s, const std::string& path, bool verify, bool backUp, std::string* backupPath) {
  // Nothing to ask about, and nothing to back up, for a file that cannot be written.
  if (!IsRegularFile(path)) {
    s.Host().Fail({FailKind::SourceOpen, -1, 0, 0,
                   path + ": " + (FileSizeByName(path) >= 0 ? "not a regular file" : std::strerror(ENOENT))});
    return Outcome::Failed;
  }
  const auto notBackedUp = [&](const std::string& backup, const std::string& reason, MessageLevel level) {
    const std::string text =
        "The save RAM was not backed up to \"" + backup + "\" (" + reason + "); nothing was written to it.";
    s.Host().Message(level, text);
    // The user's own Stop: said, not asked about.
    if (level == MessageLevel::Error) s.Host().MsgBox(text, "Write", MsgButtons::Ok, MsgIcon::Error);
    return Outcome::Failed;
  };
  // The backup's name is taken now, before the question names it: another run
  // backing up a game of the same title at the same second gets a name of its own.
  std::string backup;
  if (backUp) {
    int error = 0;
    backup = TakeDatedSaveName(FolderOf(path), s.cardRows.empty() ? "" : s.cardRows.front().title,
                               std::chrono::system_clock::now(), error);
    if (error != 0) return notBackedUp(backup, std::strerror(error), MessageLevel::Error);
  }
  if (!Ask(s, ReplaceSaveRamText(path, backup), "Write", MsgIcon::Warning)) {
    if (!backup.empty()) ReleaseOutputName(backup);
    return Outcome::Declined;
  }
  s.Host().BeginOperation(OperationKind::WriteSave, true);
  if (!backup.empty()) {
    if (!ReadToFile(s, 0, static_cast<int32_t>(kSaveRamSize), Command::ReadSave, backup, true)) {
      const Failure failure = ReadFailure(s, false);
      EndOperation(s, OperationKind::WriteSave);
      // The cause: the transfer's error by name (its number was said as it came),
      // or what kept the file from being made.
      std::string reason = failure.kind == FailKind::ReadFailed && failure.cause > 0
                               ? std::string(std::strerror(failure.cause))
                               : FailureText(failure);
      if (!reason.empty() && reason.back() == '.') reason.pop_back();
      return notBackedUp(backup, reason,
                         failure.kind == FailKind::ReadStopped ? MessageLevel::Info : MessageLevel::Error);
    }
    if (backupPath != nullptr) *backupPath = backup;
  }
  if (WriteSaveRamBegun(s, path, verify)) return Outcome::Done;
  // Stopped or failed, the card's save RAM may be part old, part new: where the
  // old one is matters most now.
  if (!backup.empty()) {
    s.Host().Message(MessageLevel::Warning, "The save RAM it was to replace is in \"" + backup + "\".");
  }
  return Outcome::Failed;
}

}  // namespace cartivo
