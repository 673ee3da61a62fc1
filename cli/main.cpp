#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "card/identify.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_parser.h"
#include "link/session.h"
#include "support/operation_host.h"

using namespace cartivo;

namespace {

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

int Connect(CliContext& ctx, const ParsedCommandLine& line) {
  Session& session = ctx.session;
  CliHost& host = ctx.host;
  // Only a command that writes makes a new card image; a read from a mistyped
  // path would otherwise answer with an empty card.
  const std::string& adapter = line.adapter;
  if (adapter.starts_with("sim:") && !line.command->writesCard && !Exists(adapter.substr(4))) {
    std::fprintf(stderr,
                 "Device Disconnected: there is no such card image \"%s\".\n"
                 "The commands that write create it; or select another with --adapter.\n",
                 adapter.substr(4).c_str());
    return kExitFailed;
  }
  ApplyPageOption(ctx);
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
  return CheckPage(ctx);
}

}  // namespace

int main(int argc, char** argv) {
  ParsedCommandLine line;
  if (const int status = ParseCommandLine(argc, argv, line); status >= 0) return status;

  CliHost host(line.yes, line.quiet);
  Session session(host);
  host.SetSession(&session);
  session.adapterAddress = line.adapter;
  session.createMissingImage = line.command->writesCard;
  CliContext ctx{session, host, line.args};

  if (line.command->needsAdapter) {
    if (const int status = Connect(ctx, line); status >= 0) return status;
  }
  const int status = line.command->run(ctx);
  host.FinishLine();
  return status;
}
