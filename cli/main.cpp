#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "card/identify.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "link/session.h"
#include "support/operation_host.h"
#include "support/version.h"

using namespace cartivo;

namespace {

void PrintHelp() {
  std::printf("cartivo-cli %s: writes and reads Game Boy flash cards\n\n", VersionText().c_str());
  std::printf("usage: cartivo-cli [--adapter ADDR] [--yes] [--quiet] COMMAND ...\n\n");
  for (const CliCommand* c = kCliCommands; c->name; ++c) std::printf("  %s\n", c->usage);
  std::printf(
      "\nADDR is \"usb\" (the default: the first USB adapter) or sim:PATH, a simulated\n"
      "adapter over the chip image PATH (created as an erased 8 MiB chip when missing).\n"
      "--page N selects the card page (1-based). Exit status: 0 done, 1 failed, 2 bad usage.\n");
}

bool InList(const char* list, const std::string& name) {
  const std::string spaced = std::string(" ") + list + " ";
  return spaced.find(" " + name + " ") != std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  std::string adapter;
  if (const char* env = std::getenv("CARTIVO_ADAPTER")) adapter = env;
  bool yes = false;
  bool quiet = false;
  std::vector<std::string> rest;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--adapter") {
      if (i + 1 >= argc) return Usage("--adapter needs an address");
      adapter = argv[++i];
    } else if (arg.starts_with("--adapter=")) {
      adapter = arg.substr(10);
    } else if (arg == "--yes" || arg == "-y") {
      yes = true;
    } else if (arg == "--quiet" || arg == "-q") {
      quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return kExitOk;
    } else if (arg == "--version") {
      std::printf("cartivo-cli %s\n", VersionText().c_str());
      return kExitOk;
    } else {
      rest.push_back(arg);
    }
  }
  if (rest.empty()) {
    PrintHelp();
    return kExitUsage;
  }
  const CliCommand* command = nullptr;
  for (const CliCommand* c = kCliCommands; c->name; ++c) {
    if (rest[0] == c->name) command = c;
  }
  if (!command) return Usage("unknown command \"" + rest[0] + "\"");

  CommandArgs args;
  for (size_t i = 1; i < rest.size(); ++i) {
    const std::string& arg = rest[i];
    if (arg.starts_with("--") && arg.size() > 2) {
      const auto eq = arg.find('=');
      const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
      if (!InList(command->valueOptions, name) && !InList(command->flagOptions, name)) {
        return Usage("unknown option --" + name + " for " + command->name);
      }
      if (eq != std::string::npos) {
        args.options.emplace_back(name, arg.substr(eq + 1));
      } else if (InList(command->valueOptions, name)) {
        if (i + 1 >= rest.size()) return Usage("--" + name + " needs a value");
        args.options.emplace_back(name, rest[++i]);
      } else {
        args.options.emplace_back(name, "");
      }
    } else {
      args.positional.push_back(arg);
    }
  }

  CliHost host(yes, quiet);
  Session session(host);
  host.SetSession(&session);
  session.adapterAddress = adapter;
  session.createMissingImage = true;
  CliContext ctx{session, host, args};

  if (command->needsAdapter) {
    if (!ApplyPageOption(ctx)) return Usage("--page takes a page number from 1");
    if (!Reconnect(session)) {
      host.FinishLine();
      std::fprintf(stderr,
                   "Device Disconnected: no adapter found%s.\n"
                   "Plug in the USB adapter, or select one with --adapter usb or "
                   "--adapter sim:PATH.\n",
                   adapter.empty() ? "" : (" at \"" + adapter + "\"").c_str());
      return kExitFailed;
    }
    if (!session.ChipKnown) {
      host.FinishLine();
      std::fprintf(stderr, "Device Disconnected: the card answers %s.\n", session.titleHint.c_str());
      if (!host.Status(kPanelOperation).empty()) {
        std::fprintf(stderr, "%s\n", host.Status(kPanelOperation).c_str());
      }
      return kExitFailed;
    }
    if (const int status = CheckPage(ctx); status >= 0) return status;
  }
  const int status = command->run(ctx);
  host.FinishLine();
  return status;
}
