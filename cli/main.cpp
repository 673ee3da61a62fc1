
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "adapters/adapter_table.h"
#include "card/card_text.h"
#include "card/identify.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_parser.h"
#include "cli/cli_report.h"
#include "cli/new_image.h"
#include "link/run_log.h"
#include "link/session.h"
#include "support/atomic_output.h"
#include "support/dat_index.h"
#include "support/operation_host.h"
#include "support/platform.h"

using namespace cartivo;

namespace {

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(platform::PathFromUtf8(path), ec);
}

int Connect(CliContext& ctx, const ParsedCommandLine& line) {
  Session& session = ctx.session;
  CliHost& host = ctx.host;
  // Only a command that writes makes a new card image; a read from a mistyped
  // path would otherwise answer with an empty card.
  const std::string& adapter = line.adapter;
  const std::string image = ParseAdapterAddress(adapter).path;
  if (!image.empty() && !line.command->writesCard && !Exists(image)) {
    SayError("Device Disconnected: there is no such card image \"" + image + "\".");
    std::fprintf(stderr, "The commands that write create it; or select another with --adapter.\n");
    return kExitFailed;
  }
  ApplyPageOption(ctx);
  host.HoldFailures();
  const bool connected = Reconnect(session);
  // A card that does not answer is told on one line with the failure that made it so.
  const bool unanswered = connected && !session.ChipKnown && host.FailureSaid().kind != FailKind::None;
  host.ReleaseFailures(!unanswered);
  // Ctrl-C while the page was being listed: stop here, before any command runs.
  if (host.Interrupted()) return Fail(ctx, "");
  if (!connected && !session.openError.empty()) {
    host.Error("Device Disconnected: " + session.openError + ".");
    std::fprintf(stderr, "Select another adapter with %s.\n", AdapterFormList("--adapter ").c_str());
    return kExitFailed;
  }
  if (!connected) {
    host.Error("Device Disconnected: no adapter found" +
               (adapter.empty() ? std::string() : " at \"" + adapter + "\"") + ".");
    std::fprintf(stderr, "Plug in the USB adapter, or select one with %s.\n",
                 AdapterFormList("--adapter ").c_str());
    return kExitFailed;
  }
  if (!session.ChipKnown) {
    const std::string cause = unanswered ? " (" + NamedFailureText(host.FailureSaid()) + ")" : "";
    host.Error("Device Disconnected: the card answers " + TitleHint(session) + cause + ".");
    return kExitFailed;
  }
  if (const int status = CheckPage(ctx); status >= 0) return status;
  // Every command stands on the link the listing just used: when a frame of it
  // failed, nothing more is sent. info and list report the broken listing themselves.
  const std::string name = line.command->name;
  return name == "info" || name == "list" ? -1 : ListingFailure(ctx);
}

// --log FILE and -v: the run's log, headed with the command line. False (after
// saying why) when the file cannot be opened: the run does nothing then.
bool StartLog(CliHost& host, const ParsedCommandLine& line, int argc, char** argv) {
  LineMirror mirror;
  if (line.verbose) {
    mirror = [&host](const std::string& text) {
      host.FinishLine();  // a progress bar may be on the line
      std::fputs(text.c_str(), stderr);
    };
  }
  std::string error;
  if (!StartCommandLog(host, line.logFile, std::move(mirror), "cartivo-cli", &error)) {
    SayError("--log " + line.logFile + ": the log cannot be written (" + error + ")", "cartivo-cli: ");
    return false;
  }
  if (RunLog* log = host.Log()) {
    std::string text = "command line:";
    for (int i = 1; i < argc; ++i) {
      const std::string arg = argv[i];
      text += arg.empty() || arg.find(' ') != std::string::npos ? " \"" + arg + "\"" : " " + arg;
    }
    log->Info(text);
  }
  return true;
}

// The run's outcome as the log's last line.
void LogExit(CliHost& host, int status) {
  RunLog* log = host.Log();
  if (!log) return;
  if (status == kExitOk) {
    log->Info("exit status 0");
  } else {
    const std::string said = LastErrorSaid();
    log->Error("exit status " + std::to_string(status) + (said.empty() ? "" : ": " + said));
  }
}

// The file the command reads into, as the user named it; "" when it writes none.
std::string OutputTarget(const ParsedCommandLine& line) {
  const char* option = line.command->output;
  if (option == nullptr) return "";
  if (*option != '\0') return line.args.Get(option);
  return line.args.positional.empty() ? "" : line.args.positional.front();
}

}  // namespace

int main(int argc, char** argv) {
  // A dump to standard output is the card's bytes, whatever the system does to line ends.
  platform::UseBinaryStandardStreams();
  platform::UseUtf8Console();
  // Paths and titles are UTF-8 inside, whatever the system's code page.
  std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  argv = pointers.data();
  ParsedCommandLine line;
  if (const int status = ParseCommandLine(argc, argv, line); status >= 0) return FinishRun(status);

  // Data on standard output is the data and nothing else: every text goes to stderr.
  if (const std::string out = OutputTarget(line); !out.empty() && IsStandardOutput(out)) {
    ReserveStandardOutputForData(out);
  }
  CliHost host(line.yes, line.quiet);
  if (!StartLog(host, line, argc, argv)) return FinishRun(kExitFailed);
  Session session(host);
  host.SetSession(&session);
  // Ctrl-C is the Stop click: the running engine ends at its next block.
  session.cancel = &CliHost::StopToken();
  session.adapterAddress = line.adapter.empty() ? DefaultAdapterAddress() : line.adapter;
  session.openAdapter =
      AdapterOpenerWith({.createMissing = line.command->writesCard, .readOnly = !line.command->writesCard});
  CliContext ctx{session, host, line.args};

  // A DAT that cannot be used is told before the card is touched, not after a long read.
  DatIndex dat;
  if (line.command->checksDat && !line.dat.empty()) {
    std::string why;
    if (const int status = LoadDatOption(line.dat, dat, why); status >= 0) {
      host.Error(why + ".");
      return FinishRun(status);
    }
    ctx.dat = &dat;
  }
  const NewSimImage made(line.adapter, line.command->needsAdapter && line.command->writesCard);

  int status = line.command->needsAdapter ? Connect(ctx, line) : -1;
  if (status < 0) status = line.command->run(ctx);
  // A stop that came after the last step that looks for one still ends the run as
  // stopped; the results are flushed first, so that a closed pipe is among them.
  FlushStandardOutput();
  if (status == kExitOk && host.Interrupted()) status = Fail(ctx, "");
  host.FinishLine();
  made.TakeBackIfUnused(session, status);
  status = CheckStandardOutput(status);  // results that never arrived are no success
  LogExit(host, status);
  return FinishRun(status);
}
