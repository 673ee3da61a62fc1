// check: the header checks of ROM files, without an adapter.
#include <cstdio>

#include "burn/header_check.h"
#include "cli/cli.h"
#include "cli/cli_report.h"
#include "support/dat_index.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

std::string Hex(unsigned value, int width) { return "\"0x" + HexPadded(value, width) + "\""; }

// The whole file's checksums, for the DAT; false when it cannot be read through.
bool FileDigestsFor(const DatIndex* dat, const std::string& path, Digests& digests) {
  return dat != nullptr && DigestFile(path, digests);
}

void PrintJson(const std::vector<std::string>& paths, const std::vector<HeaderCheck>& checks,
               size_t unsound, const DatIndex* dat) {
  std::printf("{\"files\":[");
  for (size_t i = 0; i < checks.size(); ++i) {
    const HeaderCheck& c = checks[i];
    std::printf("%s\n {\"path\":%s,\"readable\":%s", i ? "," : "", JsonQuote(paths[i]).c_str(),
                c.readable ? "true" : "false");
    if (c.readable) {
      std::printf(",\"size\":%lld,\"title\":%s,\"logo\":%s,\"sizeCode\":%s,\"sizeFromCode\":%lld,"
                  "\"headerChecksum\":%s,\"headerSum\":%s,\"globalChecksum\":%s,\"globalSum\":%s",
                  static_cast<long long>(c.fileSize), JsonQuote(Latin1ToUtf8(c.title)).c_str(),
                  c.logoOk ? "true" : "false", Hex(c.sizeCode, 2).c_str(),
                  static_cast<long long>(c.sizeFromCode), Hex(c.headerChecksum, 2).c_str(),
                  Hex(c.headerSum, 2).c_str(), Hex(c.globalChecksum, 4).c_str(),
                  Hex(c.globalSum, 4).c_str());
      if (Digests d; FileDigestsFor(dat, paths[i], d)) std::printf("%s", DatJsonFields(*dat, d).c_str());
    }
    std::printf(",\"problems\":[");
    for (size_t k = 0; k < c.problems.size(); ++k) {
      std::printf("%s%s", k ? "," : "", JsonQuote(c.problems[k]).c_str());
    }
    std::printf("]}");
  }
  std::printf("]");
  if (unsound > 0) {
    std::printf(",\n \"error\":%s",
                JsonQuote(std::to_string(unsound) + " of " + std::to_string(checks.size()) +
                          " files have problems").c_str());
  }
  std::printf("}\n");
  JsonAnswerPrinted();
}

}  // namespace

int CmdCheck(CliContext& ctx) {
  const auto& paths = ctx.args.positional;
  std::vector<HeaderCheck> checks;
  size_t unsound = 0;
  for (const auto& path : paths) {
    checks.push_back(CheckRomFile(path));
    HeaderCheck& c = checks.back();
    if (!c.readable) c.problems.push_back("cannot be read: no such file, or not a readable file");
    if (!c.problems.empty()) ++unsound;
  }
  if (ctx.args.Has("json")) {
    PrintJson(paths, checks, unsound, ctx.dat);
  } else {
    for (size_t i = 0; i < checks.size(); ++i) {
      if (checks[i].problems.empty()) {
        // The title is the file's data: shown without its control characters.
        std::printf("%s: ok (%s)\n", paths[i].c_str(), DisplayTitle(checks[i].title).c_str());
      }
      for (const auto& problem : checks[i].problems) {
        std::printf("%s: %s\n", paths[i].c_str(), problem.c_str());
      }
      if (Digests d; checks[i].readable && FileDigestsFor(ctx.dat, paths[i], d)) {
        std::printf("%s: %s\n", paths[i].c_str(), DatVerdict(*ctx.dat, d).c_str());
      }
    }
  }
  return unsound == 0 ? kExitOk : kExitFailed;
}

}  // namespace cartivo
