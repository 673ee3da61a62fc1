/*
 * Steps the commands share: looking up options, checking and applying --page, wording failures and
 * asking before files are replaced. The page option passes through three of them in order:
 * CheckPageValue judges the text, ApplyPageOption stores it as an index before connecting, and
 * CheckPage looks afterwards whether identification could select it. ListingFailure and CheckPage
 * return -1 to let the command go on; any other value is its exit status.
 */
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "card/card_text.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_report.h"
#include "link/session.h"
#include "support/atomic_output.h"
#include "support/chips.h"
#include "support/file_util.h"
#include "support/link_errors.h"
#include "support/status_text.h"

namespace cartivo {

bool CommandArgs::Has(const std::string& name) const {
  for (const auto& [key, value] : options) {
    if (key == name) return true;
  }
  return false;
}

// The first match wins when an option is given twice. A flag is stored with an empty value, so Get
// returns "" for it and not the fallback; use Has to test for flags.
std::string CommandArgs::Get(const std::string& name, const std::string& fallback) const {
  for (const auto& [key, value] : options) {
    if (key == name) return value;
  }
  return fallback;
}

std::string NamedFailureText(const Failure& f) {
  const std::string text = FailureText(f);
  // Only a link failure with a positive cause has a code to explain; other failures keep their
  // plain text.
  if (f.kind != FailKind::Transport || f.cause <= 0) return text;
  // The link's numbers are Cartivo's own, the same on every system.
  return text + ": " +
         (f.cause == kLinkTimedOut ? std::string("the adapter did not answer in time")
                                   : LinkErrorText(f.cause));
}

int Fail(CliContext& ctx, const std::string& message) {
  // After a stop the failure is reported as the stop itself, whatever message the command passed.
  ctx.host.Error(ctx.host.Interrupted() ? ctx.host.StopText() : message);
  return kExitFailed;
}

// Goes by the state the last listing left in the session, so call it after the card was listed.
int ListingFailure(CliContext& ctx) {
  const Session& s = ctx.session;
  if (CardListError(s).empty()) return -1;
  const std::string page = s.selectedPage >= 0 ? PageItemText(s.selectedPage) : "the page";
  return Fail(ctx, "The games of " + page + " could not be listed (" + CardListError(s) +
                       "); nothing was done on them.");
}

int Usage(const std::string& message) {
  // One hint: a message that names where to look ("see cartivo-cli list") needs no second.
  const bool hinted = message.find("(see cartivo-cli ") != std::string::npos;
  SayError(message, "cartivo-cli: ", hinted ? "" : " (see cartivo-cli --help)");
  return kExitUsage;
}

namespace {
// A whole positive number that fits a page index; 0 otherwise.
long PageNumber(const std::string& text) {
  char* end = nullptr;
  errno = 0;
  const long page = std::strtol(text.c_str(), &end, 10);
  // strtol alone would accept leading blanks, a sign or trailing text. The digit test refuses " 2"
  // and "+2", the end test "2x", and errno catches numbers too large for a long.
  const bool whole =
      !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) && *end == '\0' && errno == 0;
  return whole && page >= 1 && page <= std::numeric_limits<int32_t>::max() ? page : 0;
}
}  // namespace

std::string CheckPageValue(const std::string& value) {
  return PageNumber(value) ? "" : "takes a page number from 1, not \"" + value + "\"";
}

std::string CheckNotEmpty(const std::string& value) {
  return value.empty() ? "needs a path, not an empty text" : "";
}

void ApplyPageOption(CliContext& ctx) {
  // Page 3 is stored as index 2. Text that is no page number gives 0 - 1 = -1, which IdentifyChip
  // replaces with the first page, so bad values must be refused by CheckPageValue beforehand.
  if (ctx.args.Has("page"))
    ctx.session.PageIndex = static_cast<int32_t>(PageNumber(ctx.args.Get("page")) - 1);
}

bool ConfirmReplace(CliContext& ctx, const std::vector<std::string>& paths) {
  std::vector<std::string> existing;
  for (const auto& path : paths) {
    // Standard output or a pipe is written as it comes; nothing there is replaced.
    if (IsRegularFile(path) && !IsStreamOutput(path)) existing.push_back(path);
  }
  if (existing.empty()) return true;
  // One question covers the whole set, so a yes replaces every existing file; with several, only
  // the first is named beside the count.
  const std::string text = existing.size() == 1
                               ? "\"" + existing[0] + "\" already exists. Do you want to replace it?"
                               : std::to_string(existing.size()) + " files already exist (\"" + existing[0] +
                                     "\", ...). Do you want to replace them?";
  return ctx.host.MsgBox(text, "Replace", MsgButtons::YesNo, MsgIcon::Warning) == kIdYes;
}

int CheckPage(CliContext& ctx) {
  // IdentifyChip leaves -1 when the requested page is beyond the chip's last: --page 3 on a
  // two-page chip is index 2, which is not below 2.
  if (ctx.session.selectedPage >= 0) return -1;
  ctx.host.FinishLine();
  const size_t pages = static_cast<size_t>(ctx.session.pageCount);
  const std::string page = ctx.args.Get("page");
  SayError("--page " + page + ": page " + page + " is not on this card (" + TitleHint(ctx.session) + " has " +
               (pages == 1 ? "page 1 only" : "pages 1 to " + std::to_string(pages)) + ")",
           "cartivo-cli: ");
  return kExitUsage;
}

}  // namespace cartivo
