#include "support/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "support/text_util.h"

namespace cartivo {

namespace {

std::string& LastFailure() {
  static std::string reason;
  return reason;
}

void NoteFailure(const std::string& what, const std::string& folder) {
  LastFailure() = what + " in \"" + folder + "\": " + std::strerror(errno);
}

// Created on first use, removed at exit when it is empty (callers delete their files).
class PrivateFolder {
 public:
  const std::string& Path() {
    std::call_once(once_, [this] {
      std::string pattern = TempDirectory() + "cartivo-XXXXXX";
      std::vector<char> buffer(pattern.begin(), pattern.end());
      buffer.push_back('\0');
      if (::mkdtemp(buffer.data()) != nullptr) {
        path_ = AddBackslash(buffer.data());
      } else {
        NoteFailure("cannot create a temporary folder", TempDirectory());
        failure_ = LastFailure();
      }
    });
    if (path_.empty()) LastFailure() = failure_;
    return path_;
  }
  ~PrivateFolder() {
    if (!path_.empty()) ::rmdir(path_.c_str());
  }

 private:
  std::once_flag once_;
  std::string path_;
  std::string failure_;
};

PrivateFolder& Folder() {
  static PrivateFolder folder;
  return folder;
}

}  // namespace

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  std::string path = (dir && *dir) ? dir : "/tmp";
  return AddBackslash(path);
}

std::string TempFileName(const std::string& folder) {
  std::string pattern = AddBackslash(folder) + "XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkstemp(buffer.data());  // O_CREAT | O_EXCL, mode 0600
  if (fd < 0) {
    NoteFailure("cannot create a temporary file", AddBackslash(folder));
    return "";
  }
  ::close(fd);
  return buffer.data();
}

std::string NewTempFileName() {
  const std::string& folder = Folder().Path();
  return folder.empty() ? "" : TempFileName(folder);
}

FileHandle NewAnonymousTempFile() {
  const std::string& folder = Folder().Path();
  if (folder.empty()) return FileHandle();
  int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    // A file system without unnamed files: a private name, dropped at once.
    const std::string name = TempFileName(folder);
    if (name.empty()) return FileHandle();
    fd = ::open(name.c_str(), O_RDWR | O_CLOEXEC);
    const int error = errno;
    ::unlink(name.c_str());
    if (fd < 0) {
      errno = error;
      NoteFailure("cannot open a temporary file", folder);
      return FileHandle();
    }
  }
  FileHandle file(::fdopen(fd, "w+b"));
  if (!file) {
    NoteFailure("cannot open a temporary file", folder);
    ::close(fd);
  }
  return file;
}

std::string OpenFilePath(std::FILE* file) {
  return file ? "/proc/self/fd/" + std::to_string(::fileno(file)) : "";
}

}  // namespace cartivo

namespace cartivo {
std::string TempFailure() { return LastFailure(); }
}  // namespace cartivo
