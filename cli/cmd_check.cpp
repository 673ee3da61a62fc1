// check: the header checks of ROM files, without an adapter.
#include <cstdio>

#include "burn/burn_list.h"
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

// What Write would make of the file beyond its own header: a patch beside it that
// cannot be applied or lengthens the game past its header, a size code the card
// cannot list. Adds the problems; the patched length, or -1 without a patch.
int64_t CheckAsWritten(const std::string& path, HeaderCheck& c) {
  const WrittenGame game = ReadWrittenGame(path);
  if (!game.error.empty()) c.problems.push_back("the IPS patch beside it cannot be applied: " + game.error);
  if (const std::string unlisted = UnlistedSizeCode(game.header); !unlisted.empty()) {
    c.problems.push_back(unlisted + "; the write refuses it");
  }
  if (const std::string note = PatchedPastHeaderText(game); !note.empty()) c.problems.push_back(note);
  return game.patched ? game.header.size : -1;
}

void PrintJson(const std::vector<std::string>& paths, const std::vector<HeaderCheck>& checks,
               const std::vector<int64_t>& patchedSizes, size_t unsound, const DatIndex* dat) {
  std::printf("{\"files\":[");
  for (size_t i = 0; i < checks.size(); ++i) {
    const HeaderCheck& c = checks[i];
    std::printf("%s\n {\"path\":%s,\"readable\":%s", i ? "," : "", JsonQuote(paths[i]).c_str(),
                c.readable ? "true" : "false");
    if (c.readable) {
      std::printf(
          ",\"size\":%lld,\"title\":%s,\"logo\":%s,\"sizeCode\":%s,\"sizeFromCode\":%lld,"
          "\"headerChecksum\":%s,\"headerSum\":%s,\"globalChecksum\":%s,\"globalSum\":%s",
          static_cast<long long>(c.fileSize), JsonQuote(Latin1ToUtf8(c.title)).c_str(),
          c.logoOk ? "true" : "false", Hex(c.sizeCode, 2).c_str(), static_cast<long long>(c.sizeFromCode),
          Hex(c.headerChecksum, 2).c_str(), Hex(c.headerSum, 2).c_str(), Hex(c.globalChecksum, 4).c_str(),
          Hex(c.globalSum, 4).c_str());
      if (patchedSizes[i] >= 0) std::printf(",\"patchedSize\":%lld", static_cast<long long>(patchedSizes[i]));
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
    std::printf(",\n \"error\":%s", JsonQuote(std::to_string(unsound) + " of " +
                                              std::to_string(checks.size()) + " files have problems")
                                        .c_str());
  }
  std::printf("}\n");
  JsonAnswerPrinted();
}

}  // namespace

int CmdCheck(CliContext& ctx) {
  const auto& paths = ctx.args.positional;
  std::vector<HeaderCheck> checks;
  std::vector<int64_t> patchedSizes;
  size_t unsound = 0;
  for (const auto& path : paths) {
    checks.push_back(CheckRomFile(path));
    HeaderCheck& c = checks.back();
    patchedSizes.push_back(c.readable ? CheckAsWritten(path, c) : -1);
    if (!c.readable) c.problems.push_back("cannot be read: no such file, or not a readable file");
    if (!c.problems.empty()) ++unsound;
  }
  if (ctx.args.Has("json")) {
    PrintJson(paths, checks, patchedSizes, unsound, ctx.dat);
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
