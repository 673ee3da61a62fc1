#include "support/atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

namespace cartivo {

namespace {

// The duplicate of standard output that carries the data once it is reserved.
int gDataFd = -1;
std::string gDataName;

// The files RemoveUnfinishedFiles removes. A slot is free (0), being filled or
// emptied (1), or holds a path (2); only a held path is read by a signal handler.
struct UnfinishedSlot {
  std::atomic<int> state{0};
  char path[PATH_MAX] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);
UnfinishedSlot gUnfinished[16];

bool IsStandardOutputFile(const struct stat& st) {
  struct stat out {};
  return ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev && out.st_ino == st.st_ino;
}

// The mode a new file gets from the process's umask (0666 & ~umask).
mode_t NewFileMode() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) {
      return static_cast<mode_t>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

void TrackUnfinishedFile(const std::string& path) {
  if (path.empty() || path.size() >= PATH_MAX) return;
  for (UnfinishedSlot& slot : gUnfinished) {
    int expected = 0;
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
    if (slot.state.load() == 2) ::unlink(slot.path);
  }
}

bool ReserveOutputName(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  TrackUnfinishedFile(path);
  return true;
}

void ReleaseOutputName(const std::string& path) {
  if (UntrackUnfinishedFile(path)) ::unlink(path.c_str());
}

bool IsStreamOutput(const std::string& path) {
  if (path == kStandardOutputName || (gDataFd >= 0 && path == gDataName)) return true;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  if (S_ISDIR(st.st_mode)) return false;
  return !S_ISREG(st.st_mode) || IsStandardOutputFile(st);
}

bool IsStandardOutput(const std::string& path) {
  if (path == kStandardOutputName || (gDataFd >= 0 && path == gDataName)) return true;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && IsStandardOutputFile(st);
}

void ReserveStandardOutputForData(const std::string& name) {
  if (gDataFd >= 0) return;
  std::fflush(stdout);
  gDataFd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (gDataFd < 0) return;
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  gDataName = name;
}

std::string PartialNamePattern(const std::string& target) {
  constexpr size_t kNameMax = NAME_MAX;
  constexpr std::string_view kSuffix = ".partial-XXXXXX";
  const auto slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.size() > kNameMax - 1 - kSuffix.size()) name.resize(kNameMax - 1 - kSuffix.size());
  return folder + "." + name + std::string(kSuffix);
}

AtomicOutput::~AtomicOutput() { Discard(); }

bool AtomicOutput::Fail(int error) {
  error_ = target_ + ": " + std::strerror(error);
  Discard();
  return false;
}

bool AtomicOutput::Adopt(int fd) {
  file_ = FileHandle(::fdopen(fd, "wb"));
  if (file_) return true;
  const int error = errno;
  ::close(fd);
  return Fail(error);
}

bool AtomicOutput::Open(const std::string& target, bool reserved) {
  Discard();
  target_ = final_ = target;
  error_.clear();
  stream_ = existed_ = false;
  reserved_ = reserved;
  if (target == kStandardOutputName || (gDataFd >= 0 && target == gDataName)) {
    stream_ = existed_ = true;
    const int fd = ::fcntl(gDataFd >= 0 ? gDataFd : STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fd < 0) return Fail(errno);
    return Adopt(fd);
  }
  struct stat st {};
  existed_ = ::stat(target.c_str(), &st) == 0 && !reserved;
  if (existed_ && S_ISDIR(st.st_mode)) return Fail(EISDIR);
  if (existed_ && (!S_ISREG(st.st_mode) || IsStandardOutputFile(st))) {
    stream_ = true;
    file_ = FileHandle(target, "wb");
    return file_ ? true : Fail(errno);
  }
  // Through a link the file it points to is replaced, and the link stays.
  if (existed_) {
    if (char* real = ::realpath(target.c_str(), nullptr)) {
      final_ = real;
      std::free(real);
    }
  }
  std::string pattern = PartialNamePattern(final_);
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // created exclusively, mode 0600
  if (fd < 0) return Fail(errno);
  partial_ = name.data();
  TrackUnfinishedFile(partial_);
  // The new file gets the old one's permissions, or a new file's.
  ::fchmod(fd, existed_ ? (st.st_mode & 07777) : NewFileMode());
  return Adopt(fd);
}

bool AtomicOutput::Commit() {
  if (!file_) return false;
  if (std::fflush(file_.get()) != 0) return Fail(errno);
  // A pipe or a terminal cannot be synced; only a file's data must be on the disk.
  if (!stream_ && ::fsync(::fileno(file_.get())) != 0) return Fail(errno);
  if (!file_.Close()) return Fail(errno);
  if (stream_) return true;
  // From here the reserved name is the finished file's: a signal must not take it.
  if (reserved_) UntrackUnfinishedFile(target_);
  if (::rename(partial_.c_str(), final_.c_str()) != 0) {
    if (reserved_) TrackUnfinishedFile(target_);
    return Fail(errno);
  }
  UntrackUnfinishedFile(partial_);
  partial_.clear();
  reserved_ = false;
  // The new name itself is on the disk once its folder is.
  const int folder = ::open(FolderOf(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

void AtomicOutput::Discard() {
  file_.Close();
  if (!partial_.empty()) ::unlink(partial_.c_str());
  UntrackUnfinishedFile(partial_);
  partial_.clear();
  if (reserved_) ReleaseOutputName(target_);
  reserved_ = false;
}

}  // namespace cartivo
