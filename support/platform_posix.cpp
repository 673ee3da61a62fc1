// The platform layer on Linux and macOS (support/platform.h).
#include "support/platform.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <utility>
#include <vector>

namespace cartivo::platform {

namespace {

// Must follow the failed call directly: LastError reads errno, which a later library call may
// overwrite. Callers pass null when they don't want the reason.
void Note(SysError* error) {
  if (error) *error = LastError();
}

int Fd(const File& file) { return static_cast<int>(file.native()); }

// These are the modes before the umask is taken off. Under umask 022 Default's 0666 ends as 0644;
// under 077 ReadableByAll's 0644 ends as 0600.
mode_t ModeOf(NewFileRights rights) {
  switch (rights) {
    case NewFileRights::Private:
      return 0600;
    case NewFileRights::ReadableByAll:
      return 0644;
    case NewFileRights::Default:
      break;
  }
  return 0666;
}

// A file the C library should not hand to programs started later.
int Cloexec(int fd) {
#ifndef O_CLOEXEC
  // A failed open, -1, passes through with errno untouched, so callers can wrap open directly and
  // still test its result.
  if (fd >= 0) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
#endif
  return fd;
}
#ifndef O_CLOEXEC
constexpr int kCloexec = 0;
#else
constexpr int kCloexec = O_CLOEXEC;
#endif

}  // namespace

SysError LastError() {
  // errno is copied first because strerror may change it. The same number fills both fields, as
  // nothing needs translating on POSIX.
  const int code = errno;
  return {code, code, std::strerror(code)};
}

fs::path PathFromUtf8(std::string_view text) { return fs::path(text); }

std::string Utf8Of(const fs::path& path) { return path.string(); }

std::FILE* OpenStdio(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }

// ---- Files ----

void File::Close() {
  // Release takes the descriptor out of the object before it is closed; a File holding kNone is
  // left alone.
  if (native_ != kNone) ::close(static_cast<int>(Release()));
}

File CreateExclusive(const fs::path& path, NewFileRights rights, SysError* error) {
  // O_EXCL makes a name that is already there, even a dangling link, fail with EEXIST instead of
  // being opened. The rights are set as the file is made, so it is at no moment open to more users
  // than asked.
  const int fd =
      Cloexec(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | kCloexec, ModeOf(rights)));
  if (fd < 0) Note(error);
  return File(fd);
}

File CreateUnique(std::string& pattern, SysError* error) {
  // mkostemp writes the chosen letters over the trailing XXXXXX in its buffer, so it works on a
  // NUL-terminated copy. The caller's pattern changes only on success and can be used again after
  // a failure.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
#ifdef __APPLE__
  const int fd = Cloexec(::mkstemp(name.data()));
#else
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // O_CREAT | O_EXCL, mode 0600
#endif
  if (fd < 0) {
    Note(error);
    return File();
  }
  pattern = name.data();
  return File(fd);
}

bool CreateUniqueFolder(std::string& pattern, SysError* error) {
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Works on a copy as CreateUnique does, so the pattern keeps its XXXXXX when no folder could be
  // made.
  if (::mkdtemp(name.data()) == nullptr) {  // mode 0700
    Note(error);
    return false;
  }
  pattern = name.data();
  return true;
}

bool MakeFolder(const fs::path& path, bool privateToUser) {
  // An existing folder counts as failure, with EEXIST left in errno, and missing parents are not
  // made. The umask narrows 0777, to 0755 under 022.
  return ::mkdir(path.c_str(), privateToUser ? 0700 : 0777) == 0;
}

bool IsOwnPrivateFolder(const fs::path& path) {
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails S_ISDIR. The mask 077 covers the
  // group's and others' bits: 0700 passes, while 0750 leaves 050 and fails.
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

// Making a file takes both the write and the search right on the folder. access(2) judges by the
// real user, not the effective one.
bool CanWriteIn(const fs::path& folder) { return ::access(folder.c_str(), W_OK | X_OK) == 0; }

File OpenExisting(const fs::path& path, Access access, SysError* error) {
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO. Regular files
  // behave the same with it.
  const int fd =
      Cloexec(::open(path.c_str(), (access == Access::Read ? O_RDONLY : O_RDWR) | O_NONBLOCK | kCloexec));
  if (fd < 0) Note(error);
  return File(fd);
}

File OpenForAppend(const fs::path& path, SysError* error) {
  // O_NONBLOCK makes a FIFO without a reader fail at once instead of hanging the open, and
  // O_NOCTTY keeps a terminal from becoming the controlling one. O_APPEND moves each write to the
  // current end.
  const int fd =
      Cloexec(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOCTTY | O_NONBLOCK | kCloexec, 0666));
  if (fd < 0) {
    Note(error);
    return File();
  }
  // Only the open was meant not to wait. With the flag left on, a write to a full pipe would fail
  // with EAGAIN, which WriteAll returns as an error.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return File(fd);
}

FileKind KindOf(const File& file) {
  struct stat st {};
  if (::fstat(Fd(file), &st) != 0) return FileKind::Other;
  if (S_ISREG(st.st_mode)) return FileKind::Regular;
  if (S_ISDIR(st.st_mode)) return FileKind::Folder;
  // Devices, pipes and sockets arrive here; isatty picks the terminals out, so /dev/null is Other.
  return ::isatty(Fd(file)) == 1 ? FileKind::Terminal : FileKind::Other;
}

std::int64_t SizeOf(const File& file) {
  struct stat st {};
  // -1 marks failure, since 0 is a real size.
  return ::fstat(Fd(file), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

std::int64_t SizeAt(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

bool SameFile(const File& file, const fs::path& path) {
  struct stat mine {};
  struct stat other {};
  // Inode numbers repeat across devices, so both numbers must match. Hard links and symbolic links
  // to the file compare equal however the path is spelled.
  return file && ::fstat(Fd(file), &mine) == 0 && ::stat(path.c_str(), &other) == 0 &&
         mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

SysError WriteAll(const File& file, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write may take less than it was given: of 10000 bytes with 4096 taken, the next round offers
    // the remaining 5904.
    const ssize_t n = ::write(Fd(file), data, left);
    if (n < 0) return LastError();
    // A zero return sets no errno, so the error is made here; going on could loop for ever.
    if (n == 0) return {ENOSPC, 0, "nothing was written"};
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

bool SetRights(const File& file, fs::perms rights) {
  return ::fchmod(Fd(file), static_cast<mode_t>(rights & fs::perms::mask)) == 0;
}

fs::perms DefaultNewFileRights() {
#ifndef __APPLE__
  // Read without changing it: umask(2) would change it for every thread a moment.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Umask:")) {
      // The line reads like "Umask:", a tab and 0022. strtoul starts after the six characters,
      // skips the tab and reads octal: 0666 & ~022 gives 0644.
      return static_cast<fs::perms>(0666 & ~std::strtoul(line.c_str() + 6, nullptr, 8));
    }
  }
#endif
  // umask(2) can only be read by setting it, so the old mask is put back at once.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return static_cast<fs::perms>(0666 & ~mask);
}

std::FILE* ToStdio(File file, const char* mode) {
  std::FILE* stream = ::fdopen(Fd(file), mode);
  // The stream owns the descriptor only if fdopen succeeded; otherwise `file` keeps it.
  if (stream) file.Release();
  return stream;
}

SysError FlushToDisk(std::FILE* file) {
  // fflush must come first: fsync writes out what the kernel holds and knows nothing of bytes
  // still in the stream's buffer.
  if (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0) return LastError();
  return {};
}

SysError ReplaceFile(const fs::path& from, const fs::path& to) {
  // Others see either the old file or the new one under `to`, never a half. Both paths must be on
  // one file system, or this fails with EXDEV.
  if (::rename(from.c_str(), to.c_str()) != 0) return LastError();
  // The new name itself is on the disk once its folder is.
  const fs::path parent = to.has_parent_path() ? to.parent_path() : fs::path(".");
  // A failure from here on is not reported, because the rename has already happened.
  const int folder = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | kCloexec);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

bool RemoveFile(const fs::path& path) { return ::unlink(path.c_str()) == 0; }

// Only unlink(2) on a plain C string, with no allocation, so a signal handler may call it.
void RemoveFileNow(const char* path) { ::unlink(path); }

File AnonymousTempFile(const fs::path& folder, SysError* error) {
#ifdef O_TMPFILE
  if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0) return File(fd);
#endif
  // A file system without unnamed files: a private, unguessable name, dropped at once.
  std::string name = (folder / "XXXXXX").string();
  // CreateUnique puts the real name into `name`, which the unlink needs. The open descriptor keeps
  // the data usable until it is closed.
  File file = CreateUnique(name, error);
  if (file) ::unlink(name.c_str());
  return file;
}

// ---- The lock and the mapping ----

LockResult LockExclusive(const File& file, SysError* error) {
  // The lock belongs to the open file, so descriptors from Duplicate share it, and it goes with
  // the last of them. It is advisory: it does not stop others from reading or writing.
  if (::flock(Fd(file), LOCK_EX | LOCK_NB) == 0) return LockResult::Locked;
  Note(error);
  return errno == EWOULDBLOCK ? LockResult::InUse : LockResult::Failed;
}

void Mapping::Unmap() {
  if (!data_) return;
  // Starts the write-back without waiting for it. Anonymous memory has no file to write to.
  if (ofFile_) ::msync(data_, size_, MS_ASYNC);
  ::munmap(data_, size_);
  data_ = nullptr;
}

Mapping Mapping::OfFile(const File& file, std::size_t size, bool writable, SysError* error) {
  Mapping m;
  // MAP_SHARED carries stores into the file, so a writable mapping needs a file opened for both
  // reading and writing. A size of 0 is refused, and touching whole pages past the file's end
  // raises SIGBUS.
  void* data = ::mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, Fd(file), 0);
  // MAP_FAILED is not null, so a null test would take a failure for a mapping.
  if (data == MAP_FAILED) {
    Note(error);
    return m;
  }
  m.data_ = static_cast<std::uint8_t*>(data);
  m.size_ = size;
  m.ofFile_ = true;
  return m;
}

Mapping Mapping::Anonymous(std::size_t size, SysError* error) {
  Mapping m;
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) {
    Note(error);
    return m;
  }
  m.data_ = static_cast<std::uint8_t*>(data);
  m.size_ = size;
  return m;
}

// ---- The console ----

namespace {
int FdOf(StdStream stream) {
  switch (stream) {
    case StdStream::Input:
      return STDIN_FILENO;
    case StdStream::Output:
      return STDOUT_FILENO;
    case StdStream::Error:
      break;
  }
  return STDERR_FILENO;
}

File DuplicateFd(int fd, SysError* error) {
  // The copy gets number 3 or higher, so it cannot take the place of a closed standard stream.
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (copy < 0) Note(error);
  return File(copy);
}

StopHandler gOnStop = nullptr;
// Both callbacks run inside signal handlers, at any point of the program, so they may use only
// async-signal-safe calls.
EndingHandler gOnEnding = nullptr;

void OnStopSignal(int signal) {
  if (!gOnStop) return;
  switch (signal) {
    case SIGTERM:
      gOnStop(StopSignal::Terminate);
      break;
    case SIGHUP:
      gOnStop(StopSignal::Hangup);
      break;
    case SIGPIPE:
      gOnStop(StopSignal::BrokenPipe);
      break;
    default:
      gOnStop(StopSignal::Interrupt);
      break;
  }
}

// The handler is reset as it runs (SA_RESETHAND): raised again, the signal does
// what it does by default.
void OnEndingSignal(int signal) {
  if (gOnEnding) gOnEnding();
  ::raise(signal);
}
}  // namespace

bool IsTerminal(StdStream stream) { return ::isatty(FdOf(stream)) == 1; }

void UseBinaryStandardStreams() {}  // POSIX streams carry bytes as they are

void UseUtf8Console() {}  // a terminal takes the bytes as they come

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
  return std::vector<std::string>(argv, argv + argc);
}

bool IsStandardOutput(const fs::path& path) {
  struct stat st {};
  struct stat out {};
  return ::stat(path.c_str(), &st) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == st.st_dev &&
         out.st_ino == st.st_ino;
}

File DuplicateStandardOutput(SysError* error) { return DuplicateFd(STDOUT_FILENO, error); }

File Duplicate(const File& file, SysError* error) { return DuplicateFd(Fd(file), error); }

// The former output lives on only in a copy made before this, as by DuplicateStandardOutput.
void SendStandardOutputToError() { ::dup2(STDERR_FILENO, STDOUT_FILENO); }

void InstallStopHandlers(StopHandler onStop, EndingHandler onEnding) {
  // The callbacks are set before the handlers, so a signal that comes at once finds them.
  gOnStop = onStop;
  gOnEnding = onEnding;
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  // Without SA_RESTART a blocked system call returns with EINTR when a stop arrives.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaction(signal, &action, nullptr);
  ::signal(SIGXFSZ, SIG_IGN);
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  // SA_NODEFER leaves the signal unblocked inside its handler, so the second raise takes effect
  // there and the process ends by that signal.
  ending.sa_flags = SA_RESETHAND | SA_NODEFER;
  sigemptyset(&ending.sa_mask);
  for (const int signal : {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGIO
#ifdef SIGPWR
                           ,
                           SIGPWR
#endif
#ifdef SIGSTKFLT
                           ,
                           SIGSTKFLT
#endif
       }) {
    ::sigaction(signal, &ending, nullptr);
  }
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) ::sigaction(signal, &ending, nullptr);
#endif
}

void SignalSelf(int number) { ::kill(::getpid(), number); }

// ---- Places and names ----

fs::path TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  return (dir && *dir) ? fs::path(dir) : fs::path("/tmp");
}

fs::path HomeOfUser() {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  // A return of 0 with `found` null means the user has no entry, so both are tested. The strings
  // lie in `buffer`; the returned path copies them.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      *found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

std::vector<fs::path> UserDataFolders(const std::string& app, const fs::path& passwordHome) {
  std::vector<fs::path> folders;
  // This folder comes before the one under the home. With XDG_DATA_HOME=/data, HOME=/home/u and
  // app "cartivo", Linux gives /data/cartivo, then /home/u/.local/share/cartivo.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) folders.push_back(fs::path(data) / app);
  const char* home = std::getenv("HOME");
  const fs::path base = (home && *home) ? fs::path(home) : passwordHome;
  if (!base.empty()) {
#ifdef __APPLE__
    // A Mac program's folder there bears its name as the user reads it: Cartivo.
    std::string named = app;
    // toupper is undefined for negative values, which a plain char may hold.
    if (!named.empty()) named[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(named[0])));
    folders.push_back(base / "Library/Application Support" / named);
#else
    folders.push_back(base / ".local/share" / app);
#endif
  }
  return folders;
}

fs::path RuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  return (runtime && *runtime) ? fs::path(runtime) : fs::path();
}

std::string UserTag() { return std::to_string(::getuid()); }

// The effective user counts here, while UserTag names the real one.
bool RunsAsAdministrator() { return ::geteuid() == 0; }

fs::path ProgramPath() {
#ifdef __APPLE__
  // With size 0 the first call only reports the length needed.
  std::uint32_t size = 0;
  ::_NSGetExecutablePath(nullptr, &size);
  std::vector<char> path(size + 1);
  if (::_NSGetExecutablePath(path.data(), &size) != 0) return {};
  return path.data();
#else
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  // readlink adds no terminator, so the length comes from its result.
  return n > 0 ? fs::path(std::string(path, static_cast<std::size_t>(n))) : fs::path();
#endif
}

std::string SystemName() {
  struct utsname system {};
  if (::uname(&system) != 0) return "";
  return std::string(system.sysname) + " " + system.release + " " + system.machine;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  return local;
}

// Seconds east of UTC with summer time as in force at `when`: 7200 where local time is two hours
// ahead.
std::int64_t LocalOffsetSeconds(std::time_t when) { return LocalTime(when).tm_gmtoff; }

}  // namespace cartivo::platform
