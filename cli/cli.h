// cartivo-cli: commands over the same engines as the window.
#pragma once

#include <string>
#include <vector>

namespace cartivo {

class Session;
class CliHost;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Options a command takes, parsed from its own arguments.
struct CommandArgs {
  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> options;  // --name value, or --flag ""

  bool Has(const std::string& name) const;
  std::string Get(const std::string& name, const std::string& fallback = "") const;
};

struct CliContext {
  Session& session;
  CliHost& host;
  CommandArgs args;
};

struct CliCommand {
  const char* name;
  int (*run)(CliContext&);
  const char* usage;
  const char* valueOptions;  // options that take a value, space separated
  const char* flagOptions;   // options without a value, space separated
  bool needsAdapter;
};

// The command table; ends with a null name.
extern const CliCommand kCliCommands[];

// Shared steps of the commands.
int Fail(CliContext& ctx, const std::string& message);  // prints, exit 1
int Usage(const std::string& message);                  // prints, exit 2
// Applies --page N (1-based) to the session before connecting; false when N is not a number.
bool ApplyPageOption(CliContext& ctx);
// After connecting: exit status to return when the requested page is not on the chip, else -1.
int CheckPage(CliContext& ctx);

int CmdInfo(CliContext& ctx);
int CmdList(CliContext& ctx);
int CmdWrite(CliContext& ctx);
int CmdFlash(CliContext& ctx);
int CmdRead(CliContext& ctx);
int CmdDump(CliContext& ctx);
int CmdSramRead(CliContext& ctx);
int CmdSramWrite(CliContext& ctx);
int CmdErase(CliContext& ctx);
int CmdFormat(CliContext& ctx);
int CmdBlankCheck(CliContext& ctx);
int CmdTest(CliContext& ctx);
int CmdPorts(CliContext& ctx);
int CmdInstallRules(CliContext& ctx);

}  // namespace cartivo
