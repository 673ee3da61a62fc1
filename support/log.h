// The run's log, to attach to a bug report: the program and its version, the
// adapter, the chip, each operation with what it works on and how it ended,
// and every error with its cause. spdlog writes the lines; they come from the
// engines' typed events (OperationHost feeds Progress, Failure and Message)
// and from the few places that know the rest (the adapter, the chip, the
// operations' parameters).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "support/engine_events.h"
#include "support/operation_host.h"

namespace spdlog {
class logger;
}

namespace cartivo {

// Run logs kept in a log folder; the oldest go when a run starts a new one.
inline constexpr int kRunLogsKept = 20;

// Names a failure's cause number as the transport knows it ("LIBUSB_ERROR_TIMEOUT");
// "" when it has no name for it.
using CauseNamer = std::string (*)(int cause);
// Takes each line as it is written (a terminal's mirror of the log, for -v).
using LineMirror = std::function<void(const std::string& line)>;

struct LogErrors;

class RunLog {
 public:
  // A log that appends to `path` (created when missing, its folder never) and, with a
  // mirror, hands each line to it too. Null with `error` set when the file cannot be
  // opened or is neither a regular file nor a terminal (a FIFO, a device: refused
  // without waiting on it).
  static std::unique_ptr<RunLog> Open(const std::string& path, LineMirror mirror, std::string* error);
  // A log without a file: the mirror alone (the command line's -v without --log).
  static std::unique_ptr<RunLog> MirrorOnly(LineMirror mirror);
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  const std::string& Path() const { return path_; }  // "" for a mirror alone
  // After the first line: false with `error` set when it could not be written (the
  // log is of no use then). From then on a write that fails is told once on stderr.
  bool FirstLineWritten(std::string* error);
  void SetCauseNamer(CauseNamer namer) { namer_ = namer; }

  void Info(const std::string& text);
  void Warning(const std::string& text);
  void Error(const std::string& text);

  // ---- The engines' events ----
  // A stage's start and its end (with the time used and the speed); the steps
  // between are left out.
  void LogProgress(const ProgressEvent& event);
  // The failure as the user reads it, then its raw fields and its cause by name.
  void LogFailure(const Failure& failure);
  void LogMessage(MessageLevel level, const std::string& text);

  // ---- What the events do not carry ----
  // The adapter and the chip as last identified: a line when the text differs
  // from the last one (the chip is identified again after every operation).
  void Device(const std::string& text);

  // How many failures were logged, and the last; an operation's outcome is read from them.
  int64_t Failures() const { return failures_.load(); }
  Failure LastFailure() const;

  // "kind Transport, address -1, total 0, cause 19 (LIBUSB_ERROR_NO_DEVICE: No such device), detail \"\"".
  std::string FailureFields(const Failure& failure) const;

 private:
  RunLog(std::shared_ptr<spdlog::logger> logger, std::string path, std::shared_ptr<LogErrors> errors);

  std::shared_ptr<spdlog::logger> logger_;
  std::string path_;
  std::shared_ptr<LogErrors> errors_;
  CauseNamer namer_ = nullptr;
  std::atomic<int64_t> failures_{0};
  mutable std::mutex mutex_;  // the last failure and the last device line
  Failure lastFailure_;
  std::string lastDevice_;
};

// What an operation is, for the log: its kind ("write", "read flash") and what
// it works on (its files, the page, the address, the size).
struct OperationLogText {
  std::string kind;
  std::string details;
};

// An operation in the log: "KIND DETAILS" as it starts, and as it ends, on every
// way out, "KIND: done" (or the result given to Done), "KIND: failed: " and the
// failure that ended it, or "KIND: stopped" when it ended early without one.
// Nothing without a log.
class LoggedOperation {
 public:
  LoggedOperation(OperationHost& host, OperationLogText text);
  ~LoggedOperation();
  LoggedOperation(const LoggedOperation&) = delete;
  LoggedOperation& operator=(const LoggedOperation&) = delete;

  // A detail learnt on the way ("65536 bytes from \"a.gb\"").
  void Note(const std::string& detail);
  // The operation ended as it should; `result` says how when there is more to say.
  void Done(const std::string& result = "done");

 private:
  RunLog* log_;
  std::string kind_;
  int64_t failuresBefore_ = 0;
  std::string result_;
};

// The window's log folder: <workFolder>/logs; without one, in the work folder
// (support/work_folder.h). On macOS the user's own work folder keeps its logs in
// ~/Library/Logs/Cartivo instead.
std::string LogFolder(const std::string& workFolder);
std::string LogFolder();
// This run's log in LogFolder(folder): YYYYMMDD-HHMMSS.log by the local time (a
// "-2", "-3", ... before ".log" when a run of the same second has that name),
// created with the folder when missing; then the oldest logs there beyond
// kRunLogsKept are removed (only files named like run logs). Null with `error`
// set when the log cannot be made.
std::unique_ptr<RunLog> OpenRunLog(const std::string& folder, std::string* error);

}  // namespace cartivo
