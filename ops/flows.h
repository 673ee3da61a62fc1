// What the operation buttons do, without widgets: the window and the command line
// both call these. Dialogs stay with the front end; their answers come in as
// arguments. Each flow follows the operation pattern: BeginOperation, the engine,
// then the end steps (Busy cleared, the window unlocked, the chip identified again).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/engine_events.h"

namespace cartivo {

class Session;
class BurnList;
struct WriteReport;

// How a flow that asks first ended.
enum class Outcome { Done, Failed, Declined };

// End of an operation: Busy cleared, the window restored, the chip identified again.
void EndOperation(Session& session, OperationKind operation);

// The writes read the range written back and compare it unless `verify` is off
// (the window's "Write Check", the command line's --no-verify). A difference is
// told in a message box with VerifyFailedText after the end steps; a write that
// stopped or failed once frames went out, with UnfinishedWriteText.
enum class WriteTarget { Page, Chip, SaveRam };
std::string VerifyFailedText(int64_t address);
std::string UnfinishedWriteText(WriteTarget target, const std::string& pageText);

// The burn list's Write: asks before overwriting listed games, writes the list
// (one game alone or the page image), lists the page again and sends SetPage.
// Declined when the user said no; Failed when the list is empty or the write failed or stopped.
// With `verify` only what differs is written, unless `full`; `report` gets how the write ended.
Outcome WriteBurnList(Session& session, const BurnList& list, bool color, bool verify = true, bool full = false,
                      WriteReport* report = nullptr);
// The end steps of that write, run once after its last frame (also when it was
// stopped): Busy cleared, the window restored, the page listed again, the chip
// identified, SetPage sent.
void EndBurnListWrite(Session& session);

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
// Reads the given card rows into GameFiles(rows, target). Stops at the first
// row whose read was stopped or failed. With `askBeforeReplacing` (the window:
// its save dialog asks for one file), several games ask before each file that
// exists already, with "yes to all" and "no to all"; a game whose file is kept
// is not read.
bool ReadGames(Session& session, const std::vector<size_t>& rows, const std::string& target,
               bool askBeforeReplacing = false);

// The advanced read and write: the chip from address 0, whatever page is selected.
bool AdvancedRead(Session& session, int sizeIndex, const std::string& path);
bool AdvancedWrite(Session& session, const std::string& path, bool verify = true, bool full = false,
                   WriteReport* report = nullptr);

// Format or erase of the selected page or the whole chip, after the confirmation
// that matches the mode and scope.
Outcome FormatOrErase(Session& session, bool erase, bool wholeChip);
// The blank check with its outcome box; true when the chip is blank.
bool BlankCheckChip(Session& session);

// Save RAM to and from a .sav file.
// `reserved`: `path` is a name taken with ReserveOutputName (support/atomic_output.h).
bool ReadSaveRam(Session& session, const std::string& path, bool reserved = false);
bool WriteSaveRam(Session& session, const std::string& path, bool verify = true);
// Write SRAM as the front ends offer it: it asks first (a player's progress is
// replaced; no is the safe answer), naming the file and, with `backUp`, the
// dated file beside it (ops/save_name.h) to which the card's current save RAM is
// read before anything is written. A backup that fails or is stopped writes
// nothing. `backupPath` gets the backup's name once it is made.
Outcome ReplaceSaveRam(Session& session, const std::string& path, bool verify, bool backUp,
                       std::string* backupPath = nullptr);
// The question: "" for `backup` when none is made.
std::string ReplaceSaveRamText(const std::string& path, const std::string& backup);

}  // namespace cartivo
