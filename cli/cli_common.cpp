#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "link/session.h"

namespace cartivo {

bool CommandArgs::Has(const std::string& name) const {
  for (const auto& [key, value] : options) {
    if (key == name) return true;
  }
  return false;
}

std::string CommandArgs::Get(const std::string& name, const std::string& fallback) const {
  for (const auto& [key, value] : options) {
    if (key == name) return value;
  }
  return fallback;
}

int Fail(CliContext& ctx, const std::string& message) {
  ctx.host.FinishLine();
  std::fprintf(stderr, "%s\n", ctx.host.Interrupted() ? "Stopped (Ctrl-C)." : message.c_str());
  return kExitFailed;
}

int Usage(const std::string& message) {
  std::fprintf(stderr, "cartivo-cli: %s (see cartivo-cli --help)\n", message.c_str());
  return kExitUsage;
}

bool ApplyPageOption(CliContext& ctx) {
  if (!ctx.args.Has("page")) return true;
  const std::string text = ctx.args.Get("page");
  char* end = nullptr;
  const long page = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || page < 1 || page > 64) return false;
  ctx.session.PageIndex = static_cast<int32_t>(page - 1);
  return true;
}

int CheckPage(CliContext& ctx) {
  if (ctx.session.selectedPage >= 0) return -1;
  ctx.host.FinishLine();
  std::fprintf(stderr, "cartivo-cli: page %s is not on this card (%s has %zu page(s))\n",
               ctx.args.Get("page").c_str(), ctx.session.titleHint.c_str(),
               ctx.session.pageItems.size());
  return kExitUsage;
}

}  // namespace cartivo
