// The adapter's driver on Linux is the kernel's usbfs; what a user needs is a
// udev rule that gives the user at the seat access to the device. At start-up
// the rule carried inside the program is placed when no rules folder holds it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cartivo {

struct Notice;

inline constexpr const char* kUdevRuleFileName = "60-cartivo.rules";
inline constexpr const char* kDriverInstallCaption = "Driver Install";

struct RuleFolders {
  std::string target;               // where a missing rule is written
  std::vector<std::string> search;  // where an installed rule may lie
};

// /etc/udev/rules.d, searched with /usr/lib/udev/rules.d and /lib/udev/rules.d.
// The setting CARTIVO_RULES_DIRS (folders separated by ':') replaces them; its
// first folder is the one written.
RuleFolders DefaultRuleFolders();

enum class RuleStatus { Present, Installed, Failed };

struct RuleInstallResult {
  RuleStatus status = RuleStatus::Failed;
  std::string path;   // the rule found, written, or that could not be written
  std::string error;  // why it could not be written
};

// Writes the embedded rule to the target folder unless a search folder holds a
// file of its name (its content is not looked at). Never replaces a file and
// never leaves a partial one behind.
RuleInstallResult InstallRuleFile(const RuleFolders& folders);

// The command that installs the rule from a terminal, for the program at `cliPath`.
std::string InstallRulesCommand(const std::string& cliPath);
// The text of the "Driver Install" box after an attempt.
std::string DriverInstallText(const RuleInstallResult& result, const std::string& command);

// The start-up step: the check and the copy; after every attempt `told` gets the
// "Driver Install" box for the front end to show. Nothing to show (an empty
// text) when the rule is already there.
RuleInstallResult InstallDriverFiles(const RuleFolders& folders, const std::string& command, Notice* told);

// True when the rule grants access through TAG+="uaccess" and sets no mode that
// others could write through.
bool RuleIsSafe(std::string_view rule);

}  // namespace cartivo
