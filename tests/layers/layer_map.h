// The layer map: which top-level folder may include which. The table lives in
// docs/architecture.md (section "Who may include whom"); this reads it and holds
// every #include of the sources against it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cartivo::layers {

struct Allowed {
  int layer = 0;                  // 0 at the bottom
  bool any = false;               // `*`: a folder on top that may include every other
  std::set<std::string> folders;  // "link", "support" ... (its own folder always)
};

// Folder name ("link", without the slash) -> what its files may include.
using LayerMap = std::map<std::string, Allowed>;

// Reads the table under the heading "## Who may include whom": one row per
// folder (or several folders sharing a row), its cells the layer number, the
// folders, the folders they may include (each in backticks with a trailing
// slash, or `*` for any), then free text. Empty with `why` set when there is no
// table, a folder has two rows, a row names a folder that has none or one on its
// own layer or above, or a folder may include a `*` folder.
std::optional<LayerMap> ParseLayerMap(const std::string& markdown, std::string& why);

struct Violation {
  std::string file;     // relative to the root, "link/open_adapter.cpp"; the folder for a missing row
  int line = 0;         // 1-based; 0 for a folder that is not on the map
  std::string include;  // as written, "sim/sim_adapter.h"
  std::string message;  // the whole line to show
};

struct TreeReport {
  std::vector<Violation> violations;  // in file and line order
  int files = 0;                      // C/C++ files read
  int includes = 0;                   // includes of a project folder held against the map
};

// Every C/C++ file under the root's top-level folders (not hidden ones, not a
// build tree: a folder holding CMakeCache.txt), every #include of a project
// folder held against the map; a folder with sources but no row, and a row
// whose folder does not exist, are violations too.
TreeReport CheckTree(const LayerMap& map, const std::filesystem::path& root);

// True for a header of one operating system (a POSIX header: unistd.h, fcntl.h,
// sys/..., signal.h, csignal, termios.h, pwd.h, dirent.h, poll.h ...; a Windows
// one: windows.h, io.h, ...; macOS's mach-o/...) or of libusb: what only the
// platform layer, the Linux-only installer and the libusb transport include.
bool IsSystemHeader(const std::string& include);

// The files under the heading "## Who may include the system's headers": each
// row's first cell names one file in backticks ("`support/platform_posix.cpp`").
// Empty with `why` set when there is no such table or a row names no file.
std::optional<std::set<std::string>> ParseSystemHeaderFiles(const std::string& markdown, std::string& why);

// Every <...> include of a system header (IsSystemHeader) in the C/C++ files of the
// map's folders, except those of `*` folders (tests, tools) and of `allowed` files.
// A listed file that does not exist is a violation too.
TreeReport CheckSystemHeaders(const LayerMap& map, const std::set<std::string>& allowed,
                              const std::filesystem::path& root);

}  // namespace cartivo::layers
