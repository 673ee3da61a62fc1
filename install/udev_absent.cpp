// The udev rule in a build for a system without udev (the Windows cross-build):
// there is nothing to install, and install-rules says so. Linux builds use udev_rule.cpp.
#include "install/udev_rule.h"

#include "support/operation_host.h"

namespace cartivo {

namespace {
constexpr const char* kNoRuleHere = "udev rules exist on Linux only; this system needs none of them";
}  // namespace

RuleFolders DefaultRuleFolders() { return {}; }

RuleInstallResult InstallRuleFile(const RuleFolders&) { return {RuleStatus::Failed, "", kNoRuleHere}; }

std::string InstallRulesCommand(const std::string& cliPath) { return cliPath + " install-rules"; }

std::string DriverInstallText(const RuleInstallResult& result, const std::string&) {
  return "Driver install: " + result.error + ".";
}

RuleInstallResult InstallDriverFiles(OperationHost&, const RuleFolders& folders, const std::string&) {
  return InstallRuleFile(folders);
}

bool RuleIsSafe(std::string_view) { return false; }

}  // namespace cartivo
