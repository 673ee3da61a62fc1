// The platform layer on Windows (support/platform.h): the Win32 API with
// wide-character paths. Text crosses the layer as UTF-8 whatever the code page.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "support/platform.h"

// clang-format off
#include <windows.h>
#include <bcrypt.h>
#include <sddl.h>
#include <shellapi.h>
#include <fcntl.h>
#include <io.h>
// clang-format on
// <windows.h> names ReplaceFileW so; the layer's own function has that name.
#undef ReplaceFile

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace cartivo::platform {

namespace {

// H and N change only the type, not the owner: a handle got through H still belongs to the File
// and must not be closed by its user.
HANDLE H(const File& file) { return reinterpret_cast<HANDLE>(file.native()); }
File::Native N(HANDLE handle) { return reinterpret_cast<File::Native>(handle); }

// Win32 errors as the errno values the callers compare against.
int ErrnoOf(DWORD error) {
  // Several Win32 codes share one errno value. ErrorOf keeps the original number beside it, so the
  // exact cause is not lost.
  switch (error) {
    case ERROR_SUCCESS:
      return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_NO_MORE_FILES:
      return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_CURRENT_DIRECTORY:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_PRIVILEGE_NOT_HELD:
      return EACCES;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_BUSY:
    case ERROR_USER_MAPPED_FILE:
      return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_COMMITMENT_LIMIT:
      return ENOMEM;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK:
      return EINVAL;
    case ERROR_NOT_SUPPORTED:
    case ERROR_CALL_NOT_IMPLEMENTED:
      return ENOSYS;
    default:
      // An unlisted code still gives a nonzero value, so a failure cannot read as success.
      return EIO;
  }
}

std::string Utf8OfWide(std::wstring_view text) {
  // The conversion call fails for a length of 0, so empty text is answered here.
  if (text.empty()) return {};
  // The first call has no buffer and only measures; the second fills. The length is passed, so no
  // terminator is counted: a single é is one wide unit and gives size 2.
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                          nullptr);
  }
  return out;
}

std::string MessageOf(DWORD error) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the pointer,
  // hence the cast and the LocalFree below. IGNORE_INSERTS leaves marks such as %1 as they are,
  // since no arguments are given for them.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring_view text(buffer ? buffer : L"", n);
  // System messages end in a full stop and a line break: "Access is denied." with CR and LF
  // becomes "Access is denied", which fits inside a longer message.
  while (!text.empty() &&
         (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.remove_suffix(1);
  }
  std::string message = Utf8OfWide(text);
  // Freed only after the conversion, as `text` points into this buffer.
  if (buffer) ::LocalFree(buffer);
  // A code the system has no text for still gives a message, such as "system error 1234".
  return message.empty() ? "system error " + std::to_string(error) : message;
}

SysError ErrorOf(DWORD error) { return {ErrnoOf(error), static_cast<int>(error), MessageOf(error)}; }

void Note(SysError* error) {
  // Must follow the failed call directly, as later system calls may replace the thread's last
  // error.
  if (error) *error = LastError();
}

// Unguessable characters for a new name, from the system's random source.
bool FillRandomName(char* out, std::size_t count) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<unsigned char> bytes(count);
  if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(count),
                                        BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    return false;
  }
  // 62 letters: the 248 values below 4 * 62 map evenly; the rest are drawn again.
  for (std::size_t i = 0; i < count; ++i) {
    unsigned char b = bytes[i];
    // Taking all 256 values modulo 62 would give the first 8 letters one chance more than the
    // others. So 248 to 255 are drawn again, while 247 % 62 = 61 picks the last letter, 9.
    while (b >= 248) {
      if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, &b, 1, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) return false;
    }
    out[i] = kLetters[b % 62];
  }
  return true;
}

// Six letters out of 62 give about 56.8 billion names, so a clash is rare; the limit keeps the
// loop finite.
constexpr int kNameTries = 100;

// `pattern` with its trailing "XXXXXX" made random; false when it has none or no randomness came.
bool Randomize(std::string& pattern) {
  constexpr std::string_view kTemplate = "XXXXXX";
  // The length is tested first, since the subtraction for substr would wrap around on a shorter
  // pattern.
  if (pattern.size() < kTemplate.size() ||
      std::string_view(pattern).substr(pattern.size() - kTemplate.size()) != kTemplate) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // Overwrites the six characters in place: in "ab-XXXXXX" the letters go in from index 3 and the
  // length stays 9.
  return FillRandomName(pattern.data() + pattern.size() - kTemplate.size(), kTemplate.size());
}

// What a name is made by over and over until one is free.
template <typename Make>
bool WithUniqueName(std::string& pattern, Make make) {
  // Each attempt starts from the untouched pattern; a name already made random has lost its
  // XXXXXX, and Randomize would refuse it.
  const std::string original = pattern;
  for (int attempt = 0; attempt < kNameTries; ++attempt) {
    std::string name = original;
    if (!Randomize(name)) return false;
    // `make` must return false with the thread's last error still set by its failed call, because
    // the error read below decides whether another name is tried.
    if (make(PathFromUtf8(name))) {
      pattern = name;
      return true;
    }
    const DWORD error = ::GetLastError();
    // Only a taken name is worth another try. A missing folder or a denied right would fail the
    // same way each time.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return false;
  }
  return false;
}

// Without these flags, another open that asks for the left-out kind of access fails with a sharing
// violation while the handle is open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file's identity: volume and index.
bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return handle != INVALID_HANDLE_VALUE && ::GetFileInformationByHandle(handle, &info) != 0;
}

bool SameIdentity(HANDLE handle, const fs::path& path) {
  BY_HANDLE_FILE_INFORMATION mine{};
  if (!IdentityOf(handle, mine)) return false;
  // No rights asked: only the identity is read. Links are followed, folders may be opened.
  const HANDLE other =
      ::CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION theirs{};
  // A file index is unique only within its volume, so the serial number must match too. The path's
  // handle stays open until the comparison is done.
  const bool same = IdentityOf(other, theirs) && mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
                    mine.nFileIndexHigh == theirs.nFileIndexHigh &&
                    mine.nFileIndexLow == theirs.nFileIndexLow;
  ::CloseHandle(other);
  return same;
}

// The process token's information of `kind`; empty when it cannot be had.
std::vector<unsigned char> TokenInformation(TOKEN_INFORMATION_CLASS kind) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
  DWORD size = 0;
  ::GetTokenInformation(token, kind, nullptr, 0, &size);
  // The call above has no buffer, so it fails but leaves the needed size. The structure at the
  // front of the data may hold pointers into the rest of it, as TOKEN_USER does to its SID, so
  // callers must keep the vector while they use them.
  std::vector<unsigned char> data(size);
  if (size == 0 || !::GetTokenInformation(token, kind, data.data(), size, &size)) data.clear();
  ::CloseHandle(token);
  return data;
}

std::wstring EnvironmentValue(const wchar_t* name) {
  // This count includes the terminator, while the one below, on success, does not: a value "abc"
  // gives 4 here and n = 3.
  const DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD n = ::GetEnvironmentVariableW(name, value.data(), size);
  // Cuts off the terminator. Had the value grown between the two calls, n would be at least `size`
  // and the result empty, just as for an unset variable.
  value.resize(n < size ? n : 0);
  return value;
}

}  // namespace

SysError LastError() {
  const DWORD error = ::GetLastError();
  if (error != ERROR_SUCCESS) return ErrorOf(error);
  // The C library's own calls (_fdopen, _open_osfhandle) leave errno instead.
  const int code = errno != 0 ? errno : EIO;
  return {code, code, std::strerror(code)};
}

fs::path PathFromUtf8(std::string_view text) {
  if (text.empty()) return {};
  // Measured first and then converted, as in Utf8OfWide. Without the strict flag, malformed bytes
  // turn into replacement characters instead of making the call fail.
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0)
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return fs::path(std::move(wide));
}

// native() is the wide text itself; path.string() would go through the code page and could lose
// characters.
std::string Utf8Of(const fs::path& path) { return Utf8OfWide(path.native()); }

std::FILE* OpenStdio(const std::string& path, const char* mode) {
  const fs::path name = PathFromUtf8(path);
  // 'e' (not handed to programs started later) is 'N' to this C library.
  std::wstring wideMode;
  // Mode strings are ASCII, so a cast widens each character: "rbe" becomes "rbN".
  for (const char* c = mode; *c; ++c) wideMode += *c == 'e' ? L'N' : static_cast<wchar_t>(*c);
  return ::_wfopen(name.c_str(), wideMode.c_str());
}

// ---- Files ----

void File::Close() {
  if (native_ != kNone) ::CloseHandle(reinterpret_cast<HANDLE>(Release()));
}

// Handles are never inherited (no security attributes). Others may read, write,
// rename and delete the file meanwhile, as on POSIX; the lock is LockExclusive's.
File CreateExclusive(const fs::path& path, NewFileRights, SysError* error) {
  // CREATE_NEW fails when the name is taken, which ErrnoOf turns into EEXIST. OPEN_REPARSE_POINT
  // keeps a link at that name from being followed. The rights argument is unused here: the new
  // file inherits its access list from the folder.
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Note(error);
  return File(N(handle));
}

File CreateUnique(std::string& pattern, SysError* error) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  // WithUniqueName learns only whether a try succeeded, so the lambda leaves the open handle in
  // the outer variable.
  const bool made = WithUniqueName(pattern, [&](const fs::path& name) {
    handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  });
  if (!made) Note(error);
  return File(made ? N(handle) : File::kNone);
}

bool CreateUniqueFolder(std::string& pattern, SysError* error) {
  // A taken folder name gives ERROR_ALREADY_EXISTS, one of the two codes on which WithUniqueName
  // tries again.
  const bool made = WithUniqueName(
      pattern, [](const fs::path& name) { return ::CreateDirectoryW(name.c_str(), nullptr) != 0; });
  if (!made) Note(error);
  return made;
}

// A new folder inherits its parent's rights: under the user's profile (%LOCALAPPDATA%,
// %TEMP%) the user's alone.
bool MakeFolder(const fs::path& path, bool) { return ::CreateDirectoryW(path.c_str(), nullptr) != 0; }

bool IsOwnPrivateFolder(const fs::path& path) {
  // These are the attributes of the link itself, not of its target, so a junction or a link to a
  // folder is turned away here.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  // Owned by this user (or by whom this user's new files belong to, the
  // administrators when elevated).
  DWORD size = 0;
  ::GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, nullptr, 0, &size);
  std::vector<unsigned char> descriptor(size);
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  // `owner` points into `descriptor`, which therefore has to live until the comparisons below.
  if (size == 0 ||
      !::GetFileSecurityW(path.c_str(), OWNER_SECURITY_INFORMATION, descriptor.data(), size, &size) ||
      !::GetSecurityDescriptorOwner(descriptor.data(), &owner, &defaulted) || owner == nullptr) {
    return false;
  }
  const std::vector<unsigned char> user = TokenInformation(TokenUser);
  const std::vector<unsigned char> newOwner = TokenInformation(TokenOwner);
  // Either SID is enough, since in an elevated process the two can differ. Each pointer leads into
  // its own vector, and an empty vector is skipped before it is read.
  return (!user.empty() && ::EqualSid(owner, reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid)) ||
         (!newOwner.empty() &&
          ::EqualSid(owner, reinterpret_cast<const TOKEN_OWNER*>(newOwner.data())->Owner));
}

bool CanWriteIn(const fs::path& folder) {
  // Access rights on Windows are lists, not bits: a file made and gone at once tells.
  std::string probe = Utf8Of(folder / ".cartivo-probe-XXXXXX");
  HANDLE handle = INVALID_HANDLE_VALUE;
  const bool made = WithUniqueName(probe, [&](const fs::path& name) {
    // DELETE_ON_CLOSE makes closing the handle below remove the probe, and CREATE_NEW ensures that
    // no existing file is touched. Any failure, even one unrelated to rights, answers false.
    handle = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  });
  if (made) ::CloseHandle(handle);
  return made;
}

File OpenExisting(const fs::path& path, Access access, SysError* error) {
  const DWORD rights = access == Access::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  // OPEN_EXISTING makes no file. Without BACKUP_SEMANTICS a folder cannot be opened this way: it
  // fails as access denied, which becomes EACCES.
  const HANDLE handle =
      ::CreateFileW(path.c_str(), rights, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) Note(error);
  return File(N(handle));
}

File OpenForAppend(const fs::path& path, SysError* error) {
  // Append rights alone: every write lands at the end, also with other writers.
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE | FILE_READ_ATTRIBUTES,
                                      kShareAll, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // OPEN_ALWAYS sets ERROR_ALREADY_EXISTS even when it succeeds in opening an existing file, so
  // the handle is what tells success, not the last error.
  if (handle == INVALID_HANDLE_VALUE) Note(error);
  return File(N(handle));
}

FileKind KindOf(const File& file) {
  switch (::GetFileType(H(file))) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION info{};
      if (!IdentityOf(H(file), info)) return FileKind::Other;
      return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FileKind::Folder : FileKind::Regular;
    }
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      // Devices such as NUL are of the character type too; GetConsoleMode succeeds only for a
      // console. Pipes fall to the default case.
      return ::GetConsoleMode(H(file), &mode) ? FileKind::Terminal : FileKind::Other;
    }
    default:
      return FileKind::Other;
  }
}

std::int64_t SizeOf(const File& file) {
  LARGE_INTEGER size{};
  return ::GetFileSizeEx(H(file), &size) ? static_cast<std::int64_t>(size.QuadPart) : -1;
}

std::int64_t SizeAt(const fs::path& path) {
  // Asks only to read the attributes, so the size can be had without the right to read the data.
  // BACKUP_SEMANTICS lets folders be opened as well, and links are followed.
  const HANDLE handle = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool known = IdentityOf(handle, info);
  ::CloseHandle(handle);
  if (!known) return -1;
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // High 1 and low 0 give 4294967296.
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                   info.nFileSizeLow);
}

bool SameFile(const File& file, const fs::path& path) { return file && SameIdentity(H(file), path); }

SysError WriteAll(const File& file, std::span<const std::uint8_t> bytes) {
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // WriteFile takes a 32-bit count, so a round offers at most 1 GiB: 2.5 GiB go out as 1, 1 and
    // 0.5 if each write is complete.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(H(file), data, chunk, &written, nullptr)) return LastError();
    // A success that wrote nothing would repeat without end, so it is reported as a full disk.
    if (written == 0) return {ENOSPC, 0, "nothing was written"};
    data += written;
    left -= written;
  }
  return {};
}

bool SetRights(const File& file, fs::perms rights) {
  // Read first and then written back, so that the times and the other attributes stay as they are.
  FILE_BASIC_INFO info{};
  if (!::GetFileInformationByHandleEx(H(file), FileBasicInfo, &info, sizeof info)) return false;
  // Only the owner's write bit has an effect: 0444 sets the read-only attribute, 0644 clears it,
  // and the remaining bits are ignored.
  if ((rights & fs::perms::owner_write) == fs::perms::none) {
    info.FileAttributes |= FILE_ATTRIBUTE_READONLY;
  } else {
    info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
  }
  // Zero attributes mean "leave unchanged" to the call below, so clearing the last one would do
  // nothing. NORMAL stands for having none.
  if (info.FileAttributes == 0) info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(H(file), FileBasicInfo, &info, sizeof info) != 0;
}

fs::perms DefaultNewFileRights() {
  // Together these are 0666; no umask is taken off here.
  return fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::group_write |
         fs::perms::others_read | fs::perms::others_write;
}

std::FILE* ToStdio(File file, const char* mode) {
  const std::string_view how(mode);
  int flags = _O_BINARY;
  // The plus sign is looked for first, because "r+" also starts with r and would otherwise become
  // read-only.
  if (how.find('+') != std::string_view::npos) {
    flags |= _O_RDWR;
  } else if (how.starts_with('r')) {
    flags |= _O_RDONLY;
  } else {
    flags |= _O_WRONLY;
  }
  if (how.starts_with('a')) flags |= _O_APPEND;
  const int fd = ::_open_osfhandle(file.native(), flags);
  if (fd < 0) return nullptr;  // `file` closes the handle
  file.Release();              // the descriptor owns it now
  std::string binary(how);
  // Without b the C library could turn each LF into CR LF on writing.
  if (binary.find('b') == std::string::npos) binary += 'b';
  std::FILE* stream = ::_fdopen(fd, binary.c_str());
  if (!stream) {
    // _close may change errno, which still has to tell the caller why _fdopen failed. It closes
    // the handle too, as the descriptor owns it by now.
    const int saved = errno;
    ::_close(fd);
    errno = saved;
  }
  return stream;
}

SysError FlushToDisk(std::FILE* file) {
  if (std::fflush(file) != 0) return {errno ? errno : EIO, errno, std::strerror(errno ? errno : EIO)};
  // The handle is borrowed from the stream and must not be closed here. It is flushed second
  // because FlushFileBuffers knows nothing of bytes still in the C library's buffer.
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
  if (handle == INVALID_HANDLE_VALUE || !::FlushFileBuffers(handle)) return LastError();
  return {};
}

SysError ReplaceFile(const fs::path& from, const fs::path& to) {
  // WRITE_THROUGH returns only once the move is on the disk, so no step for the folder follows.
  // Copying is not allowed, so a target on another volume fails with EXDEV.
  if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return LastError();
  }
  return {};
}

bool RemoveFile(const fs::path& path) {
  // DeleteFileW refuses folders; a link is removed, not what it points to.
  return ::DeleteFileW(path.c_str()) != 0;
}

void RemoveFileNow(const char* path) {
  // No heap: this runs while the program is being stopped.
  wchar_t wide[kMaxPathLength];
  // The length -1 converts up to and including the terminator. A path that does not fit gives 0,
  // and then nothing is deleted.
  if (::MultiByteToWideChar(CP_UTF8, 0, path, -1, wide, static_cast<int>(kMaxPathLength)) > 0) {
    ::DeleteFileW(wide);
  }
}

File AnonymousTempFile(const fs::path& folder, SysError* error) {
  // Gone with its last handle, also when the process is killed; no one else may open it.
  std::string name = Utf8Of(folder / "XXXXXX");
  HANDLE handle = INVALID_HANDLE_VALUE;
  const bool made = WithUniqueName(name, [&](const fs::path& path) {
    // The name exists while the file is open and goes with its last handle. FILE_SHARE_DELETE
    // alone is granted, so an attempt to open it for reading or writing fails with a sharing
    // violation.
    handle = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    return handle != INVALID_HANDLE_VALUE;
  });
  if (!made) Note(error);
  return File(made ? N(handle) : File::kNone);
}

// ---- The lock and the mapping ----

// Locks on Windows bar reads and writes of the bytes they cover, so the lock
// covers one byte far beyond any image's end: the image stays readable by others.
LockResult LockExclusive(const File& file, SysError* error) {
  OVERLAPPED at{};
  // With the high half below, the offset is 0x7FFFFFFFFFFFFFFE, one short of the largest signed
  // 64-bit value. A lock may lie past the end of the file. Programs exclude each other only if
  // they lock this same byte, so it must not change.
  at.Offset = 0xFFFFFFFEu;
  at.OffsetHigh = 0x7FFFFFFFu;
  if (::LockFileEx(H(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) {
    return LockResult::Locked;
  }
  // Saved at once, since ErrorOf makes system calls of its own that may replace the last error.
  const DWORD why = ::GetLastError();
  if (error) *error = ErrorOf(why);
  return why == ERROR_LOCK_VIOLATION || why == ERROR_IO_PENDING ? LockResult::InUse : LockResult::Failed;
}

void Mapping::Unmap() {
  if (!data_) return;
  // A view and VirtualAlloc memory must each be released by their own call, and `ofFile_` tells
  // which. The size 0 means the whole view for the flush and is required by MEM_RELEASE.
  if (ofFile_) {
    ::FlushViewOfFile(data_, 0);
    ::UnmapViewOfFile(data_);
  } else {
    ::VirtualFree(data_, 0, MEM_RELEASE);
  }
  // Makes a second Unmap a no-op through the test at the top.
  data_ = nullptr;
}

Mapping Mapping::OfFile(const File& file, std::size_t size, bool writable, SysError* error) {
  Mapping m;
  // Widened so that the shift by 32 is defined where size_t has 32 bits. 5 GiB splits into high 1
  // and low 1073741824.
  const auto wide = static_cast<std::uint64_t>(size);
  const HANDLE section =
      ::CreateFileMappingW(H(file), nullptr, writable ? PAGE_READWRITE : PAGE_READONLY,
                           static_cast<DWORD>(wide >> 32), static_cast<DWORD>(wide), nullptr);
  // Failure is null here, not INVALID_HANDLE_VALUE as with CreateFileW.
  if (!section) {
    Note(error);
    return m;
  }
  void* data = ::MapViewOfFile(section, writable ? FILE_MAP_WRITE : FILE_MAP_READ, 0, 0, size);
  // Noted before the section is closed, as CloseHandle may replace the last error.
  if (!data) Note(error);
  ::CloseHandle(section);  // the view keeps the section
  if (!data) return m;
  m.data_ = static_cast<std::uint8_t*>(data);
  m.size_ = size;
  m.ofFile_ = true;
  return m;
}

Mapping Mapping::Anonymous(std::size_t size, SysError* error) {
  Mapping m;
  // The pages come zero-filled. `ofFile_` is not set, so Unmap frees them with VirtualFree.
  void* data = ::VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (!data) {
    Note(error);
    return m;
  }
  m.data_ = static_cast<std::uint8_t*>(data);
  m.size_ = size;
  return m;
}

// ---- The console ----

namespace {

HANDLE StdHandle(StdStream stream) {
  switch (stream) {
    case StdStream::Input:
      return ::GetStdHandle(STD_INPUT_HANDLE);
    case StdStream::Output:
      return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case StdStream::Error:
      break;
  }
  return ::GetStdHandle(STD_ERROR_HANDLE);
}

File DuplicateHandleOf(HANDLE handle, SysError* error) {
  HANDLE copy = nullptr;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE ||
      !::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
    // No system call was made for a missing handle, so the error is set by hand; ErrnoOf turns it
    // into EBADF.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) ::SetLastError(ERROR_INVALID_HANDLE);
    Note(error);
    return File();
  }
  // The copy belongs to the returned File, while the handle passed in stays with its owner. The
  // FALSE above keeps the copy from being inherited by programs started later.
  return File(N(copy));
}

StopHandler gOnStop = nullptr;
// The system hands the handler nothing but the event, so the callbacks are kept in globals. They
// run on a second thread while the program goes on.
EndingHandler gOnEnding = nullptr;

// How long a closed console waits for the run to end on its own; the system
// ends the process itself some seconds after the event.
constexpr DWORD kCloseGraceMs = 3000;

// Runs on a thread of its own that the system starts for the event.
BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      if (gOnStop) gOnStop(StopSignal::Interrupt);
      // TRUE ends the handling here; otherwise the system's default handler would end the process
      // before the run could stop.
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Closing the console counts as a hangup; logging off and shutting down count as a request
      // to terminate.
      if (gOnStop) gOnStop(event == CTRL_CLOSE_EVENT ? StopSignal::Hangup : StopSignal::Terminate);
      // The process ends once this returns: the run gets a moment to stop, and
      // what it leaves unfinished is removed.
      ::Sleep(kCloseGraceMs);
      if (gOnEnding) gOnEnding();
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool IsTerminal(StdStream stream) {
  DWORD mode = 0;
  // The call fails for files, pipes and missing handles; the mode it reads is not used.
  return ::GetConsoleMode(StdHandle(stream), &mode) != 0;
}

void UseBinaryStandardStreams() {
  ::_setmode(::_fileno(stdin), _O_BINARY);
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

void UseUtf8Console() {
  // The code page belongs to the console, not to the stream, so it is left alone when both outputs
  // are redirected.
  if (IsTerminal(StdStream::Output) || IsTerminal(StdStream::Error)) ::SetConsoleOutputCP(CP_UTF8);
}

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv) {
  int count = 0;
  // `argv` is in the code page and may have lost characters, so the wide command line is split
  // afresh. `argv` serves only when that fails.
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (!wide) {
    arguments.assign(argv, argv + argc);
    return arguments;
  }
  for (int i = 0; i < count; ++i) arguments.push_back(Utf8OfWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

// A console or a pipe has no volume and index to read, so the answer is then false for whatever
// path is given.
bool IsStandardOutput(const fs::path& path) { return SameIdentity(StdHandle(StdStream::Output), path); }

File DuplicateStandardOutput(SysError* error) {
  return DuplicateHandleOf(StdHandle(StdStream::Output), error);
}

File Duplicate(const File& file, SysError* error) { return DuplicateHandleOf(H(file), error); }

void SendStandardOutputToError() {
  // Text already buffered must reach the old output before the descriptor changes. Two steps
  // follow because the C library's descriptor and the Win32 standard handle are separate;
  // StdHandle reads the latter.
  std::fflush(stdout);
  ::_dup2(::_fileno(stderr), ::_fileno(stdout));
  ::SetStdHandle(STD_OUTPUT_HANDLE, ::GetStdHandle(STD_ERROR_HANDLE));
}

void InstallStopHandlers(StopHandler onStop, EndingHandler onEnding) {
  // Set before the handler is registered, as an event may come at once on another thread.
  gOnStop = onStop;
  gOnEnding = onEnding;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

void SignalSelf(int number) {
  // Windows has no signals between processes: the numbers of the POSIX stops
  // arrive as the events that stand for them; 9 ends the process as a kill does.
  switch (number) {
    case 1:
      // With a callback the function returns and the program stops in its own way. Without one,
      // the process ends below with 128 plus the number: 129 here, 143 for 15.
      if (gOnStop) return gOnStop(StopSignal::Hangup);
      break;
    case 2:
      if (gOnStop) return gOnStop(StopSignal::Interrupt);
      break;
    case 13:
      if (gOnStop) return gOnStop(StopSignal::BrokenPipe);
      break;
    case 15:
      if (gOnStop) return gOnStop(StopSignal::Terminate);
      break;
    case 9:
      ::TerminateProcess(::GetCurrentProcess(), 128 + 9);
      return;
    default:
      // Any other number gets no chance to stop: the ending callback runs and the process ends,
      // for 10 with code 138.
      if (gOnEnding) gOnEnding();
      break;
  }
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(128 + number));
}

// ---- Places and names ----

fs::path TempFolder() {
  wchar_t path[MAX_PATH + 2];
  const DWORD n = ::GetTempPathW(MAX_PATH + 2, path);
  // A result larger than the buffer is the size needed, not a length, so `path` holds nothing
  // usable then.
  if (n == 0 || n > MAX_PATH + 1) return fs::path(L"C:\\Windows\\Temp");
  std::wstring_view folder(path, n);
  while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.remove_suffix(1);
  return fs::path(folder);
}

fs::path HomeOfUser() { return fs::path(EnvironmentValue(L"USERPROFILE")); }

std::vector<fs::path> UserDataFolders(const std::string& app, const fs::path& passwordHome) {
  std::vector<fs::path> folders;
  // At most one folder comes back. `passwordHome` is used only when the variable is unset or
  // empty, and without both the list is empty.
  if (const std::wstring local = EnvironmentValue(L"LOCALAPPDATA"); !local.empty()) {
    folders.push_back(fs::path(local) / PathFromUtf8(app));
  } else if (!passwordHome.empty()) {
    folders.push_back(passwordHome / L"AppData" / L"Local" / PathFromUtf8(app));
  }
  return folders;
}

// Empty, as on POSIX when XDG_RUNTIME_DIR is unset, so callers need only one test.
fs::path RuntimeFolder() { return {}; }

std::string UserTag() {
  const std::vector<unsigned char> user = TokenInformation(TokenUser);
  char* text = nullptr;
  // A SID's text is plain ASCII, so the narrow call loses nothing. The vector holds the SID itself
  // and must live until the conversion is done.
  if (user.empty() ||
      !::ConvertSidToStringSidA(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid, &text)) {
    return "user";
  }
  std::string tag(text);
  ::LocalFree(text);
  return tag;
}

bool RunsAsAdministrator() {
  const std::vector<unsigned char> elevation = TokenInformation(TokenElevation);
  // Tells whether this process is elevated: a member of the administrators who runs it without
  // elevation gets false.
  return !elevation.empty() &&
         reinterpret_cast<const TOKEN_ELEVATION*>(elevation.data())->TokenIsElevated != 0;
}

fs::path ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    // A buffer too small returns its own size with the path cut off, so only a smaller n is a
    // whole path.
    if (n < path.size()) {
      path.resize(n);
      return fs::path(path);
    }
    // The buffer doubles from 260 through 16640 to 33280; if even that is too small, the answer is
    // an empty path.
    if (path.size() >= 32768) return {};
    path.resize(path.size() * 2);
  }
}

std::string SystemName() {
  // RtlGetVersion tells the truth where GetVersionEx answers for the manifest.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  // ntdll.dll is loaded in every process, so its handle is only looked up and must not be freed.
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  const auto rtlGetVersion = ntdll ? reinterpret_cast<RtlGetVersionFn>(
                                         reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlGetVersion")))
                                   : nullptr;
  // Zero is success for this call, unlike most Win32 functions.
  if (!rtlGetVersion || rtlGetVersion(&version) != 0) return "";
  // The native call reports the machine itself, even to a 32-bit program running on 64-bit
  // Windows.
  SYSTEM_INFO system{};
  ::GetNativeSystemInfo(&system);
  const char* machine = "";
  switch (system.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      machine = " x86_64";
      break;
    case PROCESSOR_ARCHITECTURE_ARM64:
      machine = " arm64";
      break;
    case PROCESSOR_ARCHITECTURE_INTEL:
      machine = " x86";
      break;
    default:
      break;
  }
  return "Windows " + std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) +
         "." + std::to_string(version.dwBuildNumber) + machine;
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  ::localtime_s(&local, &when);
  return local;
}

std::int64_t LocalOffsetSeconds(std::time_t when) {
  // The local wall-clock time read as if it were UTC, less the moment itself.
  std::tm local = LocalTime(when);
  // For a moment of 12:00 UTC where the clocks show 14:00, this reads 14:00 as UTC, and the
  // difference is 7200. Summer time is included, as LocalTime has already applied it.
  const std::time_t asUtc = ::_mkgmtime(&local);
  // A time that cannot be converted gives the offset 0.
  return asUtc == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int64_t>(asUtc - when);
}

}  // namespace cartivo::platform
