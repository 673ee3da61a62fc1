#include "support/work_folder.h"

#include <sys/stat.h>

#include <cstdlib>

#include "support/text_util.h"

namespace cartivo {

namespace {
void MakeFolders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at == path.size() || path[at] == kPathSeparator) {
      ::mkdir(path.substr(0, at).c_str(), 0700);
    }
  }
}
}  // namespace

std::string WorkFolder() {
  std::string folder;
  if (const char* dir = std::getenv("CARTIVO_WORK_DIR"); dir && *dir) {
    folder = dir;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    folder = std::string(data) + "/cartivo";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    folder = std::string(home) + "/.local/share/cartivo";
  } else {
    folder = "/tmp/cartivo";
  }
  MakeFolders(folder);
  return AddBackslash(folder);
}

std::string CheckFilePath() { return WorkFolder() + "CARTIVO.TMP"; }
std::string TestRomFilePath() { return WorkFolder() + "GBTestROM.gb"; }
std::string TestSramFilePath() { return WorkFolder() + "GBTestSRAM.sav"; }

}  // namespace cartivo
