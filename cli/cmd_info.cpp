// info and list: what is connected and what the selected page holds.
#include <cstdio>
#include <string>

#include "card/card_text.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_report.h"
#include "link/session.h"
#include "support/chips.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

void PrintJson(const Session& s) {
  const ChipInfo* chip = FindChip(s.chipId);
  std::printf("{\"adapter\":%s,\"chipId\":\"%s\",\"chip\":%s,\"pages\":%d,\"page\":%d,\n %s}\n",
              JsonQuote(s.GetLink()->Address()).c_str(), HexPadded(s.chipId, 4).c_str(),
              JsonQuote(chip ? chip->model : kUnknownChip).c_str(), chip ? chip->pages : 0,
              s.selectedPage + 1, GamesJsonFields(s).c_str());
  JsonAnswerPrinted();
}

// The page's summary line, or what stands in for it when the listing broke off.
std::string SummaryLine(const Session& s) {
  return CardListError(s).empty() ? CardSummary(s) : "not listed to the end (" + CardListError(s) + ")";
}

// JSON carries the failure in its "error" field; text output says it on stderr.
int Finish(CliContext& ctx) {
  if (CardListError(ctx.session).empty()) return kExitOk;
  if (ctx.args.Has("json")) return kExitFailed;
  return ListingFailure(ctx);
}

}  // namespace

int CmdInfo(CliContext& ctx) {
  const Session& s = ctx.session;
  if (ctx.args.Has("json")) {
    PrintJson(s);
    return Finish(ctx);
  }
  const ChipInfo* chip = FindChip(s.chipId);
  std::printf("Adapter: %s\n", s.GetLink()->Address().c_str());
  std::printf("Chip:    %s (%u MiB, %d page(s))\n", TitleHint(s).c_str(), chip->size >> 20, chip->pages);
  std::printf("Page:    %s\n", PageItemText(s.selectedPage).c_str());
  std::printf("Card:    %s\n", SummaryLine(s).c_str());
  return Finish(ctx);
}

int CmdList(CliContext& ctx) {
  const Session& s = ctx.session;
  if (ctx.args.Has("json")) {
    PrintJson(s);
    return Finish(ctx);
  }
  std::printf("%s\n", PageItemText(s.selectedPage).c_str());
  if (!s.cardRows.empty()) std::printf("  #  Offset    Size   Game Name\n");
  for (size_t i = 0; i < s.cardRows.size(); ++i) {
    const CardRow& row = s.cardRows[i];
    std::printf("%3zu  0x%06X  %-5s  %s\n", i + 1, static_cast<unsigned>(row.offset), row.sizeText.c_str(),
                DisplayTitle(row.title).c_str());
  }
  if (CardListError(s).empty()) std::printf("%s\n", CardSummary(s).c_str());
  return Finish(ctx);
}

}  // namespace cartivo
