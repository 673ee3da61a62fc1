/*
 * Places the embedded udev rule in a rules folder when no searched folder holds a file of its
 * name, and builds the texts that tell the user about it. InstallDriverFiles runs InstallRuleFile,
 * which looks through the search folders before it fetches the resource and creates the file; the
 * status, path and error it returns then decide what DriverInstallText says. RuleIsSafe works on
 * rule text alone and touches no file.
 */
#include "install/udev_rule.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "support/file_util.h"
#include "support/outcome.h"
#include "support/resources.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

// Empty items are dropped, so "/a::/b:" gives "/a" and "/b", and ":" gives an empty list.
std::vector<std::string> SplitFolders(const std::string& list) {
  std::vector<std::string> out;
  size_t from = 0;
  for (;;) {
    const size_t colon = list.find(':', from);
    const std::string item = list.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
    if (!item.empty()) out.push_back(item);
    if (colon == std::string::npos) return out;
    from = colon + 1;
  }
}

// Creates the file exclusively (no symlink followed, nothing replaced) and
// writes all bytes; a failed write removes what was created. "" on success.
std::string WriteNewFile(const std::string& path, std::span<const uint8_t> bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return std::strerror(errno);
  size_t done = 0;
  int error = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 sets no errno, so a full disk is reported in its place; a short
      // write is no error, and the loop goes on from the bytes already taken.
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  // udev reads rules as root, but a rule is also meant to be readable by everyone.
  if (error == 0 && ::fchmod(fd, 0644) != 0) error = errno;
  // close can report a delayed write error, but an earlier error is kept because it is the first
  // cause.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return std::strerror(error);
  }
  return "";
}

bool ShellSafe(const std::string& word) {
  // An empty word needs quotes, since unquoted it would vanish from the command line.
  if (word.empty()) return false;
  for (unsigned char c : word) {
    if (!std::isalnum(c) && !std::strchr("_./-+", c)) return false;
  }
  return true;
}

}  // namespace

RuleFolders DefaultRuleFolders() {
  if (const char* dirs = std::getenv("CARTIVO_RULES_DIRS"); dirs && *dirs) {
    RuleFolders folders;
    folders.search = SplitFolders(dirs);
    // A value such as ":" is set but names no folder, so the standard folders below still apply.
    if (!folders.search.empty()) {
      folders.target = folders.search.front();
      return folders;
    }
  }
  return {"/etc/udev/rules.d", {"/etc/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"}};
}

RuleInstallResult InstallRuleFile(const RuleFolders& folders) {
  for (const auto& folder : folders.search) {
    const std::string path = AddBackslash(folder) + kUdevRuleFileName;
    if (FileExists(path)) return {RuleStatus::Present, path, ""};
  }
  // The status starts as Failed, so the failing paths only fill in error; path is set before
  // anything can fail, so the message can name it.
  RuleInstallResult result;
  result.path = AddBackslash(folders.target) + kUdevRuleFileName;
  const auto rule = FindResource(kUdevRuleResource, kUdevRuleResourceType);
  if (rule.empty()) {
    result.error = "this program carries no rule";
    return result;
  }
  result.error = WriteNewFile(result.path, rule);
  if (result.error.empty()) result.status = RuleStatus::Installed;
  return result;
}

std::string InstallRulesCommand(const std::string& cliPath) {
  std::string quoted = cliPath;
  if (!ShellSafe(cliPath)) {
    quoted = "'";
    // Nothing can be escaped inside single quotes, so each quote in the path closes the string,
    // adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
    for (char c : cliPath) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
  }
  return "sudo " + quoted + " install-rules";
}

std::string DriverInstallText(const RuleInstallResult& result, const std::string& command) {
  std::string text = "Driver install to Linux\n\nRule Path: " + result.path;
  if (result.status == RuleStatus::Failed) {
    text += "\n\nThe rule could not be written there (" + result.error +
            ").\nInstall it from a terminal with:\n" + command;
  } else {
    text += "\n\nPlug the adapter in again to use it.";
  }
  return text;
}

RuleInstallResult InstallDriverFiles(const RuleFolders& folders, const std::string& command, Notice* told) {
  const RuleInstallResult result = InstallRuleFile(folders);
  // When the rule is already present, told keeps whatever the caller put in it; it may also be
  // null.
  if (result.status != RuleStatus::Present && told) {
    *told = {MessageLevel::Info, kDriverInstallCaption, DriverInstallText(result, command),
             MsgIcon::Information};
  }
  return result;
}

bool RuleIsSafe(std::string_view rule) {
  const std::string text(rule);
  if (text.find("TAG+=\"uaccess\"") == std::string::npos) return false;
  // MODE="0666", MODE:="0662" ...: any mode whose last digit lets others write.
  static const std::regex kMode(R"re(MODE\s*:?=\s*"0*[0-7]{0,3}[2367]")re");
  // The digits 2, 3, 6 and 7 are those with the write bit (2) set. "0662" matches, with its last 2
  // taken by the final set; "0660" ends in 0 and does not.
  return !std::regex_search(text, kMode);
}

}  // namespace cartivo
