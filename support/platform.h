// What differs from one operating system to the next, behind one small
// interface: files opened or created exclusively, a file replaced whole, data
// flushed to the disk, anonymous temporary files, the lock and the mapping of a
// simulated card image, the console and its stop signals, the per-user folders,
// the program's own path and the system's name.
//
// support/platform_posix.cpp implements it for Linux and macOS (open, rename,
// fsync, O_TMPFILE, flock, mmap, sigaction, XDG). A Windows file implements the
// same functions with the Win32 API: paths as wide characters (path::c_str() is
// wchar_t there), CreateFileW with CREATE_NEW, MoveFileExW with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH, FlushFileBuffers,
// FILE_FLAG_DELETE_ON_CLOSE, LockFileEx, CreateFileMapping, SetConsoleCtrlHandler,
// _setmode(_O_BINARY), %LOCALAPPDATA%, GetModuleFileNameW.
//
// No other file of the program includes a system header (unistd.h, windows.h,
// ...): the layer test holds that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cartivo::platform {

namespace fs = std::filesystem;

// The longest file name and path the program keeps in fixed buffers.
inline constexpr std::size_t kMaxNameLength = 255;
inline constexpr std::size_t kMaxPathLength = 4096;

// A failure of the system. `code` is an errno value on every system (callers
// test it against EEXIST, ENOENT ...; the Windows file maps its errors to them),
// `native` the system's own code (errno; GetLastError on Windows), `text` the
// system's own words for it.
struct SysError {
  int code = 0;
  int native = 0;
  std::string text;
  explicit operator bool() const { return code != 0; }
};
// The error the calling thread's last system call left.
SysError LastError();

// ---- Paths ----

// The program's text is UTF-8; a path is what the system names files with
// (bytes on POSIX, wide characters on Windows). These two convert between them
// whatever the system's code page, and never throw (bytes that are not UTF-8
// become U+FFFD on Windows).
fs::path PathFromUtf8(std::string_view text);
std::string Utf8Of(const fs::path& path);
// Opens a file through the C library, like fopen, with a UTF-8 name.
std::FILE* OpenStdio(const std::string& path, const char* mode);

// ---- Files ----

// An open file of the system (a descriptor; a HANDLE on Windows). Closed on every way out.
class File {
 public:
  using Native = std::intptr_t;
  static constexpr Native kNone = -1;
  File() = default;
  explicit File(Native native) : native_(native) {}
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  File(File&& other) noexcept : native_(other.Release()) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      native_ = other.Release();
    }
    return *this;
  }

  explicit operator bool() const { return native_ != kNone; }
  Native native() const { return native_; }
  // Gives up the file without closing it.
  Native Release() {
    const Native native = native_;
    native_ = kNone;
    return native;
  }
  // Closes the file now (each system's file closes it its own way).
  void Close();

 private:
  Native native_ = kNone;
};

// The rights a new file gets.
enum class NewFileRights {
  Private,       // the user's alone (0600)
  Default,       // as the user's settings give new files (0666 less the umask)
  ReadableByAll  // the user writes, everyone reads (0644)
};

// Creates `path`, failing when anything (a file, a folder, a link) has the name. Open for writing.
File CreateExclusive(const fs::path& path, NewFileRights rights, SysError* error = nullptr);
// Creates a new file named from `pattern`, whose last six characters "XXXXXX"
// are replaced by unguessable ones; `pattern` then holds the name. Private, open
// for reading and writing.
File CreateUnique(std::string& pattern, SysError* error = nullptr);
// Creates a new folder the user alone may enter, named like CreateUnique.
bool CreateUniqueFolder(std::string& pattern, SysError* error = nullptr);
// Makes the folder when missing (not its parents); `privateToUser`: only the user may enter it.
bool MakeFolder(const fs::path& path, bool privateToUser);
// True when `path` is a folder (not a link) of this user's that no one else may enter.
bool IsOwnPrivateFolder(const fs::path& path);
// True when this user can make files in the folder.
bool CanWriteIn(const fs::path& folder);

enum class Access { Read, ReadWrite };
// Opens an existing file without waiting on it (a FIFO nobody writes).
File OpenExisting(const fs::path& path, Access access, SysError* error = nullptr);
// Opens a log for appending, made when missing (rights: Default), without waiting
// on a FIFO; writes then wait as usual. Never becomes the controlling terminal.
File OpenForAppend(const fs::path& path, SysError* error = nullptr);

enum class FileKind { Regular, Folder, Terminal, Other };
FileKind KindOf(const File& file);
// The file's size now; -1 when it cannot be had.
std::int64_t SizeOf(const File& file);
// The size the system gives whatever `path` names (a folder's too; links followed); -1 when nothing is there.
std::int64_t SizeAt(const fs::path& path);
// True when `path` names this very file (not merely an equal copy).
bool SameFile(const File& file, const fs::path& path);
// Writes all bytes, waiting when the system takes fewer at once; a signal ends it.
SysError WriteAll(const File& file, std::span<const std::uint8_t> bytes);
// Gives the file these rights (POSIX permission bits; Windows keeps only read-only).
bool SetRights(const File& file, fs::perms rights);
// The rights NewFileRights::Default gives.
fs::perms DefaultNewFileRights();

// Hands the file to the C library (binary mode): the FILE* owns it from now on.
// Null on failure, the file then closed.
std::FILE* ToStdio(File file, const char* mode);
// Sends what the system holds of the file (written, not yet flushed) to the disk.
SysError FlushToDisk(std::FILE* file);
// Puts `from` in the place of `to` in one step, replacing it, and makes the new
// name last on the disk (the folder flushed too).
SysError ReplaceFile(const fs::path& from, const fs::path& to);
// Removes a file, never a folder (a link: the link); false when nothing was removed.
bool RemoveFile(const fs::path& path);
// The same, safe in a signal handler (no memory is taken).
void RemoveFileNow(const char* path);

// A new file in `folder` that has no name (or loses it at once) and vanishes with
// its last handle, also when the process is killed. Open for reading and writing.
File AnonymousTempFile(const fs::path& folder, SysError* error = nullptr);

// ---- The lock and the mapping of a simulated card image ----

enum class LockResult { Locked, InUse, Failed };
// An exclusive lock on the whole file, kept until the file is closed; never waits.
LockResult LockExclusive(const File& file, SysError* error = nullptr);

// Memory that is a file's bytes (shared with the file), or fresh memory.
class Mapping {
 public:
  Mapping() = default;
  ~Mapping() { Unmap(); }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;
  Mapping(Mapping&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(other.size_), ofFile_(other.ofFile_) {}
  Mapping& operator=(Mapping&& other) noexcept {
    if (this != &other) {
      Unmap();
      data_ = std::exchange(other.data_, nullptr);
      size_ = other.size_;
      ofFile_ = other.ofFile_;
    }
    return *this;
  }
  explicit operator bool() const { return data_ != nullptr; }
  std::uint8_t* data() const { return data_; }
  std::size_t size() const { return size_; }

  // The file's first `size` bytes; changes land in the file when `writable`.
  static Mapping OfFile(const File& file, std::size_t size, bool writable, SysError* error = nullptr);
  // `size` bytes of private memory, readable and writable.
  static Mapping Anonymous(std::size_t size, SysError* error = nullptr);

 private:
  // Gives the memory back (each system's file does it its own way); flushes a file's first.
  void Unmap();

  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  bool ofFile_ = false;
};

// ---- The console ----

enum class StdStream { Input, Output, Error };
bool IsTerminal(StdStream stream);
// Standard input and output carry bytes as they are (no line-end translation).
void UseBinaryStandardStreams();
// A console shows the program's UTF-8 text as such (nothing to do on POSIX).
void UseUtf8Console();
// The program's arguments in UTF-8: on Windows read again from the command line
// the system keeps in wide characters, whatever the code page; elsewhere argv.
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);
// True when `path` names the file, pipe or terminal standard output goes to.
bool IsStandardOutput(const fs::path& path);
// A new handle of standard output, not inherited by programs started later.
File DuplicateStandardOutput(SysError* error = nullptr);
File Duplicate(const File& file, SysError* error = nullptr);
// From now on standard output goes where standard error goes.
void SendStandardOutputToError();

// What asked the program to stop.
enum class StopSignal {
  Interrupt,   // Ctrl-C (SIGINT; CTRL_C_EVENT)
  Terminate,   // SIGTERM (CTRL_SHUTDOWN_EVENT)
  Hangup,      // the terminal closed (SIGHUP; CTRL_CLOSE_EVENT)
  BrokenPipe,  // the pipe written to was closed (SIGPIPE)
};
// Run in a signal handler: async-signal-safe work only (atomics, RemoveFileNow).
using StopHandler = void (*)(StopSignal);
using EndingHandler = void (*)();
// `onStop` gets every stop signal (the program goes on and ends on its own);
// `onEnding` runs before any other signal that ends the program does so.
// A file over the size limit is a write error, not the end.
void InstallStopHandlers(StopHandler onStop, EndingHandler onEnding);
// Sends this process the signal numbered `number` (a test's fault of the simulated adapter).
void SignalSelf(int number);

// ---- Places and names ----

// The folder for temporary files ($TMPDIR or /tmp; %TEMP% on Windows).
fs::path TempFolder();
// The user's home by the user database, for a session without $HOME; empty when none.
fs::path HomeOfUser();
// The places for the user's own data of `app`, best first ($XDG_DATA_HOME/app,
// then $HOME/.local/share/app, or `passwordHome`/.local/share/app without $HOME;
// ~/Library/Application Support/App on macOS, the first letter a capital;
// %LOCALAPPDATA%\app on Windows).
std::vector<fs::path> UserDataFolders(const std::string& app, const fs::path& passwordHome);
// The user's runtime folder ($XDG_RUNTIME_DIR); empty when there is none.
fs::path RuntimeFolder();
// This user's number as text, for names that must differ between users.
std::string UserTag();
// True when the program runs as the administrator (root), who may use the
// disk space kept back for it.
bool RunsAsAdministrator();
// The running program's own file; empty when it cannot be had.
fs::path ProgramPath();
// The system, its version and the machine: "Linux 6.1.0-18-amd64 x86_64"; "" when unknown.
std::string SystemName();
// The local time of `when`.
std::tm LocalTime(std::time_t when);
// How far local time is ahead of UTC at `when`, in seconds (summer time included).
std::int64_t LocalOffsetSeconds(std::time_t when);

}  // namespace cartivo::platform
