// What the operation buttons do, without widgets: the window and the command line
// both call these. Every question a front end can answer before the job (overwrite
// the page's games, format or erase, replace a file, replace the save RAM) is asked
// by the front end, with the texts below, before it starts the flow; a flow gets
// those answers as its arguments and asks nothing itself. Each flow follows the
// operation pattern: the host's BeginOperation, the engine, then the end steps
// (RunEndSteps: the window's look restored, the chip identified again), and hands
// back an Outcome (support/outcome.h): how it ended, the files it wrote with their
// checksums, and the notices the front end shows afterwards, in order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/outcome.h"

namespace cartivo {

class Session;
class BurnList;
struct WriteReport;

// The end steps of an operation: the front end's look of it undone (the host's
// OperationEnded), the chip identified again.
void RunEndSteps(Session& session, OperationKind operation);

// The writes read the range written back and compare it unless `verify` is off
// (the window's "Write Check", the command line's --no-verify). A difference is
// told in a notice with VerifyFailedText after the end steps; a write that
// stopped or failed once frames went out, with UnfinishedWriteText.
enum class WriteTarget { Page, Chip, SaveRam };
std::string VerifyFailedText(int64_t address);
std::string UnfinishedWriteText(WriteTarget target, const std::string& pageText);

// What the burn list's Write must say before it asks or writes anything: failed,
// with its notice, when the page was not listed whole (nobody has seen what it
// holds); else done, with a warning for each game its IPS patch makes longer
// than its header declares. A front end shows these notices first.
Outcome CheckBurnListWrite(const Session& session, const BurnList& list);
// The question before the games listed on the page are overwritten; none (empty
// text) when the page lists no game.
Question OverwriteGamesQuestion(const Session& session);
// The burn list's Write, once the front end has shown CheckBurnListWrite's
// notices and had a yes to OverwriteGamesQuestion: writes the list (one game
// alone or the page image), lists the page again and sends SetPage. Failed when
// the list is empty, the check fails (with its notice) or the write failed.
// With `verify` only what differs is written, unless `full`; `report` gets how the write ended.
Outcome WriteBurnList(Session& session, const BurnList& list, bool color, bool verify = true,
                      bool full = false, WriteReport* report = nullptr);
// The end steps of that write, run once after its last frame (also when it was
// stopped): the window's look restored, the page listed again, the chip
// identified, SetPage sent.
void RunBurnListEndSteps(Session& session);

// A card title made into a file name that always lands inside the chosen folder:
// separators, "..", control characters and characters a file name cannot hold are
// replaced. In UTF-8 it stays within kGameFileNameMaxBytes, so that " (n)" for a
// second game of the same title and ".GB" still fit the file system's 255 bytes.
inline constexpr size_t kGameFileNameMaxBytes = 255 - 16;
std::string GameFileName(const std::string& title);
// The files a read of `rows` (indices into session.cardRows) into `target` makes:
// `target` itself for one row; for several, TITLE.GB in the folder `target`, a
// second game of the same title as "TITLE (2).GB".
std::vector<std::string> GameFiles(const Session& session, const std::vector<size_t>& rows,
                                   const std::string& target);
// The question before an existing file is replaced.
std::string ReplaceFileText(const std::string& path);
// Reads the given card rows into GameFiles(rows, target), but those whose
// `wanted` entry is false (the front end asked before replacing their files and
// the user kept them; none when `wanted` is empty). Stops at the first row whose
// read was stopped or failed (a file that could not be made does not stop it).
Outcome ReadGames(Session& session, const std::vector<size_t>& rows, const std::string& target,
                  const std::vector<bool>& wanted = {});

// The advanced read and write: the chip from address 0, whatever page is selected.
Outcome AdvancedRead(Session& session, int sizeIndex, const std::string& path);
Outcome AdvancedWrite(Session& session, const std::string& path, bool verify = true, bool full = false,
                      WriteReport* report = nullptr);

// Format or erase of the selected page or the whole chip, once the front end had
// a yes to FormatQuestion.
Question FormatQuestion(const Session& session, bool erase, bool wholeChip);
Outcome FormatOrErase(Session& session, bool erase, bool wholeChip);
// The blank check; done when the chip is blank, with its result as a notice either way.
Outcome BlankCheckChip(Session& session);

// Save RAM to and from a .sav file.
// `reserved`: `path` is a name taken with ReserveOutputName (support/atomic_output.h).
Outcome ReadSaveRam(Session& session, const std::string& path, bool reserved = false);
Outcome WriteSaveRam(Session& session, const std::string& path, bool verify = true);

// Write SRAM as the front ends offer it, in two halves. First, before anything
// is asked: the file must be one to write (else failed, reported), and with
// `backUp` the dated backup's name beside it (ops/save_name.h) is taken now, so
// that the question can name it (a name that cannot be taken fails, with its
// notice). The question says what is replaced; no is the safe answer, and a
// front end that gets no gives the backup's name up (ReleaseOutputName).
struct SaveRamReplace {
  Outcome outcome;     // failed when nothing may be asked or written
  std::string backup;  // "" without a backup
  Question question;
};
SaveRamReplace PrepareSaveRamReplace(const Session& session, const std::string& path, bool backUp);
// Then, after a yes: the card's current save RAM is read to `backup` (when it is
// not ""), and only then is the file written. A backup that fails or is stopped
// writes nothing. The backup, once made, is among the outcome's files.
Outcome ReplaceSaveRam(Session& session, const std::string& path, bool verify, const std::string& backup);
// The question: "" for `backup` when none is made.
std::string ReplaceSaveRamText(const std::string& path, const std::string& backup);

}  // namespace cartivo
