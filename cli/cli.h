// cartivo-cli: commands over the same engines as the window.
#pragma once

#include <string>
#include <vector>

#include "support/dat_index.h"
#include "support/outcome.h"

namespace cartivo {

class Session;
class CliHost;
struct Digests;
struct Failure;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Options a command was given, as parsed from its own arguments.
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
  const DatIndex* dat = nullptr;  // known-good dumps the files read are held against
};

// Checks an option's value; returns what is wrong with it, or "" when it is fine.
using ValueCheck = std::string (*)(const std::string& value);

struct CliOption {
  const char* name;                 // long name without the dashes: "page"
  const char* valueName = nullptr;  // "N", "PATH"; nullptr for a flag
  const char* help = "";
  ValueCheck check = nullptr;
  bool required = false;
  const char* conflictsWith = nullptr;  // an option of the same command it cannot go with
};

// One command: adding a command is one row of kCliCommands and its handler.
struct CliCommand {
  const char* name;
  int (*run)(CliContext&);
  const char* synopsis;  // "list [--page N] [--json]"
  const char* summary;   // one line for the command list
  std::vector<CliOption> options = {};
  const char* argsName = nullptr;  // "ROM"; nullptr when the command takes no arguments
  const char* argsHelp = "";
  int minArgs = 0;
  int maxArgs = 0;  // -1: no limit
  bool needsAdapter = true;
  bool writesCard = false;  // may create a missing sim card image; else the image is opened read-only
  // The option naming the file the command reads into ("out"), "" for its first
  // argument, nullptr when it writes no file: standard output given there carries the data only.
  const char* output = nullptr;
  bool checksDat = false;  // says of each file whether the DAT (--dat) knows it
};

// The command table.
extern const std::vector<CliCommand> kCliCommands;

// Option value checks shared by the commands.
std::string CheckPageValue(const std::string& value);
std::string CheckNotEmpty(const std::string& value);
std::string CheckDumpSize(const std::string& value);       // 32, 64, ... 16384 (KiB)
std::string CheckPortRegisters(const std::string& value);  // sixteen hexadecimal digits

// A failure with its cause named: "Error Code: 110: the adapter did not answer in
// time" (the link's code as the status bar shows it, then what it means).
std::string NamedFailureText(const Failure& failure);

// Shared steps of the commands.
int Fail(CliContext& ctx, const std::string& message);  // prints, exit 1
int Usage(const std::string& message);                  // prints, exit 2
// A listing that broke off is no answer and no base for a read or a write:
// the exit status to return then (1, after saying so), else -1.
int ListingFailure(CliContext& ctx);
// Applies --page N (1-based) to the session before connecting.
void ApplyPageOption(CliContext& ctx);
// Prints the checksums of the files a read wrote (stdout; with --json as JSON),
// and with a DAT what it says of each.
void PrintChecksums(CliContext& ctx, const std::vector<MadeFile>& files);
// Loads the DAT the command line names (--dat, CARTIVO_DAT) before the card is
// touched. -1 when it is in `dat`; otherwise the exit status, with `why` saying
// what stopped it: kExitUsage when this build cannot read DAT files at all (the
// option asks for what the build lacks), kExitFailed when this file cannot be used.
int LoadDatOption(const std::string& path, DatIndex& dat, std::string& why,
                  bool readerBuilt = DatReaderBuilt());
// ,"dat":"matches: NAME","datMatch":"NAME" (null when no entry matches): the
// fields a file's JSON object gets with a DAT.
std::string DatJsonFields(const DatIndex& dat, const Digests& digests);
// "games":[...],\n "summary":"..." (and "error" when the listing broke off): the
// selected page's listing as `list --json` gives it, for every JSON answer that
// shows what a page holds.
std::string GamesJsonFields(const Session& s);
// With --json: prints `fields` as the command's JSON answer, {FIELDS}. True when it did.
bool PrintJsonAnswer(CliContext& ctx, const std::string& fields);
// A read that failed: with --json its failure object names the files it wrote
// before ("files":[...], as a successful read gives them).
void AddWrittenFilesToFailure(CliContext& ctx, const std::vector<MadeFile>& files);
// Asks before files that exist are replaced (answered by --yes); true to go on.
bool ConfirmReplace(CliContext& ctx, const std::vector<std::string>& paths);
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
int CmdCheck(CliContext& ctx);
int CmdTest(CliContext& ctx);
int CmdPorts(CliContext& ctx);
int CmdInstallRules(CliContext& ctx);

}  // namespace cartivo
