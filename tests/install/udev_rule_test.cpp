// The access installer against temporary rule folders.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "common/recording_host.h"
#include "common/rom_builder.h"
#include "install/udev_rule.h"
#include "support/resources.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;

// The rule carried in the program's resources, as text, to compare with what gets installed.
std::string EmbeddedRule() {
  const auto bytes = FindResource(kUdevRuleResource, kUdevRuleResourceType);
  return {bytes.begin(), bytes.end()};
}

// Gives each test two empty rule folders of its own and a host that records the boxes, so the
// system's real rule folders stay out of play.
class RuleInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(etc);
    fs::create_directories(lib);
  }
  // `etc` is the folder written to; the search for an existing rule covers both.
  RuleFolders Folders() const { return {etc, {etc, lib}}; }
  // Must be declared before `etc` and `lib`, whose initializers use it.
  TempDir dir;
  std::string etc = dir / "etc";
  std::string lib = dir / "lib";
  RecordingHost host;
  const std::string command = "sudo cartivo-cli install-rules";
  // As the window does it: the box it gets to show, shown.
  RuleInstallResult Install(const RuleFolders& folders) {
    Notice told;
    const RuleInstallResult result = InstallDriverFiles(folders, command, &told);
    // An empty text means there is nothing to tell, so no box is recorded; the tests count on this
    // to tell a silent result from a reported one.
    if (!told.text.empty()) host.Tell({told});
    return result;
  }
};

TEST_F(RuleInstall, RuleInEitherFolderMeansNothingWrittenAndNoBox) {
  for (const std::string& folder : {etc, lib}) {
    const std::string present = folder + "/60-cartivo.rules";
    WriteFile(present, {'#', '\n'});  // its content is not looked at
    const auto result = Install(Folders());
    EXPECT_EQ(result.status, RuleStatus::Present);
    EXPECT_EQ(result.path, present);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(ReadFile(present), (std::vector<uint8_t>{'#', '\n'}));
    // Leaves the next round with a rule in its own folder alone.
    fs::remove(present);
  }
  // Had the round with the rule in `lib` written a second copy, it would still be here.
  EXPECT_FALSE(fs::exists(etc + "/60-cartivo.rules"));
}

TEST_F(RuleInstall, MissingRuleIsWrittenAndTheBoxGivesItsPath) {
  const auto result = Install(Folders());
  const std::string path = etc + "/60-cartivo.rules";
  EXPECT_EQ(result.status, RuleStatus::Installed);
  EXPECT_EQ(result.path, path);
  const auto written = ReadFile(path);
  EXPECT_EQ(std::string(written.begin(), written.end()), EmbeddedRule());
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits and keeps the permissions with the setuid, setgid and sticky
  // bits, so an extra bit of those fails too.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  EXPECT_FALSE(fs::exists(lib + "/60-cartivo.rules"));
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "Driver Install");
  EXPECT_EQ(host.boxes[0].icon, MsgIcon::Information);
  EXPECT_EQ(host.boxes[0].buttons, MsgButtons::Ok);
  EXPECT_EQ(host.boxes[0].text,
            "Driver install to Linux\n\nRule Path: " + path + "\n\nPlug the adapter in again to use it.");
  // The next start finds it.
  EXPECT_EQ(Install(Folders()).status, RuleStatus::Present);
  // Still the one box from the first install: finding the rule present adds none.
  EXPECT_EQ(host.boxes.size(), 1u);
}

TEST_F(RuleInstall, UnwritableFolderGivesTheBoxWithTheCommand) {
  // A folder below a plain file cannot be written, not even by root.
  WriteFile(dir / "file", {1});
  // The target's parent is the plain file, so the system answers "Not a directory", the reason
  // quoted in the box below. `lib` is searched too but is empty, so the installer does get as far
  // as writing.
  const RuleFolders folders{dir / "file/rules.d", {dir / "file/rules.d", lib}};
  const auto result = Install(folders);
  EXPECT_EQ(result.status, RuleStatus::Failed);
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].caption, "Driver Install");
  EXPECT_EQ(host.boxes[0].text,
            "Driver install to Linux\n\nRule Path: " + (dir / "file/rules.d/60-cartivo.rules") +
                "\n\nThe rule could not be written there (Not a directory).\n"
                "Install it from a terminal with:\nsudo cartivo-cli install-rules");
}

TEST_F(RuleInstall, ASymlinkPlantedAtThePathIsNeitherFollowedNorReplaced) {
  const std::string target = dir / "elsewhere";
  fs::create_symlink(target, etc + "/60-cartivo.rules");
  // A dangling link is not an installed rule, and writing through it is refused.
  const auto result = InstallRuleFile({etc, {lib}});
  EXPECT_EQ(result.status, RuleStatus::Failed);
  // The target never existed; a write that followed the link would have created it.
  EXPECT_FALSE(fs::exists(target));
}

TEST(UdevRule, EmbeddedRuleGrantsTheSeatAccessAndNoWorldWritableMode) {
  const std::string rule = EmbeddedRule();
  EXPECT_NE(rule.find("ATTRS{idVendor}==\"4670\""), std::string::npos);
  EXPECT_NE(rule.find("ATTRS{idProduct}==\"9394\""), std::string::npos);
  EXPECT_TRUE(RuleIsSafe(rule));
  // A rule passes when it has the uaccess tag and no mode that lets others write. The last octal
  // digit decides: 0660 ends in 0 and passes, while 0666 and 0662 both contain the write bit 2.
  // The := form of assignment counts like =. 0664 gives others no write access, but that rule
  // fails for lack of the tag.
  struct Case {
    const char* rule;
    bool safe;
  } const cases[] = {
      {R"(SUBSYSTEM=="usb", TAG+="uaccess")", true},
      {R"(SUBSYSTEM=="usb", TAG+="uaccess", MODE="0660", GROUP="plugdev")", true},
      {R"(SUBSYSTEM=="usb", TAG+="uaccess", MODE="0666")", false},
      {R"(SUBSYSTEM=="usb", TAG+="uaccess", MODE:="0662")", false},
      {R"(SUBSYSTEM=="usb", MODE="0664")", false},  // no seat access
  };
  for (const auto& c : cases) EXPECT_EQ(RuleIsSafe(c.rule), c.safe) << c.rule;
}

TEST(UdevRule, CommandQuotesAPathTheShellWouldSplit) {
  EXPECT_EQ(InstallRulesCommand("/usr/bin/cartivo-cli"), "sudo /usr/bin/cartivo-cli install-rules");
  EXPECT_EQ(InstallRulesCommand("/opt/my tools/cartivo-cli"),
            "sudo '/opt/my tools/cartivo-cli' install-rules");
  // Single quotes keep $x from being expanded. The quote inside the path closes the string,
  // follows as \' and opens a new one: '/o' then \' then 'k/$x', which the shell joins back into
  // /o'k/$x.
  EXPECT_EQ(InstallRulesCommand("/o'k/$x"), "sudo '/o'\\''k/$x' install-rules");
}

TEST(UdevRule, FoldersComeFromTheSettingWhenGiven) {
  ::setenv("CARTIVO_RULES_DIRS", "/a/b::/c", 1);
  // The first folder listed becomes the target and the search keeps the given order. The empty
  // entry between the two colons is dropped, leaving two folders.
  const RuleFolders given = DefaultRuleFolders();
  ::unsetenv("CARTIVO_RULES_DIRS");
  EXPECT_EQ(given.target, "/a/b");
  EXPECT_EQ(given.search, (std::vector<std::string>{"/a/b", "/c"}));
  // The variable belongs to the whole process, so it has to be gone before this call for the
  // system's own folders to come back.
  const RuleFolders system = DefaultRuleFolders();
  EXPECT_EQ(system.target, "/etc/udev/rules.d");
  EXPECT_EQ(system.search[1], "/usr/lib/udev/rules.d");
}

}  // namespace
}  // namespace cartivo::testing
