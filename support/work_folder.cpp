#include "support/work_folder.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/platform.h"
#include "support/temp_file.h"
#include "support/text_util.h"

namespace cartivo {

namespace {
void MakeFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || std::string_view(kPathSeparators).find(path[at]) != std::string_view::npos) {
      platform::MakeFolder(platform::PathFromUtf8(path.substr(0, at)), true);
    }
  }
}
// A folder of this user's own under `parent`, made when missing. Another user could
// have made it first (or left a link there) to read or replace the check file.
std::string OwnFolderIn(const std::string& parent, const std::string& name) {
  const std::string folder = parent + "/" + name;
  platform::MakeFolder(platform::PathFromUtf8(folder), true);
  return platform::IsOwnPrivateFolder(platform::PathFromUtf8(folder)) ? folder : "";
}

// The folder, made when missing, when this user can keep files in it; else "".
std::string Usable(const std::string& folder) {
  MakeFolders(folder);
  std::error_code ec;
  return std::filesystem::is_directory(platform::PathFromUtf8(folder), ec) &&
                 platform::CanWriteIn(platform::PathFromUtf8(folder))
             ? folder
             : "";
}

}  // namespace

std::string WorkFolderFor(const std::string& passwordHome) {
  if (const char* dir = std::getenv("CARTIVO_WORK_DIR"); dir && *dir) {
    MakeFolders(dir);
    return AddBackslash(dir);
  }
  // A home that cannot be had (the password file names /nonexistent for system
  // accounts) is passed over for a folder that can.
  for (const auto& candidate : platform::UserDataFolders("cartivo", passwordHome)) {
    if (const std::string folder = Usable(platform::Utf8Of(candidate)); !folder.empty())
      return AddBackslash(folder);
  }
  // Last resort: a folder of this user's own in the runtime folder or the temporary one.
  // A fixed shared name would let another user create it first.
  const std::string name = "cartivo-" + platform::UserTag();
  if (const auto runtime = platform::RuntimeFolder(); !runtime.empty()) {
    if (const std::string folder = OwnFolderIn(platform::Utf8Of(runtime), "cartivo");
        !folder.empty() && !Usable(folder).empty()) {
      return AddBackslash(folder);
    }
  }
  std::string tmp = TempDirectory();
  if (tmp.size() > 1) tmp.pop_back();  // the trailing separator
  const std::string folder = OwnFolderIn(tmp, name);
  return folder.empty() || Usable(folder).empty() ? "" : AddBackslash(folder);
}

std::string WorkFolder() { return WorkFolderFor(platform::Utf8Of(platform::HomeOfUser())); }

namespace {
// Never a bare name: that would land in whatever the current folder is.
std::string InWorkFolder(const char* name) {
  const std::string folder = WorkFolder();
  return folder.empty() ? "" : folder + name;
}
}  // namespace

std::string CheckFilePath() { return InWorkFolder("CARTIVO.TMP"); }
std::string TestRomFilePath() { return InWorkFolder("GBTestROM.gb"); }
std::string TestSramFilePath() { return InWorkFolder("GBTestSRAM.sav"); }

}  // namespace cartivo
