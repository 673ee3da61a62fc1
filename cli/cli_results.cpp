// What the commands print after the engines: the checksums of files read, and
// with a DAT (--dat) whether it knows each file.
#include <cstdio>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "cli/cli_report.h"
#include "link/session.h"
#include "support/dat_index.h"
#include "support/text_util.h"

namespace cartivo {

std::string DatJsonFields(const DatIndex& dat, const Digests& digests) {
  const DatEntry* entry = dat.Find(digests);
  return ",\"dat\":" + JsonQuote(DatVerdict(dat, digests)) +
         ",\"datMatch\":" + (entry ? JsonQuote(entry->name) : std::string("null"));
}

void PrintChecksums(CliContext& ctx) {
  const auto& files = ctx.host.ReadFiles();
  if (ctx.args.Has("json")) {
    std::printf("{\"files\":[");
    for (size_t i = 0; i < files.size(); ++i) {
      const Digests d = files[i].second.Result();
      std::printf("%s\n {\"path\":%s,\"size\":%lld,\"crc32\":\"%s\",\"sha1\":\"%s\",\"sha256\":\"%s\"%s}",
                  i ? "," : "", JsonQuote(files[i].first).c_str(), static_cast<long long>(d.size),
                  d.crc32.c_str(), d.sha1.c_str(), d.sha256.c_str(),
                  ctx.dat ? DatJsonFields(*ctx.dat, d).c_str() : "");
    }
    std::printf("]}\n");
    JsonAnswerPrinted();
    return;
  }
  for (const auto& [path, digests] : files) {
    const Digests d = digests.Result();
    std::printf("CRC32 %s  SHA-1 %s  %s\n", d.crc32.c_str(), d.sha1.c_str(), path.c_str());
    if (ctx.dat) std::printf("%s: %s\n", path.c_str(), DatVerdict(*ctx.dat, d).c_str());
  }
}

}  // namespace cartivo
