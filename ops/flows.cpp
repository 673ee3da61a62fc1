#include "ops/flows.h"
#include "card/card_text.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>

#include "burn/burn_list.h"
#include "card/identify.h"
#include "card/listing.h"
#include "link/session.h"
#include "ops/format.h"
#include "ops/read_engine.h"
#include "ops/save_name.h"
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

// After the end steps, which list the page and identify the chip again (and so
// clear the status): what the card now holds when the write did not end well.
// `pageText` is taken before the write: an adapter gone meanwhile leaves no page selected.
void TellWriteEnd(Outcome& outcome, const WriteReport& report, WriteTarget target,
                  const std::string& pageText) {
  if (report.firstDifference >= 0) {
    outcome.Notify(MessageLevel::Error, "Write", VerifyFailedText(report.firstDifference), MsgIcon::Error);
  } else if (report.cardChanged && !report.complete) {
    outcome.Notify(MessageLevel::Warning, "Write", UnfinishedWriteText(target, pageText), MsgIcon::Warning);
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

void RunEndSteps(Session& s, OperationKind operation) {
  s.Host().OperationEnded(operation);
  IdentifyChip(s);
}

Outcome CheckBurnListWrite(const Session& s, const BurnList& list) {
  Outcome outcome;
  // Without a whole listing nobody has seen what the page holds: no question could
  // be asked about overwriting it.
  if (!CardListError(s).empty()) {
    outcome.Notify(MessageLevel::Error, "Write",
                   "The games of \"" + SelectedPageText(s) + "\" could not be listed (" + CardListError(s) +
                       "); nothing was written.",
                   MsgIcon::Error);
    return outcome.Fail();
  }
  // Written whole, such a game comes back from the card only as far as its header says.
  std::string notes;
  for (const BurnItem& item : list.Items()) {
    if (item.patchNote.empty()) continue;
    notes += (notes.empty() ? "\"" : "\n\"") + item.path + "\": " + item.patchNote + ".";
  }
  if (!notes.empty()) outcome.Notify(MessageLevel::Warning, "Write", notes, MsgIcon::Warning);
  return outcome;
}

Question OverwriteGamesQuestion(const Session& s) {
  if (s.cardRows.empty()) return {};
  return {"Are you sure to overwrite old games in \"" + SelectedPageText(s) + "\"?", "Write",
          MsgIcon::Question};
}

Outcome WriteBurnList(Session& s, const BurnList& list, bool color, bool verify, bool full,
                      WriteReport* told) {
  if (list.Items().empty()) return Outcome().Fail();
  // The front end has shown the check's notes; only a refusal is told again.
  if (Outcome check = CheckBurnListWrite(s, list); !check) return check;
  const std::string page = SelectedPageText(s);
  s.Host().BeginOperation(OperationKind::WriteList, true);
  WriteReport own;
  WriteReport& report = told ? *told : own;
  WriteSource source{"", &list, color};
  source.fullWrite = full;
  Outcome outcome = WriteToCard(s, source, WriteMode::Flash, false, verify, &report);
  RunBurnListEndSteps(s);
  TellWriteEnd(outcome, report, WriteTarget::Page, page);
  return outcome;
}

void RunBurnListEndSteps(Session& s) {
  s.Host().OperationEnded(OperationKind::WriteList);
  SelectPage(s, s.selectedPage);
  IdentifyChip(s);
  s.SetPage(s.PageBase);
}

std::string GameFileName(const std::string& title) {
  std::string name = ReplaceTitleControls(title, '_');
  for (char& c : name) {
    const bool unsafe = c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' ||
                        c == '>' || c == '|';
    if (unsafe) c = '_';
  }
  // "", ".", ".." and hidden names would not be the game's own file in the folder.
  if (name.empty() || name.front() == '.') name.insert(name.begin(), '_');
  return Latin1ToUtf8Within(name, kGameFileNameMaxBytes);
}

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

Outcome ReadGames(Session& s, const std::vector<size_t>& rows, const std::string& target,
                  const std::vector<bool>& wanted) {
  if (rows.empty()) return Outcome().Fail();
  const std::vector<std::string> files = GameFiles(s, rows, target);
  const auto read = [&](size_t i) { return wanted.empty() || (i < wanted.size() && wanted[i]); };
  Outcome outcome;
  bool any = false;
  for (size_t i = 0; i < rows.size(); ++i) any = any || read(i);
  if (!any) return outcome;  // every file kept
  s.Host().BeginOperation(OperationKind::ReadGames, true);
  Failure unfinished;
  bool first = true;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!read(i)) continue;
    // A stop between two games leaves the later ones unread: not a whole read.
    if (!first && s.StopAsked()) {
      outcome.Stop();
      break;
    }
    first = false;
    const CardRow row = s.cardRows.at(rows[i]);
    // A header may claim more than is left of its page; what lies behind the page
    // end belongs to the next page (or to no chip at all), not to this game.
    const int32_t end = static_cast<int32_t>(std::min<int64_t>(int64_t{row.offset} + row.size, kPageSize));
    Outcome game = ReadToFile(s, row.offset, end, Command::ReadFlash, files[i]);
    // A file that could not be made keeps the rest going; a stop or a failed transfer does not.
    const bool goOn = game.Done() || game.failure.kind == FailKind::FileCreate;
    outcome.Take(std::move(game));
    if (end - row.offset < row.size) {
      const std::string text =
          "\"" + DisplayTitle(row.title) + "\" is cut: its header claims " + std::to_string(row.size) +
          " bytes from 0x" + HexPadded(static_cast<uint32_t>(row.offset), 6) + ", but the page ends after " +
          std::to_string(end - row.offset) + "; only those were read.";
      s.Host().Message(MessageLevel::Warning, text);
      outcome.Notify(MessageLevel::Warning, "Read", text, MsgIcon::Warning);
      if (outcome.Done()) outcome.Fail();
    }
    if (!goOn) break;
  }
  RunEndSteps(s, OperationKind::ReadGames);
  return outcome;
}

Outcome AdvancedRead(Session& s, int sizeIndex, const std::string& path) {
  s.Host().BeginOperation(OperationKind::AdvancedRead, true);
  s.PageBase = 0;
  Outcome outcome = ReadToFile(s, 0, ReadSizeBytes(sizeIndex), Command::ReadFlash, path);
  RunEndSteps(s, OperationKind::AdvancedRead);
  return outcome;
}

Outcome AdvancedWrite(Session& s, const std::string& path, bool verify, bool full, WriteReport* told) {
  // Checked before anything is sent: a file longer than the chip would be cut
  // without a word, and an empty one would only format page 1 away.
  const int64_t size = FileSizeByName(path);
  const int64_t chip = WholeChipRange(s);
  if (size == 0 || size > chip) {
    Outcome refused;
    refused.Notify(MessageLevel::Error, "Error",
                   size == 0
                       ? "\"" + path + "\" is empty; nothing was written."
                       : "\"" + path + "\" holds " + std::to_string(size) + " bytes, more than the chip's " +
                             std::to_string(chip) + "; nothing was written.",
                   MsgIcon::Error);
    return refused.Fail();
  }
  s.Host().BeginOperation(OperationKind::AdvancedWrite, true);
  s.PageBase = 0;
  WriteReport own;
  WriteReport& report = told ? *told : own;
  WriteSource source{path, nullptr, false};
  source.fullWrite = full;
  Outcome outcome = WriteToCard(s, source, WriteMode::Flash, false, verify, &report);
  RunEndSteps(s, OperationKind::AdvancedWrite);
  TellWriteEnd(outcome, report, WriteTarget::Chip, "");
  return outcome;
}

Question FormatQuestion(const Session& s, bool erase, bool wholeChip) {
  const std::string scope = wholeChip ? "chip" : "\"" + SelectedPageText(s) + "\"";
  return {std::string("Are you sure to ") + (erase ? "erase " : "format ") + scope + "?",
          erase ? "Erase" : "Format", erase ? MsgIcon::Error : MsgIcon::Question};
}

Outcome FormatOrErase(Session& s, bool erase, bool wholeChip) {
  const OperationKind operation = wholeChip ? OperationKind::FormatChip : OperationKind::FormatPage;
  s.Host().BeginOperation(operation, false);
  Outcome outcome = erase ? EraseBlocks(s, wholeChip) : QuickFormat(s, wholeChip);
  SelectPage(s, s.selectedPage);  // the hidden Refresh button
  RunEndSteps(s, operation);
  // The chip identification empties the status when the adapter answers again;
  // a format that failed must still say so.
  if (!outcome && !erase && outcome.failure.kind != FailKind::None) s.Host().Fail(outcome.failure);
  return outcome;
}

Outcome BlankCheckChip(Session& s) {
  BlankEnd end = BlankEnd::Blank;
  Failure failure;
  const int32_t result = BlankCheck(s, &end, &failure);
  const std::string at = "0x" + HexPadded(static_cast<uint32_t>(result), 8);
  Outcome outcome;
  std::string text;
  switch (end) {
    case BlankEnd::Blank:
      outcome.Notify(MessageLevel::Info, "Blank Check", "OK!", MsgIcon::Information);
      return outcome;
    case BlankEnd::NotBlank:
      text = "Error in " + at;
      outcome.Fail();
      break;
    // A check that did not finish found no dirty byte: saying "Error in" would
    // send the user erasing a chip that may be blank.
    case BlankEnd::ReadFailed:
      text = "Blank check failed at " + at + ": " + FailureText(failure) +
             " (the chip was not checked from there on).";
      outcome.Fail(failure);
      break;
    case BlankEnd::Stopped:
      text = "Blank check stopped at " + at + " (the chip was not checked from there on).";
      outcome.Stop();
      break;
  }
  s.Host().Message(MessageLevel::Error, text);
  outcome.Notify(MessageLevel::Error, "Blank Check", text, MsgIcon::Error);
  return outcome;
}

Outcome ReadSaveRam(Session& s, const std::string& path, bool reserved) {
  s.Host().BeginOperation(OperationKind::ReadSave, true);
  Outcome outcome = ReadToFile(s, 0, static_cast<int32_t>(kSaveRamSize), Command::ReadSave, path, reserved);
  RunEndSteps(s, OperationKind::ReadSave);
  return outcome;
}

namespace {
// The write of a save file once its operation has begun, with the end steps.
Outcome WriteSaveRamBegun(Session& s, const std::string& path, bool verify) {
  WriteReport report;
  Outcome outcome = WriteToCard(s, {path, nullptr, false}, WriteMode::SaveRam, false, verify, &report);
  RunEndSteps(s, OperationKind::WriteSave);
  TellWriteEnd(outcome, report, WriteTarget::SaveRam, "");
  return outcome;
}

// The backup was not made: nothing is written. The user's own Stop is said, not told in a box.
Outcome NotBackedUp(Session& s, Outcome outcome, const std::string& backup, const std::string& reason,
                    MessageLevel level) {
  const std::string text =
      "The save RAM was not backed up to \"" + backup + "\" (" + reason + "); nothing was written to it.";
  s.Host().Message(level, text);
  if (level == MessageLevel::Error) outcome.Notify(level, "Write", text, MsgIcon::Error);
  return outcome;
}
}  // namespace

Outcome WriteSaveRam(Session& s, const std::string& path, bool verify) {
  s.Host().BeginOperation(OperationKind::WriteSave, true);
  return WriteSaveRamBegun(s, path, verify);
}

std::string ReplaceSaveRamText(const std::string& path, const std::string& backup) {
  return "Replace the card's save RAM with \"" + path + "\"? " +
         (backup.empty() ? std::string("Its current save RAM is not backed up.")
                         : "Its current save RAM is backed up first to \"" + backup + "\".");
}

SaveRamReplace PrepareSaveRamReplace(const Session& s, const std::string& path, bool backUp) {
  SaveRamReplace replace;
  // Nothing to ask about, and nothing to back up, for a file that cannot be written.
  if (!IsRegularFile(path)) {
    const Failure failure{
        FailKind::SourceOpen, -1, 0, 0,
        path + ": " + (FileSizeByName(path) >= 0 ? "not a regular file" : std::strerror(ENOENT))};
    s.Host().Fail(failure);
    replace.outcome.Fail(failure);
    return replace;
  }
  // The backup's name is taken now, before the question names it: another run
  // backing up a game of the same title at the same second gets a name of its own.
  if (backUp) {
    int error = 0;
    replace.backup = TakeDatedSaveName(FolderOf(path), s.cardRows.empty() ? "" : s.cardRows.front().title,
                                       std::chrono::system_clock::now(), error);
    if (error != 0) {
      const std::string text = "The save RAM was not backed up to \"" + replace.backup + "\" (" +
                               std::strerror(error) + "); nothing was written to it.";
      s.Host().Message(MessageLevel::Error, text);
      replace.outcome.Notify(MessageLevel::Error, "Write", text, MsgIcon::Error);
      replace.outcome.Fail();
      return replace;
    }
  }
  replace.question = {ReplaceSaveRamText(path, replace.backup), "Write", MsgIcon::Warning};
  return replace;
}

Outcome ReplaceSaveRam(Session& s, const std::string& path, bool verify, const std::string& backup) {
  s.Host().BeginOperation(OperationKind::WriteSave, true);
  Outcome outcome;
  if (!backup.empty()) {
    outcome.Take(ReadToFile(s, 0, static_cast<int32_t>(kSaveRamSize), Command::ReadSave, backup, true));
    if (!outcome) {
      const Failure failure = outcome.failure;
      RunEndSteps(s, OperationKind::WriteSave);
      // The cause: the transfer's error by name (its number was said as it came),
      // or what kept the file from being made.
      std::string reason = failure.kind == FailKind::ReadFailed && failure.cause > 0
                               ? std::string(std::strerror(failure.cause))
                               : FailureText(failure);
      if (!reason.empty() && reason.back() == '.') reason.pop_back();
      return NotBackedUp(s, std::move(outcome), backup, reason,
                         failure.kind == FailKind::ReadStopped ? MessageLevel::Info : MessageLevel::Error);
    }
  }
  outcome.Take(WriteSaveRamBegun(s, path, verify));
  // Stopped or failed, the card's save RAM may be part old, part new: where the
  // old one is matters most now.
  if (!outcome && !backup.empty()) {
    s.Host().Message(MessageLevel::Warning, "The save RAM it was to replace is in \"" + backup + "\".");
  }
  return outcome;
}

}  // namespace cartivo
