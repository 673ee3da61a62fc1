// erase, format and blank-check.
#include "cli/cli.h"
#include "link/session.h"
#include "ops/flows.h"

namespace cartivo {

namespace {
int FormatOrEraseCommand(CliContext& ctx, bool erase) {
  switch (FormatOrErase(ctx.session, erase, ctx.args.Has("chip"))) {
    case Outcome::Done:
      return kExitOk;
    case Outcome::Declined:
      return Fail(ctx, "Cancelled: nothing was changed.");
    case Outcome::Failed:
      break;
  }
  return Fail(ctx, erase ? "Erase failed." : "Format failed.");
}
}  // namespace

int CmdErase(CliContext& ctx) { return FormatOrEraseCommand(ctx, true); }
int CmdFormat(CliContext& ctx) { return FormatOrEraseCommand(ctx, false); }

int CmdBlankCheck(CliContext& ctx) {
  return BlankCheckChip(ctx.session) ? kExitOk : kExitFailed;
}

}  // namespace cartivo
