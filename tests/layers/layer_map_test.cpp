// The layer check itself: the table it reads and the includes it refuses, over
// a small tree written for each test.
#include "layers/layer_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <tuple>

namespace cartivo::layers {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The tables above and below the section are decoys: ignored/ and other/ must not reach the map.
// Higher layers come first, so app/ names wire/ and base/ before their rows have been read.
constexpr const char* kMap = R"(# Architecture

## Layers
| 9 | `ignored/` | `base/` |

## Who may include whom

| layer | folder | may include | what it holds |
|---|---|---|---|
| 3 | `tests/` `tools/` | `*` | on top of everything |
| 2 | `app/` | `wire/` `base/` | the program |
| 1 | `wire/` | `base/` | bytes |
| 0 | `base/` | | the bottom |

## Where things go
| 4 | `other/` | `app/` |
)";

// A source tree on disk that lives as long as the object. It should not be copied, since each copy
// would delete the same folder when destroyed.
class Tree {
 public:
  // The process id keeps test programs running at the same time apart, and the counter keeps trees
  // within one process apart.
  Tree()
      : root_(fs::temp_directory_path() /
              ("layers-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++))) {
    fs::create_directories(root_);
  }
  // Runs also when a failed ASSERT leaves the test early, so no tree stays behind.
  ~Tree() { fs::remove_all(root_); }
  void Add(const std::string& path, const std::string& text) const {
    // An ofstream does not create folders, so the parents must exist before the file is opened.
    fs::create_directories((root_ / path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // check reads it.
    std::ofstream(root_ / path) << text;
  }
  const fs::path& root() const { return root_; }

 private:
  static inline int counter_ = 0;
  fs::path root_;
};

LayerMap Parsed(const std::string& text) {
  std::string why;
  const auto map = ParseLayerMap(text, why);
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to return
  // a map. After a failure the test goes on with an empty one.
  EXPECT_TRUE(map) << why;
  return map.value_or(LayerMap{});
}

TEST(LayerMap, ReadsTheRowsOfItsSectionOnly) {
  const LayerMap map = Parsed(kMap);
  // Five folders from four rows, as tests/ and tools/ share one; with the decoys there would be
  // seven. It must hold before the at() calls below, which throw for a missing folder.
  ASSERT_EQ(map.size(), 5u);
  EXPECT_EQ(map.at("base").layer, 0);
  EXPECT_EQ(map.at("app").layer, 2);
  EXPECT_EQ(map.at("tools").layer, 3);
  EXPECT_TRUE(map.at("base").folders.empty());
  EXPECT_THAT(map.at("wire").folders, ElementsAre("base"));
  // The set is sorted, so base comes first although the row lists wire first.
  EXPECT_THAT(map.at("app").folders, ElementsAre("base", "wire"));
  EXPECT_TRUE(map.at("tests").any);
  EXPECT_TRUE(map.at("tools").any);
  EXPECT_FALSE(map.at("app").any);
}

TEST(LayerMap, RefusesATableThatIsNoMap) {
  // Heading, header row and rule, so a case adds only its data rows. The first case leaves it out
  // on purpose.
  const std::string head = "## Who may include whom\n| layer | folder | may include |\n|---|---|---|\n";
  const struct {
    const char* name;
    std::string text;
    const char* why;
  } cases[] = {
      {"no section", "# Architecture\n| 0 | `base/` | |\n", "no table under"},
      {"two rows", head + "| 0 | `base/` | |\n| 1 | `base/` | |\n", "two rows for base/"},
      {"no folder", head + "| 0 | | |\n", "names no folder"},
      {"unknown folder", head + "| 1 | `base/` | `gone/` |\n", "base/ include gone/, which has no row"},
      {"not a folder", head + "| 1 | `base/` | `wire` |\n", "allows `wire`, not a top-level folder"},
      {"nested folder", head + "| 0 | `base/sub/` | |\n", "not a top-level folder"},
      {"same layer", head + "| 1 | `a/` | `b/` |\n| 1 | `b/` | |\n",
       "a/ (layer 1) include b/ (layer 1): a folder includes only lower layers"},
      {"layer above", head + "| 0 | `a/` | `b/` |\n| 1 | `b/` | |\n", "a/ (layer 0) include b/ (layer 1)"},
      {"includes the top", head + "| 1 | `a/` | `t/` |\n| 2 | `t/` | `*` |\n", "which may include anything"},
  };
  // In the last case t/ is both a `*` folder and on a higher layer than a/, so it also pins which
  // of the two messages wins.
  for (const auto& c : cases) {
    std::string why;
    EXPECT_FALSE(ParseLayerMap(c.text, why)) << c.name;
    EXPECT_THAT(why, HasSubstr(c.why)) << c.name;
  }
}

// tools/ is left out of the tree on purpose, to show that a mapped folder missing on disk is
// reported.
TEST(LayerMap, NamesEveryIncludeThatBreaksTheMap) {
  Tree tree;
  // base/other.h is never written: an include is judged by the folder it names, not by whether the
  // file exists.
  tree.Add("base/util.h", "#include <string>\n#include \"base/other.h\"\n");
  tree.Add("wire/link.cpp",
           "#include \"wire/link.h\"\n"
           "#include \"base/util.h\"\n"
           "// #include \"app/main.h\"\n"
           "#include \"app/main.h\"\n"
           "  #  include <app/main.h>\n");
  // "link_detail.h" names no folder and is not judged; the second include gets to app/ by way of
  // "..".
  tree.Add("wire/link.h", "#include \"link_detail.h\"\n#include \"../app/main.h\"\n");
  // From wire/deep/ two steps up reach the root, and the third leaves it.
  tree.Add("wire/deep/x.cpp", "#include \"../../../outside.h\"\n");
  tree.Add("app/main.h", "#include \"wire/link.h\"\n#include \"base/util.h\"\n");
  // tests/ may include anything, and common/ is neither in the tree nor on the map, so it passes
  // for a library's folder.
  tree.Add("tests/t.cpp", "#include \"app/main.h\"\n#include \"common/helper.h\"\n");
  // No include at all: having sources without a row is enough for a violation.
  tree.Add("stray/s.cpp", "int s;\n");
  // docs/ has no row either, but a Markdown file is no source, so nothing is reported.
  tree.Add("docs/notes.md", "#include \"app/main.h\"\n");
  // A build tree and a hidden folder are not the project's sources.
  tree.Add("build/CMakeCache.txt", "");
  tree.Add("build/gen.cpp", "#include \"app/main.h\"\n");
  tree.Add(".cache/h.cpp", "#include \"app/main.h\"\n");

  const TreeReport report = CheckTree(Parsed(kMap), tree.root());
  std::vector<std::tuple<std::string, int, std::string>> found;
  for (const Violation& v : report.violations) found.emplace_back(v.file, v.line, v.include);
  // The order is part of the check: missing folders first, then stray/ before wire/, and within
  // wire/ the files by path, deep/x.cpp ahead of link.cpp.
  EXPECT_THAT(found, ElementsAre(std::tuple("tools/", 0, ""), std::tuple("stray/", 0, ""),
                                 std::tuple("wire/deep/x.cpp", 1, "../../../outside.h"),
                                 std::tuple("wire/link.cpp", 4, "app/main.h"),
                                 std::tuple("wire/link.cpp", 5, "app/main.h"),
                                 std::tuple("wire/link.h", 2, "../app/main.h")));
  ASSERT_EQ(report.violations.size(), 6u);
  EXPECT_EQ(report.violations[0].message, "tools/: on the layer map, but no such folder");
  EXPECT_EQ(report.violations[1].message, "stray/: holds C/C++ sources but has no row on the layer map");
  EXPECT_EQ(report.violations[2].message,
            "wire/deep/x.cpp:1: #include \"../../../outside.h\": reaches outside the project");
  EXPECT_EQ(report.violations[3].message,
            "wire/link.cpp:4: #include \"app/main.h\": wire/ may include only base/ "
            "(docs/architecture.md, \"Who may include whom\")");
  EXPECT_THAT(report.violations[4].message, HasSubstr("wire/link.cpp:5: #include <app/main.h>: "));
  // The file in stray/ is not among them, because a folder without a row is reported unread.
  EXPECT_EQ(report.files, 6);     // base, wire (3), app, tests
  // base 1, wire/link.cpp 4, wire/link.h 1, app 2 and tests 1 make 9. The include that leaves the
  // root is refused before it is counted.
  EXPECT_EQ(report.includes, 9);  // those of a project folder, the comment and "common/" not
}

TEST(LayerMap, ABottomFolderMayIncludeNoOther) {
  Tree tree;
  tree.Add("base/a.h", "#include \"wire/b.h\"\n");
  tree.Add("wire/b.h", "#include \"base/a.h\"\n");
  // Empty files are enough to make the folders exist; without them each missing folder would add a
  // violation of its own to the single one expected.
  tree.Add("app/c.h", "");
  tree.Add("tests/t.cpp", "");
  tree.Add("tools/u.cpp", "");
  const TreeReport report = CheckTree(Parsed(kMap), tree.root());
  ASSERT_EQ(report.violations.size(), 1u);
  EXPECT_EQ(report.violations[0].message,
            "base/a.h:1: #include \"wire/b.h\": base/ may include no other folder "
            "(docs/architecture.md, \"Who may include whom\")");
}

TEST(LayerMap, ATreeWithoutSourcesIsNoPass) {
  Tree tree;
  tree.Add("docs/readme.md", "");
  // A map of docs/ alone, which exists, so the missing sources are the only thing left to report.
  const TreeReport report = CheckTree(Parsed("## Who may include whom\n| 0 | `docs/` | |\n"), tree.root());
  ASSERT_EQ(report.violations.size(), 1u);
  EXPECT_THAT(report.violations[0].message, HasSubstr("no C/C++ sources under"));
}

// One of the names contains "_win", which excuses that file from having to exist; the other two
// have no such excuse.
constexpr const char* kSystemTable = R"(
## Who may include the system's headers

| file | why |
|---|---|
| `base/platform_posix.cpp` | the platform |
| `base/platform_win.cpp` | not written yet |
| `wire/usb.cpp` | libusb |
)";

TEST(SystemHeaders, OnlyThePlatformFilesIncludeThem) {
  // "Windows.h" is capitalized to show that case does not matter. The false entries are portable
  // standard headers and library ones, among them a name with a folder.
  const struct {
    const char* include;
    bool system;
  } headers[] = {{"unistd.h", true},         {"sys/stat.h", true},    {"csignal", true},
                 {"signal.h", true},         {"Windows.h", true},     {"io.h", true},
                 {"termios.h", true},        {"mach-o/dyld.h", true}, {"libusb-1.0/libusb.h", true},
                 {"cstdio", false},          {"filesystem", false},   {"cerrno", false},
                 {"spdlog/logger.h", false}, {"QFile", false}};
  for (const auto& h : headers) EXPECT_EQ(IsSystemHeader(h.include), h.system) << h.include;

  std::string why;
  // Joined behind the layer map, so the test also shows that the rows of the other sections are
  // not taken for files.
  const auto allowed = ParseSystemHeaderFiles(std::string(kMap) + kSystemTable, why);
  ASSERT_TRUE(allowed) << why;
  EXPECT_THAT(*allowed, ElementsAre("base/platform_posix.cpp", "base/platform_win.cpp", "wire/usb.cpp"));

  Tree tree;
  tree.Add("base/platform_posix.cpp", "#include <unistd.h>\n#include <sys/mman.h>\n");
  tree.Add("base/file.cpp", "#include <cstdio>\n#include \"base/platform.h\"\n");
  tree.Add("wire/usb.cpp", "#include <libusb-1.0/libusb.h>\n");
  // Only the second line counts: the blanks around '#' do not hide it, and the third is a comment.
  tree.Add("wire/frames.cpp", "#include <cstdint>\n  #  include <fcntl.h>\n// #include <unistd.h>\n");
  tree.Add("app/main.cpp", "#include <csignal>\n#include <libusb-1.0/libusb.h>\n#include <windows.h>\n");
  tree.Add("tests/t.cpp", "#include <unistd.h>\n");  // tests drive processes and signals
  const TreeReport report = CheckSystemHeaders(Parsed(kMap), *allowed, tree.root());
  std::vector<std::tuple<std::string, int, std::string>> found;
  for (const Violation& v : report.violations) found.emplace_back(v.file, v.line, v.include);
  // app/ comes before wire/ because the map is sorted by folder. The includes in the listed files
  // and in tests/ are absent.
  EXPECT_THAT(found, ElementsAre(std::tuple("app/main.cpp", 1, "csignal"),
                                 std::tuple("app/main.cpp", 2, "libusb-1.0/libusb.h"),
                                 std::tuple("app/main.cpp", 3, "windows.h"),
                                 std::tuple("wire/frames.cpp", 2, "fcntl.h")));
  // Guards the access to the first element below, which would be undefined on an empty vector.
  ASSERT_FALSE(report.violations.empty());
  EXPECT_EQ(report.violations[0].message,
            "app/main.cpp:1: #include <csignal>: a system header; what differs by system goes through "
            "support/platform.h (docs/architecture.md, \"Who may include the system's headers\")");
}

TEST(SystemHeaders, AListedFileMustExistAndTheTableMustBeThere) {
  std::string why;
  // The layer map alone lacks the second heading, which must be an error and not an empty list.
  EXPECT_FALSE(ParseSystemHeaderFiles(kMap, why));
  EXPECT_THAT(why, HasSubstr("no table under \"## Who may include the system's headers\""));
  const auto allowed = ParseSystemHeaderFiles(kSystemTable, why);
  ASSERT_TRUE(allowed);
  Tree tree;
  tree.Add("base/a.cpp", "");
  // None of the three listed files is in the tree. The missing app/, tests/, tools/ and wire/
  // folders add nothing, as this check passes over them.
  const TreeReport report = CheckSystemHeaders(Parsed(kMap), *allowed, tree.root());
  // The Windows file may be named before it is written; the others must be there.
  ASSERT_EQ(report.violations.size(), 2u);
  EXPECT_EQ(report.violations[0].message,
            "base/platform_posix.cpp: may include the system's headers, but no such file");
  // The list is a set, so the missing files are reported in name order, base/ before wire/.
  EXPECT_EQ(report.violations[1].file, "wire/usb.cpp");
}

}  // namespace
}  // namespace cartivo::layers
