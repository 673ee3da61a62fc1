#include "support/log.h"

#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/base_sink.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "support/link_errors.h"
#include "support/platform.h"
#include "support/status_text.h"
#include "support/text_util.h"
#include "support/work_folder.h"

namespace cartivo {

// The first error writing the log, and whether later ones are told (once).
struct LogErrors {
  std::mutex mutex;
  std::string first;
  bool tell = false;
  bool told = false;
};

namespace {

namespace fs = std::filesystem;

// "2026-03-01 14:05:09.127 [info] text": local time, the level, the line.
constexpr const char* kPattern = "%Y-%m-%d %H:%M:%S.%e [%l] %v";

// Hands each formatted line to a function: the terminal mirror of -v, which
// first ends a progress bar that may be drawn on the same line.
class MirrorSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit MirrorSink(LineMirror mirror) : mirror_(std::move(mirror)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    mirror_(std::string(formatted.data(), formatted.size()));
  }
  void flush_() override {}

 private:
  LineMirror mirror_;
};

// Writes each line to the log file with the system's write, at once: the line is on disk
// when the next step starts, so the log of a run that crashed or hung ends with
// what it did last.
class FileSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit FileSink(platform::File file) : file_(std::move(file)) {}

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    spdlog::memory_buf_t formatted;
    formatter_->format(msg, formatted);
    // A signal (a Stop) ends the line too: a terminal held by flow control
    // must not keep the program from ending.
    const platform::SysError error =
        platform::WriteAll(file_, {reinterpret_cast<const uint8_t*>(formatted.data()), formatted.size()});
    if (error) throw spdlog::spdlog_ex(error.text);
  }
  void flush_() override {}

 private:
  platform::File file_;
};

std::shared_ptr<spdlog::logger> MakeLogger(std::vector<spdlog::sink_ptr> sinks,
                                           std::shared_ptr<LogErrors> errors) {
  auto logger = std::make_shared<spdlog::logger>("cartivo", sinks.begin(), sinks.end());
  // One line end on every system: the log reads the same wherever it was written.
  logger->set_formatter(
      std::make_unique<spdlog::pattern_formatter>(kPattern, spdlog::pattern_time_type::local, "\n"));
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::info);
  // A log that cannot be written at its first line stops the run (FirstLineWritten);
  // later (a full disk) it must not end the operation: said once.
  logger->set_error_handler([errors](const std::string& what) {
    const std::lock_guard lock(errors->mutex);
    if (errors->first.empty()) errors->first = what;
    if (errors->tell && !errors->told) {
      errors->told = true;
      std::fprintf(stderr, "cartivo: the log could not be written: %s\n", what.c_str());
    }
  });
  return logger;
}

constexpr const char* kNotAFileForTheLog = "not a regular file or a terminal";

// The log file, appended to: a regular file (made when missing, its folder never)
// or a terminal. Opened without waiting: a FIFO would hold the run until someone
// reads it, where no signal ends the wait. -1 with `error` set otherwise.
platform::File OpenLogFile(const std::string& path, std::string* error) {
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return platform::File();
  };
  const auto isFileOrTerminal = [](fs::file_type type) {
    return type == fs::file_type::regular || type == fs::file_type::character;
  };
  std::error_code ec;
  if (const auto type = fs::status(platform::PathFromUtf8(path), ec).type();
      type != fs::file_type::none && type != fs::file_type::not_found && !isFileOrTerminal(type)) {
    return fail(kNotAFileForTheLog);
  }
  platform::SysError why;
  platform::File file = platform::OpenForAppend(platform::PathFromUtf8(path), &why);
  if (!file) {
    // ENXIO: a FIFO that nobody reads.
    if (const auto type = fs::status(platform::PathFromUtf8(path), ec).type();
        type != fs::file_type::none && type != fs::file_type::not_found && type != fs::file_type::regular) {
      return fail(kNotAFileForTheLog);
    }
    return fail(why.text);
  }
  const platform::FileKind kind = platform::KindOf(file);
  if (kind != platform::FileKind::Regular && kind != platform::FileKind::Terminal)
    return fail(kNotAFileForTheLog);
  return file;
}

// The log gets one line per line: a path or a card title with a line break or a
// terminal control in it must neither split a line nor drive the terminal of -v.
std::string OneLine(const std::string& text) {
  std::string line = text;
  for (char& c : line) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = '?';
  }
  return line;
}

struct NamedKind {
  FailKind kind;
  const char* name;
};
constexpr NamedKind kKindNames[] = {
    {FailKind::None, "None"},
    {FailKind::Transport, "Transport"},
    {FailKind::ReadStopped, "ReadStopped"},
    {FailKind::ReadFailed, "ReadFailed"},
    {FailKind::FileCreate, "FileCreate"},
    {FailKind::FileWrite, "FileWrite"},
    {FailKind::FileOpen, "FileOpen"},
    {FailKind::SourceOpen, "SourceOpen"},
    {FailKind::FileRead, "FileRead"},
    {FailKind::PageImage, "PageImage"},
    {FailKind::Patch, "Patch"},
    {FailKind::Check, "Check"},
    {FailKind::Verify, "Verify"},
    {FailKind::FormatStopped, "FormatStopped"},
    {FailKind::Erase, "Erase"},
    {FailKind::ListStopped, "ListStopped"},
    {FailKind::NotListed, "NotListed"},
};

std::string KindName(FailKind kind) {
  for (const auto& k : kKindNames) {
    if (k.kind == kind) return k.name;
  }
  return "Unknown";
}

// The name part of a run log's file name and its "-n" suffix, for sorting by age;
// false for a file that is no run log.
bool RunLogKey(const std::string& name, std::string& stamp, int& suffix) {
  // YYYYMMDD-HHMMSS.log or YYYYMMDD-HHMMSS-N.log
  constexpr size_t kStamp = 15;
  if (name.size() < kStamp + 4 || !name.ends_with(".log")) return false;
  for (size_t i = 0; i < kStamp; ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (i == 8 ? name[i] != '-' : !digit) return false;
  }
  const std::string rest = name.substr(kStamp, name.size() - kStamp - 4);
  suffix = 1;
  if (!rest.empty()) {
    if (rest.size() < 2 || rest.size() > 4 || rest[0] != '-') return false;
    suffix = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] < '0' || rest[i] > '9') return false;
      suffix = suffix * 10 + (rest[i] - '0');
    }
  }
  stamp = name.substr(0, kStamp);
  return true;
}

// Removes the oldest run logs in `folder` beyond kRunLogsKept, never `keep`.
void RemoveOldRunLogs(const fs::path& folder, const fs::path& keep) {
  struct Entry {
    std::string stamp;
    int suffix;
    fs::path path;
  };
  std::vector<Entry> logs;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    Entry e{"", 0, it->path()};
    if (!it->is_regular_file(ec) || !RunLogKey(platform::Utf8Of(e.path.filename()), e.stamp, e.suffix))
      continue;
    logs.push_back(std::move(e));
  }
  if (logs.size() <= static_cast<size_t>(kRunLogsKept)) return;
  std::sort(logs.begin(), logs.end(), [](const Entry& a, const Entry& b) {
    return a.stamp != b.stamp ? a.stamp < b.stamp : a.suffix < b.suffix;
  });
  size_t excess = logs.size() - static_cast<size_t>(kRunLogsKept);
  for (const Entry& e : logs) {
    if (excess == 0) break;
    if (e.path == keep) continue;
    fs::remove(e.path, ec);
    --excess;
  }
}

}  // namespace

void ToLog(RunLog& log, const ProgressEvent& event) { log.LogProgress(event); }
void ToLog(RunLog& log, const Failure& failure) { log.LogFailure(failure); }
void ToLog(RunLog& log, MessageLevel level, const std::string& text) { log.LogMessage(level, text); }

RunLog::RunLog(std::shared_ptr<spdlog::logger> logger, std::string path, std::shared_ptr<LogErrors> errors)
    : logger_(std::move(logger)), path_(std::move(path)), errors_(std::move(errors)) {}

RunLog::~RunLog() {
  if (logger_) logger_->flush();
}

std::unique_ptr<RunLog> RunLog::Open(const std::string& path, LineMirror mirror, std::string* error) {
  // Appended to: a log named on the command line may hold earlier runs.
  platform::File file = OpenLogFile(path, error);
  if (!file) return nullptr;
  std::vector<spdlog::sink_ptr> sinks;
  sinks.push_back(std::make_shared<FileSink>(std::move(file)));
  if (mirror) sinks.push_back(std::make_shared<MirrorSink>(std::move(mirror)));
  auto errors = std::make_shared<LogErrors>();
  return std::unique_ptr<RunLog>(new RunLog(MakeLogger(std::move(sinks), errors), path, errors));
}

std::unique_ptr<RunLog> RunLog::MirrorOnly(LineMirror mirror) {
  auto errors = std::make_shared<LogErrors>();
  return std::unique_ptr<RunLog>(
      new RunLog(MakeLogger({std::make_shared<MirrorSink>(std::move(mirror))}, errors), "", errors));
}

bool RunLog::FirstLineWritten(std::string* error) {
  const std::lock_guard lock(errors_->mutex);
  if (!errors_->first.empty()) {
    if (error) *error = errors_->first;
    return false;
  }
  errors_->tell = true;
  return true;
}

void RunLog::Info(const std::string& text) { logger_->info(OneLine(text)); }
void RunLog::Warning(const std::string& text) { logger_->warn(OneLine(text)); }
void RunLog::Error(const std::string& text) { logger_->error(OneLine(text)); }

void RunLog::LogProgress(const ProgressEvent& e) {
  switch (e.phase) {
    case Phase::Start:
      Info(StageName(e.stage) + " begins" + (e.total > 0 ? ", " + std::to_string(e.total) + " bytes" : ""));
      return;
    case Phase::Running:
      return;  // the bar's steps say nothing the start and the end do not
    case Phase::Complete:
      Info(ProgressText(e) + " (" + std::to_string(e.done) + " bytes)");
      return;
  }
}

std::string RunLog::FailureFields(const Failure& f) const {
  std::string text = "kind=" + KindName(f.kind) + " address=";
  text += f.address >= 0 ? "0x" + HexPadded(static_cast<uint32_t>(f.address), 8) : std::to_string(f.address);
  text += " total=" + std::to_string(f.total) + " cause=" + std::to_string(f.cause);
  if (f.cause != 0) {
    const std::string name = namer_ ? namer_(f.cause) : "";
    // The link's number is Cartivo's own (the same on every system); what the
    // transport said (libusb's name for it) goes beside it.
    const bool link = f.kind == FailKind::Transport || f.kind == FailKind::Erase;
    text += " (" + (name.empty() ? std::string() : name + ": ") +
            (link ? LinkErrorText(f.cause) : std::error_code(f.cause, std::generic_category()).message()) +
            ")";
  }
  text += " detail=\"" + f.detail + "\"";
  return text;
}

void RunLog::LogFailure(const Failure& f) {
  if (f.kind == FailKind::None) return;
  {
    const std::lock_guard lock(mutex_);
    lastFailure_ = f;
  }
  ++failures_;
  Error(FailureText(f) + " [" + FailureFields(f) + "]");
}

Failure RunLog::LastFailure() const {
  const std::lock_guard lock(mutex_);
  return lastFailure_;
}

void RunLog::LogMessage(MessageLevel level, const std::string& text) {
  switch (level) {
    case MessageLevel::Info:
      Info(text);
      return;
    case MessageLevel::Warning:
      Warning(text);
      return;
    case MessageLevel::Error:
      Error(text);
      return;
  }
}

void RunLog::Device(const std::string& text) {
  {
    const std::lock_guard lock(mutex_);
    if (text == lastDevice_) return;
    lastDevice_ = text;
  }
  Info(text);
}

LoggedOperation::LoggedOperation(OperationHost& host, OperationLogText text)
    : log_(host.Log()), kind_(std::move(text.kind)) {
  if (!log_) return;
  failuresBefore_ = log_->Failures();
  log_->Info(text.details.empty() ? kind_ : kind_ + " " + text.details);
}

LoggedOperation::~LoggedOperation() {
  if (!log_) return;
  if (!result_.empty()) {
    log_->Info(kind_ + ": " + result_);
  } else if (log_->Failures() > failuresBefore_) {
    log_->Error(kind_ + ": failed: " + FailureText(log_->LastFailure()));
  } else {
    log_->Warning(kind_ + ": stopped");
  }
}

void LoggedOperation::Note(const std::string& detail) {
  if (log_) log_->Info(kind_ + ": " + detail);
}

void LoggedOperation::Done(const std::string& result) { result_ = result; }

std::string LogFolder(const std::string& workFolder) {
#ifdef __APPLE__
  // macOS keeps programs' logs in ~/Library/Logs, where Console lists them. A work
  // folder chosen by CARTIVO_WORK_DIR or by the caller keeps its own logs/.
  const char* chosen = std::getenv("CARTIVO_WORK_DIR");
  const char* home = std::getenv("HOME");
  if (!(chosen && *chosen) && home && *home && workFolder == WorkFolder()) {
    return std::string(home) + "/Library/Logs/Cartivo";
  }
#endif
  return AddBackslash(workFolder) + "logs";
}
std::string LogFolder() { return LogFolder(WorkFolder()); }

std::unique_ptr<RunLog> OpenRunLog(const std::string& folder, std::string* error) {
  const fs::path logs = platform::PathFromUtf8(LogFolder(folder));
  std::error_code ec;
  fs::create_directories(logs, ec);
  if (ec) {
    if (error) *error = platform::Utf8Of(logs) + ": " + ec.message();
    return nullptr;
  }
  const std::time_t now = std::time(nullptr);
  const std::tm local = platform::LocalTime(now);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  // Made here, exclusively: two runs in the same second get a file each.
  fs::path path;
  for (int n = 1; n < 100 && path.empty(); ++n) {
    const fs::path candidate = logs / (std::string(stamp) + (n > 1 ? "-" + std::to_string(n) : "") + ".log");
    platform::SysError why;
    if (platform::CreateExclusive(candidate, platform::NewFileRights::Private, &why)) {
      path = candidate;
    } else if (why.code != EEXIST) {
      if (error) *error = platform::Utf8Of(candidate) + ": " + why.text;
      return nullptr;
    }
  }
  if (path.empty()) {
    if (error) *error = platform::Utf8Of(logs) + ": no free name for this run's log";
    return nullptr;
  }
  auto log = RunLog::Open(platform::Utf8Of(path), nullptr, error);
  if (log) RemoveOldRunLogs(logs, path);
  return log;
}

}  // namespace cartivo
