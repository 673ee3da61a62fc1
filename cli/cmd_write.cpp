// write and flash: the burn list to a page, or a whole file from address 0.
#include <cstdio>

#include "burn/burn_list.h"
#include "burn/header_check.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "link/session.h"
#include "ops/flows.h"
#include "ops/write_engine.h"
#include "support/file_util.h"
#include "support/operation_host.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

// A broken header is worth a warning before the write, never a refusal: home-made
// programs and patched games often carry one and run all the same.
void WarnAboutHeaders(const std::vector<std::string>& paths) {
  for (const auto& path : paths) {
    if (!IsRegularFile(path)) continue;  // the burn list says why it cannot add it
    for (const auto& problem : CheckRomFile(path).problems) {
      std::fprintf(stderr, "Warning: %s: %s\n", path.c_str(), problem.c_str());
    }
  }
}

const char* JsonBool(bool value) { return value ? "true" : "false"; }

// How much the write sent: "blocks" it covered and "unchangedBlocks" it left as
// they were; both null after a full write.
std::string BlocksJson(const WriteReport& report) {
  if (report.unchangedBlocks < 0) return ",\"blocks\":null,\"unchangedBlocks\":null";
  return ",\"blocks\":" + std::to_string(report.blocks) +
         ",\"unchangedBlocks\":" + std::to_string(report.unchangedBlocks);
}

// The titles of the games that stayed where the page held them and of those
// placed anew; both null when the write did not look (a full write, one game).
std::string PlacementJson(const WriteReport& report) {
  if (!report.placementTold) return ",\"kept\":null,\"placed\":null";
  const auto titles = [](const std::vector<std::string>& list) {
    std::string json;
    for (const auto& title : list) json += (json.empty() ? "" : ",") + JsonQuote(Latin1ToUtf8(title));
    return "[" + json + "]";
  };
  return ",\"kept\":" + titles(report.kept) + ",\"placed\":" + titles(report.placed);
}

// The files written, as the burn list took them, with the page listed afterwards.
std::string WriteJson(CliContext& ctx, const BurnList& list, const WriteReport& report) {
  std::string files;
  for (const auto& item : list.Items()) {
    files += std::string(files.empty() ? "" : ",") + "\n {\"path\":" + JsonQuote(item.path) +
             ",\"title\":" + JsonQuote(Latin1ToUtf8(item.title)) + ",\"size\":" + std::to_string(item.size) +
             ",\"sizeText\":" + JsonQuote(item.sizeText) + "}";
  }
  return "\"page\":" + std::to_string(ctx.session.selectedPage + 1) +
         ",\"verified\":" + JsonBool(!ctx.args.Has("no-verify")) + BlocksJson(report) +
         PlacementJson(report) + ",\"files\":[" + files + "],\n " + GamesJsonFields(ctx.session);
}

}  // namespace

int CmdWrite(CliContext& ctx) {
  if (const int status = ListingFailure(ctx); status >= 0) return status;
  WarnAboutHeaders(ctx.args.positional);
  BurnList list;
  size_t refused = 0;
  for (const auto& path : ctx.args.positional) {
    // An empty file is no game: written, it would only format the page's games away.
    if (IsRegularFile(path) && FileSizeByName(path) == 0) {
      ctx.host.MsgBox("Cannot add \"" + path + "\": the file is empty (0 bytes).", "Error", MsgButtons::Ok,
                      MsgIcon::Error);
      ++refused;
    } else if (Notice refusal; list.AddFile(path, &refusal) != AddResult::Added) {
      ctx.host.MsgBox(refusal.text, refusal.caption, MsgButtons::Ok, refusal.icon);
      ++refused;
    }
  }
  // The user named a set of games: writing another set (the rest) would replace the
  // page's games by something nobody asked for.
  if (refused > 0) {
    return Fail(ctx, std::to_string(refused) + " of the " + std::to_string(ctx.args.positional.size()) +
                         " named files could not be taken; nothing was written.");
  }
  // As the Add command does.
  ctx.session.SetPage(ctx.session.PageBase);
  if (!ctx.host.Quiet()) {
    std::fprintf(stderr, "%s\n", list.FreeCaption().c_str());
    for (const auto& item : list.Items()) {
      std::fprintf(stderr, "  %-6s %s\n", item.sizeText.c_str(), item.path.c_str());
    }
  }
  // A game alone goes to the page without the menu, whose option --color is.
  if (ctx.args.Has("color") && list.Items().size() == 1) {
    std::fprintf(stderr,
                 "Warning: --color does nothing for one game: it is written alone, without the menu.\n");
  }
  const Outcome check = CheckBurnListWrite(ctx.session, list);
  ctx.host.Tell(check);
  if (!check) return Fail(ctx, "Write failed.");
  if (const Question overwrite = OverwriteGamesQuestion(ctx.session);
      overwrite.Asked() && !ctx.host.Ask(overwrite)) {
    return Fail(ctx, "Cancelled: the card was not changed.");
  }
  WriteReport report;
  const Outcome written = WriteBurnList(ctx.session, list, ctx.args.Has("color"), !ctx.args.Has("no-verify"),
                                        ctx.args.Has("full"), &report);
  ctx.host.Tell(written);
  if (!written) return Fail(ctx, "Write failed.");
  if (!ctx.host.Quiet()) {
    for (const auto& line : PlacementLines(report)) std::fprintf(stderr, "%s\n", line.c_str());
  }
  PrintJsonAnswer(ctx, WriteJson(ctx, list, report));
  return kExitOk;
}

int CmdFlash(CliContext& ctx) {
  const std::string& path = ctx.args.positional[0];
  if (!IsRegularFile(path)) return Fail(ctx, "Cannot open \"" + path + "\": no such file.");
  WarnAboutHeaders({path});
  // The window's advanced panel is out of a casual user's way; here one word would
  // overwrite the start of the card, so it asks as the page write does.
  if (ctx.host.MsgBox("Are you sure to overwrite the card from address 0?", "Write", MsgButtons::YesNo,
                      MsgIcon::Question) != kIdYes) {
    return Fail(ctx, "Cancelled: the card was not changed.");
  }
  WriteReport report;
  const Outcome written =
      AdvancedWrite(ctx.session, path, !ctx.args.Has("no-verify"), ctx.args.Has("full"), &report);
  ctx.host.Tell(written);
  if (!written) return Fail(ctx, "Write failed.");
  PrintJsonAnswer(ctx, "\"path\":" + JsonQuote(path) +
                           ",\"offset\":0,\"size\":" + std::to_string(FileSizeByName(path)) +
                           ",\"verified\":" + JsonBool(!ctx.args.Has("no-verify")) + BlocksJson(report));
  return kExitOk;
}

}  // namespace cartivo
