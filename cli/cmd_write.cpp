// write and flash: the burn list to a page, or a whole file from address 0.
#include <cstdio>

#include "burn/burn_list.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "link/session.h"
#include "ops/flows.h"
#include "support/file_util.h"

namespace cartivo {

int CmdWrite(CliContext& ctx) {
  BurnList list;
  for (const auto& path : ctx.args.positional) list.AddFile(path, ctx.host);
  // As the Add command does, whatever was added.
  ctx.session.SetPage(ctx.session.PageBase);
  if (list.Items().empty()) return Fail(ctx, "Nothing to write: no ROM file could be added.");
  std::fprintf(stderr, "%s\n", list.FreeCaption().c_str());
  for (const auto& item : list.Items()) {
    std::fprintf(stderr, "  %-6s %s\n", item.sizeText.c_str(), item.path.c_str());
  }
  switch (WriteBurnList(ctx.session, list, ctx.args.Has("color"))) {
    case Outcome::Done:
      return kExitOk;
    case Outcome::Declined:
      return Fail(ctx, "Cancelled: the card was not changed.");
    case Outcome::Failed:
      break;
  }
  return Fail(ctx, "Write failed.");
}

int CmdFlash(CliContext& ctx) {
  const std::string& path = ctx.args.positional[0];
  if (!IsRegularFile(path)) return Fail(ctx, "Cannot open \"" + path + "\": no such file.");
  return AdvancedWrite(ctx.session, path) ? kExitOk : Fail(ctx, "Write failed.");
}

}  // namespace cartivo
