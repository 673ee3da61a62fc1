/*
 * Turns two Markdown tables into lookup data, then scans the source tree line by line and matches
 * include directives as plain text, without running a preprocessor. Parsing comes first and
 * refuses a layer table whose rows contradict each other, so the tree check can look up a row
 * without testing the map again. Both checks share the same sorted file walk and include reader,
 * and gather violations in a report instead of stopping at the first. No state is kept between
 * calls except constant tables. The folder walks use the throwing forms of std::filesystem, so a
 * folder that cannot be opened ends a check with an exception, not a partial report.
 */
#include "layers/layer_map.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace cartivo::layers {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHeading = "## Who may include whom";

// Splits a table row at its bars and keeps the blanks: "| 0 | `base/` | |" gives " 0 ", " `base/`
// " and " ". The closing bar adds no empty cell, because getline has nothing left to read after
// it.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream in(row);
  std::string cell;
  std::getline(in, cell, '|');  // before the first bar
  while (std::getline(in, cell, '|')) cells.push_back(cell);
  return cells;
}

// The texts in backticks: "`link/` `support/`" -> {"link/", "support/"}.
std::vector<std::string> Quoted(const std::string& cell) {
  std::vector<std::string> out;
  // The search resumes after the closing backtick, so that one is not taken for the opening of the
  // next text.
  for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at + 1)) {
    const size_t end = cell.find('`', at + 1);
    // A backtick without a partner ends the scan; the texts found before it are kept.
    if (end == std::string::npos) break;
    out.push_back(cell.substr(at + 1, end - at - 1));
    at = end;
  }
  return out;
}

// "link/" -> "link"; "" for anything that is not one top-level folder.
std::string FolderName(const std::string& token) {
  // The size test turns away a lone "/", which would otherwise give an empty folder name.
  if (token.size() < 2 || token.back() != '/') return "";
  const std::string name = token.substr(0, token.size() - 1);
  // "base/sub/" still holds a slash once the last one is cut, so it is refused as nested.
  return name.find('/') == std::string::npos ? name : "";
}

// A layer number: the cell's text is a whole number, nothing else.
bool ReadLayer(const std::string& cell, int& layer) {
  const size_t first = cell.find_first_not_of(' ');
  const size_t last = cell.find_last_not_of(' ');
  // A blank cell has no first character to cut from; without this return, substr would throw on
  // npos.
  if (first == std::string::npos) return false;
  const std::string text = cell.substr(first, last - first + 1);
  // At most three digits, so stoi cannot overflow. The header's "layer" and the rule's "---" fail
  // here too, which is how the caller tells them from data rows.
  if (text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  layer = std::stoi(text);
  return true;
}

std::string AllowedText(const std::string& folder, const Allowed& allowed) {
  std::string list;
  for (const std::string& other : allowed.folders) {
    // A row may list its own folder, but that permission goes without saying and would only
    // clutter the message.
    if (other == folder) continue;
    list += (list.empty() ? "" : " ") + other + "/";
  }
  return list.empty() ? folder + "/ may include no other folder" : folder + "/ may include only " + list;
}

// Tested on nested folders as well as top-level ones, so a build tree inside a source folder is
// left out too.
bool IsBuildTree(const fs::path& dir) { return fs::exists(dir / "CMakeCache.txt"); }

bool IsSource(const fs::path& file) {
  static const std::set<std::string> kExtensions = {".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp"};
  // The extension is compared as written, upper and lower case being different.
  return kExtensions.contains(file.extension().string());
}

// The project's C/C++ files under `dir`, sorted, leaving out hidden folders and build trees.
std::vector<fs::path> SourcesUnder(const fs::path& dir) {
  // Only what lies below `dir` is tested for being hidden or a build tree; `dir` itself is the
  // caller's choice.
  std::vector<fs::path> files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    if (it->is_directory()) {
      // This has to happen before the loop's ++it, which is the step that would enter the folder.
      if (path.filename().string().starts_with(".") || IsBuildTree(path)) it.disable_recursion_pending();
    } else if (it->is_regular_file() && IsSource(path)) {
      files.push_back(path);
    }
  }
  // Directory iteration has no fixed order; sorting makes two runs over the same tree report
  // alike.
  std::sort(files.begin(), files.end());
  return files;
}

// The file named by an #include line, with its opening '"' or '<'; "" when the line is no include.
std::string IncludedName(const std::string& line, char& opening) {
  size_t at = line.find_first_not_of(" \t");
  // The first character after the blanks must be '#', so an include behind "//" is no include
  // here.
  if (at == std::string::npos || line[at] != '#') return "";
  at = line.find_first_not_of(" \t", at + 1);
  if (at == std::string::npos || line.compare(at, 7, "include") != 0) return "";
  at = line.find_first_not_of(" \t", at + 7);
  // Also drops "#include_next" and an include given by a macro, since neither has a quote or angle
  // bracket at this place.
  if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) return "";
  opening = line[at];
  const size_t end = line.find(opening == '"' ? '"' : '>', at + 1);
  return end == std::string::npos ? "" : line.substr(at + 1, end - at - 1);
}

// Looks at whole path components: "../app/main.h" has dots, "a..b.h" has not.
bool HasDots(const fs::path& path) {
  return std::any_of(path.begin(), path.end(),
                     [](const fs::path& part) { return part == "." || part == ".."; });
}

}  // namespace

// Works in two passes: the first reads the rows, the second checks the folders they name against
// each other. `why` is written only on failure, so a caller should read it only when the result is
// empty.
std::optional<LayerMap> ParseLayerMap(const std::string& markdown, std::string& why) {
  std::stringstream in(markdown);
  std::string line;
  bool inSection = false;
  LayerMap map;
  // Kept for the second pass, because a row may name a folder whose own row comes further down.
  std::vector<std::pair<std::string, std::string>> named;  // row folder, folder it names
  while (std::getline(in, line)) {
    // A file with Windows line ends leaves '\r' on each line, and the exact comparison with the
    // heading would then fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("#")) {
      // A heading of any level closes the section unless it is this very text, so tables elsewhere
      // in the document are not read.
      inSection = line == kHeading;
      continue;
    }
    if (!inSection || !line.starts_with("|")) continue;
    const std::vector<std::string> cells = Cells(line);
    int layer = 0;
    if (cells.size() < 3 || !ReadLayer(cells[0], layer)) continue;  // the header and the rule under it
    std::vector<std::string> rowFolders;
    for (const std::string& token : Quoted(cells[1])) {
      const std::string name = FolderName(token);
      if (name.empty()) {
        why = "the layer map's row \"" + line + "\" names `" + token + "`, not a top-level folder";
        return std::nullopt;
      }
      rowFolders.push_back(name);
    }
    if (rowFolders.empty()) {
      why = "the layer map's row \"" + line + "\" names no folder";
      return std::nullopt;
    }
    Allowed allowed;
    allowed.layer = layer;
    for (const std::string& token : Quoted(cells[2])) {
      if (token == "*") {
        allowed.any = true;
        continue;
      }
      const std::string name = FolderName(token);
      if (name.empty()) {
        why = "the layer map's row \"" + line + "\" allows `" + token + "`, not a top-level folder";
        return std::nullopt;
      }
      allowed.folders.insert(name);
    }
    for (const std::string& folder : rowFolders) {
      // Also catches a folder written twice within one row, since the first mention is already in
      // the map.
      if (map.contains(folder)) {
        why = "the layer map has two rows for " + folder + "/";
        return std::nullopt;
      }
      // Folders sharing a row each get their own copy of its permissions.
      map[folder] = allowed;
      for (const std::string& other : allowed.folders) named.emplace_back(folder, other);
    }
  }
  if (map.empty()) {
    why = "no table under \"" + std::string(kHeading) + "\"";
    return std::nullopt;
  }
  for (const auto& [folder, other] : named) {
    if (!map.contains(other)) {
      why = "the layer map lets " + folder + "/ include " + other + "/, which has no row";
      return std::nullopt;
    }
    // Tested before the layers, so naming a `*` folder gives this message even when that folder
    // also stands higher.
    if (map.at(other).any && other != folder) {
      why = "the layer map lets " + folder + "/ include " + other + "/, which may include anything";
      return std::nullopt;
    }
    // Strictly lower, so two folders on one layer cannot include each other and the permissions
    // listed by name form no cycle. With app/ on 2 and wire/ on 1, app/ may list wire/ because 1
    // >= 2 is false; the reverse is refused. A folder listing itself is let through.
    if (other != folder && map.at(other).layer >= map.at(folder).layer) {
      why = "the layer map lets " + folder + "/ (layer " + std::to_string(map.at(folder).layer) +
            ") include " + other + "/ (layer " + std::to_string(map.at(other).layer) +
            "): a folder includes only lower layers";
      return std::nullopt;
    }
  }
  return map;
}

bool IsSystemHeader(const std::string& include) {
  static const std::set<std::string> kHeaders = {
      // POSIX and its relatives
      "unistd.h", "fcntl.h", "signal.h", "csignal", "termios.h", "pwd.h", "grp.h", "dirent.h", "poll.h",
      "dlfcn.h", "pthread.h", "spawn.h", "libgen.h", "utime.h", "sched.h", "semaphore.h", "syslog.h",
      "glob.h", "fnmatch.h", "utmp.h", "paths.h", "err.h",
      // Windows
      "windows.h", "io.h", "direct.h", "process.h", "conio.h", "winsock2.h", "ws2tcpip.h", "shlobj.h",
      "shellapi.h", "winbase.h", "fileapi.h", "handleapi.h", "processthreadsapi.h", "synchapi.h",
      "consoleapi.h", "knownfolders.h", "winioctl.h", "winusb.h", "setupapi.h"};
  // Matched as prefixes, each with its slash: "sys/stat.h" matches "sys/", while a header merely
  // starting with "sys" does not.
  static const std::vector<std::string> kFolders = {"sys/", "linux/", "asm/",    "netinet/",   "arpa/",
                                                    "net/", "mach/",  "mach-o/", "libusb-1.0/"};
  std::string name = include;
  // Windows finds headers whatever their case, so "Windows.h" must match "windows.h". The unsigned
  // char parameter matters because tolower is undefined for negative values.
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (kHeaders.contains(name) || name == "libusb.h") return true;
  return std::any_of(kFolders.begin(), kFolders.end(),
                     [&](const std::string& f) { return name.starts_with(f); });
}

std::optional<std::set<std::string>> ParseSystemHeaderFiles(const std::string& markdown, std::string& why) {
  constexpr std::string_view kSystemHeading = "## Who may include the system's headers";
  std::stringstream in(markdown);
  std::string line;
  bool inSection = false;
  bool found = false;
  std::set<std::string> files;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("#")) {
      inSection = line == kSystemHeading;
      // Set by the heading and never cleared, so later headings do not undo it. A heading without
      // rows gives an empty set, not a failure.
      found = found || inSection;
      continue;
    }
    if (!inSection || !line.starts_with("|")) continue;
    const std::vector<std::string> cells = Cells(line);
    // A first cell of blanks and dashes only is passed over before any file name is looked for.
    if (cells.empty() || cells[0].find_first_not_of(" -") == std::string::npos) continue;  // the rule
    const std::vector<std::string> named = Quoted(cells[0]);
    if (named.empty()) {
      // A row without backticks counts as the header only while no file has been read; after the
      // first file it is an error.
      if (files.empty()) continue;  // the header row
      why = "the system header table's row \"" + line + "\" names no file";
      return std::nullopt;
    }
    files.insert(named.begin(), named.end());
  }
  if (!found) {
    why = "no table under \"" + std::string(kSystemHeading) + "\"";
    return std::nullopt;
  }
  return files;
}

// Files on the list are counted but not opened. `includes` counts only refused includes here,
// whereas CheckTree also counts the permitted ones.
TreeReport CheckSystemHeaders(const LayerMap& map, const std::set<std::string>& allowed,
                              const fs::path& root) {
  TreeReport report;
  for (const std::string& file : allowed) {
    // A Windows file may be named before it is written; a file of this system must exist.
    if (!fs::exists(root / file) && file.find("_win") == std::string::npos) {
      report.violations.push_back(
          {file, 0, "", file + ": may include the system's headers, but no such file"});
    }
  }
  for (const auto& [folder, row] : map) {
    // A mapped folder that is missing is passed over without a word, since CheckTree reports it.
    if (row.any || !fs::is_directory(root / folder)) continue;
    for (const fs::path& file : SourcesUnder(root / folder)) {
      // The list is written with forward slashes, so the path needs the generic form to match it
      // on Windows as well.
      const std::string relative = file.lexically_relative(root).generic_string();
      ++report.files;
      if (allowed.contains(relative)) continue;
      std::ifstream in(file);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        char opening = 0;
        const std::string name = IncludedName(line, opening);
        // A quoted name is left alone even if it is spelled like a system header, as it may be a
        // project file.
        if (name.empty() || opening != '<' || !IsSystemHeader(name)) continue;
        ++report.includes;
        report.violations.push_back(
            {relative, number, name,
             relative + ":" + std::to_string(number) + ": #include <" + name +
                 ">: a system header; what differs by system goes through support/platform.h "
                 "(docs/architecture.md, \"Who may include the system's headers\")"});
      }
    }
  }
  return report;
}

// Reports mapped folders that are missing first, then goes through the real folders by name.
TreeReport CheckTree(const LayerMap& map, const fs::path& root) {
  TreeReport report;
  std::set<std::string> topFolders;
  // The root must be a folder that can be opened, because this iterator throws otherwise.
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && !name.starts_with(".") && !IsBuildTree(entry.path())) {
      topFolders.insert(name);
    }
  }
  for (const auto& [folder, allowed] : map) {
    if (!topFolders.contains(folder)) {
      report.violations.push_back({folder + "/", 0, "", folder + "/: on the layer map, but no such folder"});
    }
  }
  for (const std::string& folder : topFolders) {
    const std::vector<fs::path> files = SourcesUnder(root / folder);
    // A folder without C/C++ files, such as one of documents, needs no row.
    if (files.empty()) continue;
    const auto row = map.find(folder);
    if (row == map.end()) {
      report.violations.push_back(
          {folder + "/", 0, "", folder + "/: holds C/C++ sources but has no row on the layer map"});
      // One violation stands for the whole folder; its files are neither read nor counted.
      continue;
    }
    for (const fs::path& file : files) {
      ++report.files;
      const fs::path relative = file.lexically_relative(root);
      std::ifstream in(file);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        char opening = 0;
        const std::string name = IncludedName(line, opening);
        if (name.empty()) continue;
        // A quoted include is looked up beside the file first.
        const fs::path beside = relative.parent_path() / name;
        // A name with dots is resolved from the including file even if the target does not exist.
        // For "../app/main.h" in wire/link.h, `beside` is "wire/../app/main.h", which normalizes
        // to "app/main.h", so the include is charged to app/.
        const bool fromFile = opening == '"' && (HasDots(name) || fs::exists(root / beside));
        const fs::path target = fromFile ? beside.lexically_normal() : fs::path(name).lexically_normal();
        // `name` is not empty here, so the path has at least one component to read.
        const std::string first = target.begin()->string();
        const auto at = [&](const std::string& message) {
          report.violations.push_back({relative.string(), number, name,
                                       relative.string() + ":" + std::to_string(number) + ": #include " +
                                           opening + name + (opening == '"' ? '"' : '>') + ": " + message});
        };
        // Normalizing removes each ".." that has a folder before it, so one left in front climbs
        // above the root.
        if (first == "..") {
          at("reaches outside the project");
          continue;
        }
        if (std::distance(target.begin(), target.end()) < 2) continue;      // no folder named
        // The map is asked as well as the disk, so an include of a mapped folder that is missing
        // is still held to the rules.
        if (!topFolders.contains(first) && !map.contains(first)) continue;  // a library's own
        ++report.includes;
        if (first == folder || row->second.any || row->second.folders.contains(first)) continue;
        at(AllowedText(folder, row->second) + " (docs/architecture.md, \"Who may include whom\")");
      }
    }
  }
  // Without this, a wrong root or an empty tree could pass with nothing checked.
  if (report.files == 0) {
    report.violations.push_back({"", 0, "", "no C/C++ sources under " + root.string()});
  }
  return report;
}

}  // namespace cartivo::layers
