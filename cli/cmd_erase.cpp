// erase, format and blank-check.
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "link/session.h"
#include "ops/flows.h"
#include "ops/format.h"
#include "support/text_util.h"

namespace cartivo {

namespace {
int FormatOrEraseCommand(CliContext& ctx, bool erase) {
  const bool wholeChip = ctx.args.Has("chip");
  // The question comes before FormatOrErase, so a refusal ends the command while the chip is still
  // untouched.
  if (!ctx.host.Ask(FormatQuestion(ctx.session, erase, wholeChip)))
    return Fail(ctx, "Cancelled: nothing was changed.");
  const Outcome outcome = FormatOrErase(ctx.session, erase, wholeChip);
  ctx.host.Tell(outcome);
  // Tell has passed on the outcome itself; this adds the general line that names the command that
  // failed.
  if (!outcome) return Fail(ctx, erase ? "Erase failed." : "Format failed.");
  // What was cleared, and the page as it is listed now.
  PrintJsonAnswer(ctx, std::string("\"chip\":") + (wholeChip ? "true" : "false") +
                           ",\"page\":" + std::to_string(ctx.session.selectedPage + 1) + ",\n " +
                           GamesJsonFields(ctx.session));
  return kExitOk;
}
}  // namespace

int CmdErase(CliContext& ctx) { return FormatOrEraseCommand(ctx, true); }
int CmdFormat(CliContext& ctx) { return FormatOrEraseCommand(ctx, false); }

int CmdBlankCheck(CliContext& ctx) {
  const Outcome outcome = BlankCheckChip(ctx.session);
  ctx.host.Tell(outcome);
  // Returns without a Fail line of its own: what Tell was given is the whole result.
  if (!outcome) return kExitFailed;
  // Only a successful outcome gets this far, so "blank" is always true in this answer.
  PrintJsonAnswer(ctx, "\"blank\":true,\"size\":" + std::to_string(WholeChipRange(ctx.session)));
  return kExitOk;
}

}  // namespace cartivo
