// erase, format and blank-check.
#include "cli/cli.h"
#include "link/session.h"
#include "ops/flows.h"
#include "ops/format.h"
#include "support/text_util.h"

namespace cartivo {

namespace {
int FormatOrEraseCommand(CliContext& ctx, bool erase) {
  switch (FormatOrErase(ctx.session, erase, ctx.args.Has("chip"))) {
    // Only Done prints an answer, and only with --json; a text run gets no line from here.
    // selectedPage counts from 0 and the output from 1, so 0 is reported as "page":1.
    case Outcome::Done:
      // What was cleared, and the page as it is listed now.
      PrintJsonAnswer(ctx, std::string("\"chip\":") + (ctx.args.Has("chip") ? "true" : "false") +
                               ",\"page\":" + std::to_string(ctx.session.selectedPage + 1) + ",\n " +
                               GamesJsonFields(ctx.session));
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
  // No answer is printed on this path, so with --json the error object comes from FinishRun.
  if (!BlankCheckChip(ctx.session)) return kExitFailed;
  // The size is in bytes, the whole chip's range.
  PrintJsonAnswer(ctx, "\"blank\":true,\"size\":" + std::to_string(WholeChipRange(ctx.session)));
  return kExitOk;
}

}  // namespace cartivo
