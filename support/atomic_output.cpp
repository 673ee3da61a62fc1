/*
 * Writes output through a hidden partial file that takes the target's place on Commit, or directly
 * when the target is standard output, a pipe or a device. Open chooses between the two, and Commit
 * or Discard ends the output; a failed step goes through Fail, which records the reason and
 * discards. Partial files and reserved names are also held in a process-wide table whose atomic
 * states let a signal handler remove them. ReserveStandardOutputForData has to run before the Open
 * that should write to its duplicate.
 */
#include "support/atomic_output.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "support/platform.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

namespace fs = std::filesystem;

// The duplicate of standard output that carries the data once it is reserved.
platform::File gData;
std::string gDataName;

// The files RemoveUnfinishedFiles removes. A slot is free (0), being filled or
// emptied (1), or holds a path (2); only a held path is read by a signal handler.
struct UnfinishedSlot {
  std::atomic<int> state{0};
  char path[platform::kMaxPathLength] = {};
};
// A handler waiting for a lock held by the thread it interrupted would hang for good.
static_assert(std::atomic<int>::is_always_lock_free);
UnfinishedSlot gUnfinished[16];

bool IsData(const std::string& path) { return path == kStandardOutputName || (gData && path == gDataName); }

fs::file_type TypeOf(const std::string& path, std::error_code& ec) {
  return fs::status(platform::PathFromUtf8(path), ec).type();
}

}  // namespace

void TrackUnfinishedFile(const std::string& path) {
  // A path of exactly kMaxPathLength bytes has no room for its terminating null; it goes
  // untracked, as does a path that finds all 16 slots taken.
  if (path.empty() || path.size() >= platform::kMaxPathLength) return;
  for (UnfinishedSlot& slot : gUnfinished) {
    int expected = 0;
    // Moving from 0 to 1 claims the slot against other threads; state 2 is stored only after the
    // whole path is copied, so a handler cannot see half of one.
    if (!slot.state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.state.store(2);
    return;
  }
}

bool UntrackUnfinishedFile(const std::string& path) {
  for (UnfinishedSlot& slot : gUnfinished) {
    int expected = 2;
    if (slot.state.load() != 2 || path != slot.path) continue;
    if (!slot.state.compare_exchange_strong(expected, 1)) continue;
    slot.state.store(0);
    return true;
  }
  return false;
}

void RemoveUnfinishedFiles() {
  for (UnfinishedSlot& slot : gUnfinished) {
    if (slot.state.load() == 2) platform::RemoveFileNow(slot.path);
  }
}

bool ReserveOutputName(const std::string& path) {
  platform::SysError error;
  // Tracking comes after creation succeeds: a name that already exists belongs to someone else,
  // and a signal must not remove it.
  if (!platform::CreateExclusive(platform::PathFromUtf8(path), platform::NewFileRights::Default, &error)) {
    errno = error.code;
    return false;
  }
  TrackUnfinishedFile(path);
  return true;
}

void ReleaseOutputName(const std::string& path) {
  // Only a name still tracked is removed. Commit untracks the name it fills, so a late release
  // leaves the finished file alone.
  if (UntrackUnfinishedFile(path)) platform::RemoveFile(platform::PathFromUtf8(path));
}

bool IsStreamOutput(const std::string& path) {
  if (IsData(path)) return true;
  std::error_code ec;
  const fs::file_type type = TypeOf(path, ec);
  if (ec || type == fs::file_type::not_found || type == fs::file_type::directory) return false;
  return type != fs::file_type::regular || platform::IsStandardOutput(platform::PathFromUtf8(path));
}

bool IsStandardOutput(const std::string& path) {
  return IsData(path) || platform::IsStandardOutput(platform::PathFromUtf8(path));
}

void ReserveStandardOutputForData(const std::string& name) {
  // A second call changes nothing: the first duplicate and its name stay in force.
  if (gData) return;
  // Text already buffered must leave before the switch, or it would come out on standard error.
  std::fflush(stdout);
  gData = platform::DuplicateStandardOutput();
  if (!gData) return;
  platform::SendStandardOutputToError();
  gDataName = name;
}

std::string PartialNamePattern(const std::string& target) {
  constexpr size_t kNameMax = platform::kMaxNameLength;
  constexpr std::string_view kSuffix = ".partial-XXXXXX";
  const auto slash = target.find_last_of(kPathSeparators);
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  // The leading dot and the 15-character suffix must fit too: with a limit of 255, the name is cut
  // to 239 bytes.
  if (name.size() > kNameMax - 1 - kSuffix.size()) name.resize(kNameMax - 1 - kSuffix.size());
  return folder + "." + name + std::string(kSuffix);
}

AtomicOutput::~AtomicOutput() { Discard(); }

// Returns false so that callers can return its result directly. The error code arrives by value,
// so whatever Discard does to errno cannot change the message.
bool AtomicOutput::Fail(int error) {
  error_ = target_ + ": " + std::strerror(error);
  Discard();
  return false;
}

bool AtomicOutput::Adopt(platform::File file) {
  file_ = FileHandle(platform::ToStdio(std::move(file), "wb"));
  return file_ ? true : Fail(errno);
}

bool AtomicOutput::Open(const std::string& target, bool reserved) {
  // Ends an earlier output while target_ still names it, because Discard releases a reserved name
  // through target_.
  Discard();
  target_ = final_ = target;
  error_.clear();
  stream_ = existed_ = false;
  reserved_ = reserved;
  if (IsData(target)) {
    stream_ = existed_ = true;
    // A duplicate is written to, so closing this output leaves gData open for a later one.
    platform::SysError error;
    platform::File out =
        gData ? platform::Duplicate(gData, &error) : platform::DuplicateStandardOutput(&error);
    if (!out) return Fail(error.code);
    return Adopt(std::move(out));
  }
  std::error_code ec;
  const fs::file_status st = fs::status(platform::PathFromUtf8(target), ec);
  // A reserved file exists on disk but counts as new, so it gets default rights and its path is
  // not resolved.
  existed_ = !ec && fs::exists(st) && !reserved;
  if (existed_ && fs::is_directory(st)) return Fail(EISDIR);
  if (existed_ && (!fs::is_regular_file(st) || platform::IsStandardOutput(platform::PathFromUtf8(target)))) {
    stream_ = true;
    file_ = FileHandle(target, "wb");
    return file_ ? true : Fail(errno);
  }
  // Through a link the file it points to is replaced, and the link stays.
  if (existed_) {
    if (const fs::path real = fs::canonical(platform::PathFromUtf8(target), ec); !ec)
      final_ = platform::Utf8Of(real);
  }
  std::string name = PartialNamePattern(final_);
  platform::SysError error;
  platform::File file = platform::CreateUnique(name, &error);  // created exclusively, the user's alone
  if (!file) return Fail(error.code);
  // Set only once the file is created, so Discard cannot remove a file this object did not make.
  partial_ = name;
  TrackUnfinishedFile(partial_);
  // The new file gets the old one's permissions, or a new file's.
  platform::SetRights(file, existed_ ? st.permissions() : platform::DefaultNewFileRights());
  return Adopt(std::move(file));
}

bool AtomicOutput::Commit() {
  if (!file_) return false;
  // The order matters: buffered data goes to the system, then to the disk, and only then does the
  // file take the target's place. Closing is checked as well, since a write error may first show
  // there.
  if (std::fflush(file_.get()) != 0) return Fail(errno);
  // A pipe or a terminal cannot be synced; only a file's data must be on the disk.
  if (!stream_) {
    if (const platform::SysError error = platform::FlushToDisk(file_.get())) return Fail(error.code);
  }
  if (!file_.Close()) return Fail(errno);
  if (stream_) return true;
  // From here the reserved name is the finished file's: a signal must not take it.
  if (reserved_) UntrackUnfinishedFile(target_);
  if (const platform::SysError error =
          platform::ReplaceFile(platform::PathFromUtf8(partial_), platform::PathFromUtf8(final_))) {
    // The name is still an empty reserved file, and Discard, called by Fail, removes it only if it
    // is tracked.
    if (reserved_) TrackUnfinishedFile(target_);
    return Fail(error.code);
  }
  UntrackUnfinishedFile(partial_);
  // Clearing partial_ and reserved_ leaves the destructor's Discard nothing to remove.
  partial_.clear();
  reserved_ = false;
  return true;
}

void AtomicOutput::Discard() {
  file_.Close();
  // Removed before it is untracked, so a signal between the two steps cannot leave the file
  // behind.
  if (!partial_.empty()) platform::RemoveFile(platform::PathFromUtf8(partial_));
  UntrackUnfinishedFile(partial_);
  partial_.clear();
  if (reserved_) ReleaseOutputName(target_);
  reserved_ = false;
}

}  // namespace cartivo
