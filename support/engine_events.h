// The typed channel from the engines to the front ends: progress with a stage,
// failures with a kind, an address and a cause, and a cancel token. Events are
// plain values, so a front end may take them on another thread. The texts a
// user sees are made from them in one place (support/status_text.h).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace cartivo {

// Which operation runs: a front end maps it to its own button and caption.
enum class OperationKind {
  WriteList,     // the burn list's write
  ReadGames,     // the selected card games
  AdvancedRead,  // the chip from address 0
  AdvancedWrite,
  FormatPage,  // format or erase of the selected page
  FormatChip,  // format or erase of the whole chip
  ReadSave,
  WriteSave,
  TestPass,   // the factory test: write, read back, compare
  TestWrite,  // the factory test's write alone
};

// What an engine is doing. FormatSlots counts header slots, not bytes.
enum class Stage { Writing, Reading, Verifying, Checking, Erasing, FormatSlots };

enum class Phase {
  Start,     // the stage begins; nothing moved yet
  Running,   // `done` of `total` moved
  Complete,  // the stage ended well after `elapsedDays`
};

// Work on the card during which its list is not to be trusted.
enum class CardWork { Listing, Formatting };

struct ProgressEvent {
  Stage stage = Stage::Writing;
  Phase phase = Phase::Start;
  int64_t done = 0;
  int64_t total = 0;
  double elapsedDays = 0;  // since the stage's clock started
  double remainDays = 0;   // the straight-line estimate; meaningful once done > 0
  // A write of the difference, at its end: the erase blocks it covered and how
  // many it left untouched (-1: every block was written).
  int64_t unchangedBlocks = -1;
  int64_t blocks = 0;
};

enum class FailKind {
  None,
  Transport,      // a transfer to the adapter failed; `cause` is its number (support/link_errors.h)
  ReadStopped,    // a read ended by Stop; `detail` says what became of its file
  ReadFailed,     // a read ended by a failed transfer; `detail` as above
  FileCreate,     // the target could not be created; `detail` is the "(...)" part
  FileWrite,      // writing the target failed; `detail` is the "(...)" part and the rest
  FileOpen,       // "Open file error!"; `detail` names why, when known
  SourceOpen,     // "File open error!"; `detail` names why, when known
  FileRead,       // the source ended early
  PageImage,      // the page image could not be made
  Patch,          // the IPS patch could not be applied; `detail` says why
  Check,          // the per-block read-back differed at `address`
  Verify,         // the read-back after the write differed at `address`
  FormatStopped,  // stopped before slot `address` of `total`
  Erase,          // the erase of the block at `address` failed; `cause` when the transfer did
  ListStopped,    // the card listing was stopped
  NotListed,      // the page was not listed (no link, no known chip, no page)
};

struct Failure {
  FailKind kind = FailKind::None;
  int64_t address = -1;
  int64_t total = 0;
  int cause = 0;
  std::string detail;
};

enum class MessageLevel { Info, Warning, Error };

// YesNoAll: a question asked for each of several files ("yes to all", "no to all").
enum class MsgButtons { Ok, YesNo, YesNoAll };
enum class MsgIcon { None, Information, Question, Warning, Error };
// The answer Return gives in a yes/no box. A question whose yes destroys
// something (games, the chip's contents, save RAM, a running operation) has No.
enum class MsgDefault { Yes, No };

// Button identifiers a message box answers with, as the platform numbers them.
constexpr int kIdOk = 1;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
constexpr int kIdNoToAll = 9;
constexpr int kIdYesToAll = 10;

// Set by a front end (Stop, Ctrl-C, a signal), polled by the engines between blocks.
class CancelToken {
 public:
  void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  void Reset() { cancelled_.store(false, std::memory_order_relaxed); }
  bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> cancelled_{false};
};

}  // namespace cartivo
