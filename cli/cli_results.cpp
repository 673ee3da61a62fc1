// What the commands print after the engines: the checksums of files read, and
// with a DAT (--dat) whether it knows each file.
#include <cstdio>

#include "card/card_text.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_report.h"
#include "link/session.h"
#include "support/dat_index.h"
#include "support/text_util.h"

namespace cartivo {

std::string GamesJsonFields(const Session& s) {
  std::string text = "\"games\":[";
  for (size_t i = 0; i < s.cardRows.size(); ++i) {
    const CardRow& row = s.cardRows[i];
    text += (i ? ",{\"title\":" : "{\"title\":") + JsonQuote(Latin1ToUtf8(row.title)) +
            ",\"offset\":" + std::to_string(row.offset) + ",\"size\":" + std::to_string(row.size) +
            ",\"sizeText\":" + JsonQuote(row.sizeText) + "}";
  }
  // Rows beside a failed listing are only what was found before it failed, and
  // the page has no summary then: it would count nothing, or not what the rows show.
  const std::string error = CardListError(s);
  text += "],\n \"summary\":" + (error.empty() ? JsonQuote(CardSummary(s)) : std::string("null"));
  if (!error.empty()) text += ",\n \"error\":" + JsonQuote(error);
  return text;
}

bool PrintJsonAnswer(CliContext& ctx, const std::string& fields) {
  if (!ctx.args.Has("json")) return false;
  std::printf("{%s}\n", fields.c_str());
  JsonAnswerPrinted();
  return true;
}

std::string DatJsonFields(const DatIndex& dat, const Digests& digests) {
  const DatEntry* entry = dat.Find(digests);
  return ",\"dat\":" + JsonQuote(DatVerdict(dat, digests)) +
         ",\"datMatch\":" + (entry ? JsonQuote(entry->name) : std::string("null"));
}

namespace {
// "files":[{"path":...,"size":...,"crc32":...,"sha1":...,"sha256":...}, ...]: the
// files a read wrote.
std::string FilesJson(const CliContext& ctx, const std::vector<MadeFile>& files) {
  std::string text = "\"files\":[";
  for (size_t i = 0; i < files.size(); ++i) {
    const Digests& d = files[i].digests;
    text += std::string(i ? "," : "") + "\n {\"path\":" + JsonQuote(files[i].path) +
            ",\"size\":" + std::to_string(d.size) + ",\"crc32\":\"" + d.crc32 + "\",\"sha1\":\"" + d.sha1 +
            "\",\"sha256\":\"" + d.sha256 + "\"" + (ctx.dat ? DatJsonFields(*ctx.dat, d) : "") + "}";
  }
  return text + "]";
}
}  // namespace

void AddWrittenFilesToFailure(CliContext& ctx, const std::vector<MadeFile>& files) {
  if (ctx.args.Has("json")) AddJsonFailureFields("," + FilesJson(ctx, files));
}

void PrintChecksums(CliContext& ctx, const std::vector<MadeFile>& files) {
  if (PrintJsonAnswer(ctx, FilesJson(ctx, files))) return;
  for (const auto& [path, d] : files) {
    std::printf("CRC32 %s  SHA-1 %s  %s\n", d.crc32.c_str(), d.sha1.c_str(), path.c_str());
    if (ctx.dat) std::printf("%s: %s\n", path.c_str(), DatVerdict(*ctx.dat, d).c_str());
  }
}

}  // namespace cartivo
