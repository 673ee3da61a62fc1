#include "support/temp_file.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "support/platform.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

std::string& LastFailure() {
  static std::string reason;
  return reason;
}

void NoteFailure(const std::string& what, const std::string& folder, const platform::SysError& error) {
  LastFailure() = what + " in \"" + folder + "\": " + error.text;
}

// Created on first use, removed at exit when it is empty (callers delete their files).
class PrivateFolder {
 public:
  const std::string& Path() {
    std::call_once(once_, [this] {
      std::string pattern = TempDirectory() + "cartivo-XXXXXX";
      platform::SysError error;
      if (platform::CreateUniqueFolder(pattern, &error)) {
        path_ = AddBackslash(pattern);
      } else {
        NoteFailure("cannot create a temporary folder", TempDirectory(), error);
        failure_ = LastFailure();
      }
    });
    if (path_.empty()) LastFailure() = failure_;
    return path_;
  }
  ~PrivateFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove(platform::PathFromUtf8(path_), ignored);  // only when empty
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

std::string TempDirectory() { return AddBackslash(platform::Utf8Of(platform::TempFolder())); }

std::string TempFileName(const std::string& folder) {
  std::string name = AddBackslash(folder) + "XXXXXX";
  platform::SysError error;
  if (!platform::CreateUnique(name, &error)) {  // created exclusively, the user's alone
    NoteFailure("cannot create a temporary file", AddBackslash(folder), error);
    return "";
  }
  return name;
}

std::string NewTempFileName() {
  const std::string& folder = Folder().Path();
  return folder.empty() ? "" : TempFileName(folder);
}

FileHandle NewAnonymousTempFile() {
  // Straight in the temp folder: a file without a name needs no private folder, and
  // one made for it would outlive a killed process.
  const std::string folder = TempDirectory();
  platform::SysError error;
  platform::File file = platform::AnonymousTempFile(platform::PathFromUtf8(folder), &error);
  if (!file) {
    NoteFailure("cannot open a temporary file", folder, error);
    return FileHandle();
  }
  FileHandle stream(platform::ToStdio(std::move(file), "w+b"));
  if (!stream) NoteFailure("cannot open a temporary file", folder, platform::LastError());
  return stream;
}

}  // namespace cartivo

namespace cartivo {
std::string TempFailure() { return LastFailure(); }
}  // namespace cartivo
