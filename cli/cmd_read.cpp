// read, dump, sram-read and sram-write.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "cli/cli.h"
#include "cli/cli_host.h"
#include "link/session.h"
#include "ops/flows.h"
#include "support/file_util.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A 1-based index as `list` prints it, or a title; -1 when nothing matches.
long FindRow(const Session& s, const std::string& key) {
  char* end = nullptr;
  const long index = std::strtol(key.c_str(), &end, 10);
  if (!key.empty() && *end == '\0') {
    return index >= 1 && static_cast<size_t>(index) <= s.cardRows.size() ? index - 1 : -1;
  }
  for (size_t i = 0; i < s.cardRows.size(); ++i) {
    if (Latin1ToUtf8(s.cardRows[i].title) == key) return static_cast<long>(i);
  }
  return -1;
}

}  // namespace

int CmdRead(CliContext& ctx) {
  Session& s = ctx.session;
  if (s.cardRows.empty()) return Fail(ctx, "No games on this page.");
  std::vector<size_t> rows;
  for (const auto& key : ctx.args.positional) {
    const long row = FindRow(s, key);
    if (row < 0) return Usage("no game \"" + key + "\" on this page (see cartivo-cli list)");
    rows.push_back(static_cast<size_t>(row));
  }
  if (rows.empty()) {
    for (size_t i = 0; i < s.cardRows.size(); ++i) rows.push_back(i);
  }
  std::string target = ctx.args.Get("out");
  if (rows.size() == 1) {
    const std::string name = GameFileName(s.cardRows[rows[0]].title) + ".gb";
    if (target.empty()) target = name;
    else if (IsFolder(target)) target = AddBackslash(target) + name;
  } else {
    if (target.empty()) target = ".";
    if (!IsFolder(target)) return Fail(ctx, "\"" + target + "\" is not a folder.");
  }
  return ReadGames(s, rows, target) ? kExitOk : Fail(ctx, "Read failed.");
}

int CmdDump(CliContext& ctx) {
  const std::string out = ctx.args.Get("out");
  const std::string sizeText = ctx.args.Get("size");
  if (out.empty() || sizeText.empty()) return Usage("dump needs --size K and --out FILE");
  int index = -1;
  for (int i = 0; i < kReadSizeCount; ++i) {
    if (std::to_string(ReadSizeBytes(i) / 1024) == sizeText) index = i;
  }
  if (index < 0) return Usage("--size takes 32, 64, 128, ... 16384 (KiB)");
  return AdvancedRead(ctx.session, index, out) ? kExitOk : Fail(ctx, "Read failed.");
}

int CmdSramRead(CliContext& ctx) {
  if (ctx.args.positional.size() != 1) return Usage("sram-read needs one file");
  return ReadSaveRam(ctx.session, ctx.args.positional[0]) ? kExitOk : Fail(ctx, "Read failed.");
}

int CmdSramWrite(CliContext& ctx) {
  if (ctx.args.positional.size() != 1) return Usage("sram-write needs one file");
  const std::string& path = ctx.args.positional[0];
  if (!IsRegularFile(path)) return Fail(ctx, "Cannot open \"" + path + "\": no such file.");
  return WriteSaveRam(ctx.session, path) ? kExitOk : Fail(ctx, "Write failed.");
}

}  // namespace cartivo
