// What each system is told about the adapter's USB set-up. The texts of every
// system are held here, on Linux, where the program is tested; a build picks its
// own system's.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "install/usb_setup.h"

namespace cartivo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(UsbSetup, EachSystemsTextNamesTheDeviceAndWhatItNeeds) {
  struct Case {
    const char* what;
    HostSystem system;
    std::vector<std::string> names;
    std::vector<std::string> never;
  };
  const Case cases[] = {
      // The device, the driver and both ways of binding it, step by step.
      {"Windows",
       HostSystem::Windows,
       {"4670:9394", "WinUSB", "once", "Zadig", "List All Devices", "Install Driver", "Device Manager",
        "Update driver", "WinUSB Device", "unplug"},
       {"udev", "sudo", "install-rules"}},
      // Nothing to do, and why.
      {"macOS",
       HostSystem::MacOS,
       {"4670:9394", "no driver", "vendor-class"},
       {"udev", "sudo", "WinUSB", "Zadig"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text(UsbSetupText(c.system));
    for (const std::string& name : c.names) EXPECT_THAT(text, HasSubstr(name));
    for (const std::string& name : c.never) EXPECT_THAT(text, Not(HasSubstr(name)));
  }
  // Linux's set-up is the rule's, with its own texts.
  EXPECT_EQ(UsbSetupText(HostSystem::Linux), "");
}

// The window on Linux still places the rule where the setting or the system says.
TEST(UsbSetup, OnLinuxTheWindowsRuleFoldersAreTheRulesOwn) {
  ::setenv("CARTIVO_RULES_DIRS", "/a/b:/c", 1);
  const RuleFolders given = RuleFoldersHere();
  ::unsetenv("CARTIVO_RULES_DIRS");
  EXPECT_EQ(given.target, "/a/b");
  EXPECT_EQ(given.search, (std::vector<std::string>{"/a/b", "/c"}));
  EXPECT_EQ(RuleFoldersHere().target, "/etc/udev/rules.d");
}

}  // namespace
}  // namespace cartivo::testing
