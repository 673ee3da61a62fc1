// read, dump, sram-read and sram-write.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "card/card_text.h"
#include "cli/cli.h"
#include "cli/cli_host.h"
#include "link/session.h"
#include "ops/flows.h"
#include "ops/format.h"
#include "ops/save_name.h"
#include "ops/write_engine.h"
#include "support/atomic_output.h"
#include "support/chips.h"
#include "support/file_util.h"
#include "support/platform.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

// The error_code form does not throw for a path that is missing or cannot be examined; the answer
// is then false.
bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(platform::PathFromUtf8(path), ec);
}

// Both marks are negative and so can't be mistaken for a row. CmdRead tests for kAmbiguous first,
// because its test for a missing game accepts any negative number.
constexpr long kNoRow = -1;
constexpr long kAmbiguous = -2;

// A 1-based index as `list` prints it, or a title that names exactly one game.
long FindRow(const Session& s, const std::string& key) {
  char* end = nullptr;
  const long index = std::strtol(key.c_str(), &end, 10);
  // The key is a number only if strtol read it to its end: "3" gives row 2, while "3 Games" stops
  // at the space and is looked up as a title. A key that is wholly a number is never tried as a
  // title.
  if (!key.empty() && *end == '\0') {
    // 0, negative numbers and numbers past the last row give kNoRow. One too large for a long is
    // clamped by strtol and so falls outside the range too.
    return index >= 1 && static_cast<size_t>(index) <= s.cardRows.size() ? index - 1 : kNoRow;
  }
  long found = kNoRow;
  for (size_t i = 0; i < s.cardRows.size(); ++i) {
    // Row titles are Latin-1 and are converted before the comparison, which must match exactly,
    // upper and lower case included.
    if (Latin1ToUtf8(s.cardRows[i].title) != key) continue;
    if (found != kNoRow) return kAmbiguous;
    found = static_cast<long>(i);
  }
  return found;
}

constexpr const char* kNothingRead = "Cancelled: no file was replaced.";

// The read size list's item for a size in KiB; -1 when it is not one of them.
int DumpSizeIndex(const std::string& kib) {
  for (int i = 0; i < kReadSizeCount; ++i) {
    // Compares texts, not numbers, so "032" or "32k" is refused without any parsing.
    if (std::to_string(ReadSizeBytes(i) / 1024) == kib) return i;
  }
  return -1;
}

}  // namespace

std::string CheckDumpSize(const std::string& value) {
  return DumpSizeIndex(value) >= 0 ? "" : "takes 32, 64, 128, ... 16384 (KiB), not \"" + value + "\"";
}

int CmdRead(CliContext& ctx) {
  Session& s = ctx.session;
  // A negative status means the listing is complete. After a broken one the rows can't be relied
  // on to choose games from.
  if (const int status = ListingFailure(ctx); status >= 0) return status;
  if (s.cardRows.empty()) return Fail(ctx, "No games on this page.");
  std::vector<size_t> rows;
  for (const auto& key : ctx.args.positional) {
    const long row = FindRow(s, key);
    if (row == kAmbiguous) {
      return Usage("\"" + key +
                   "\" names more than one game on this page; give its number (see cartivo-cli list)");
    }
    if (row < 0) return Usage("no game \"" + key + "\" on this page (see cartivo-cli list)");
    // A game named twice is read once.
    if (std::find(rows.begin(), rows.end(), static_cast<size_t>(row)) == rows.end()) {
      // Rows stay in the order in which they were named.
      rows.push_back(static_cast<size_t>(row));
    }
  }
  // No game named means the whole page. The page was found not to be empty above, so `rows` holds
  // at least one entry from here on.
  if (rows.empty()) {
    for (size_t i = 0; i < s.cardRows.size(); ++i) rows.push_back(i);
  }
  std::string target = ctx.args.Get("out");
  // For a single game --out may be a file name or an existing folder, which then gets the game's
  // own name with ".gb". Several games need a folder, by default the current one, and it has to
  // exist already.
  if (rows.size() == 1) {
    const std::string name = GameFileName(s.cardRows[rows[0]].title) + ".gb";
    if (target.empty())
      target = name;
    else if (IsFolder(target))
      target = AddBackslash(target) + name;
  } else {
    if (target.empty()) target = ".";
    if (!IsFolder(target)) return Fail(ctx, "\"" + target + "\" is not a folder.");
  }
  // Asks about all target files at once, before the first one is read.
  if (!ConfirmReplace(ctx, GameFiles(s, rows, target))) return Fail(ctx, kNothingRead);
  const Outcome read = ReadGames(s, rows, target);
  ctx.host.Tell(read);
  if (!read) {
    // Games read before the failure are already on disk, so the JSON failure object lists them.
    AddWrittenFilesToFailure(ctx, read.files);
    return Fail(ctx, "Read failed.");
  }
  PrintChecksums(ctx, read.files);
  return kExitOk;
}

int CmdDump(CliContext& ctx) {
  const std::string out = ctx.args.Get("out");
  // Relies on the size having passed CheckDumpSize; the index is used below without a test for -1.
  const int index = DumpSizeIndex(ctx.args.Get("size"));
  // Past the chip the adapter answers 0xFF: a file of "nothing" that looks like a dump.
  const int64_t chip = WholeChipRange(ctx.session);
  // A size equal to the chip's is allowed. With a 4 MiB chip, 4096 passes, while 8192 is refused
  // with "give at most 4096".
  if (ReadSizeBytes(index) > chip) {
    return Usage("--size " + ctx.args.Get("size") + " is more than the chip holds (" +
                 TitleHint(ctx.session) + ": " + std::to_string(chip / 1024) + " KiB); give at most " +
                 std::to_string(chip / 1024));
  }
  if (!ConfirmReplace(ctx, {out})) return Fail(ctx, kNothingRead);
  const Outcome read = AdvancedRead(ctx.session, index, out);
  ctx.host.Tell(read);
  if (!read) return Fail(ctx, "Read failed.");
  PrintChecksums(ctx, read.files);
  return kExitOk;
}

int CmdSramRead(CliContext& ctx) {
  const Session& s = ctx.session;
  // Without a name: a dated backup here, beside (never over) the earlier ones.
  // Its name is taken by making the file: two runs at once never share one.
  const bool dated = ctx.args.positional.empty();
  int error = 0;
  const std::string path = dated ? TakeDatedSaveName("", s.cardRows.empty() ? "" : s.cardRows.front().title,
                                                     std::chrono::system_clock::now(), error)
                                 : ctx.args.positional[0];
  // `error` can only be set by TakeDatedSaveName; with a name from the command line it stays 0.
  if (error != 0) return Fail(ctx, "File create error! (" + path + ": " + std::strerror(error) + ")");
  // A dated name was newly taken by this run, so there is nothing to ask about; a name given by
  // the user may belong to an existing file.
  if (!dated && !ConfirmReplace(ctx, {path})) return Fail(ctx, kNothingRead);
  const Outcome read = ReadSaveRam(ctx.session, path, dated);
  ctx.host.Tell(read);
  if (!read) return Fail(ctx, "Read failed.");
  // Tells the user the name, which they did not choose. With --json the path is in the "files"
  // list instead.
  if (dated && !ctx.args.Has("json")) std::printf("Saved as %s\n", path.c_str());
  PrintChecksums(ctx, read.files);
  return kExitOk;
}

int CmdSramWrite(CliContext& ctx) {
  const std::string& path = ctx.args.positional[0];
  if (!IsRegularFile(path)) return Fail(ctx, "Cannot open \"" + path + "\": no such file.");
  const int64_t size = FileSizeByName(path);
  // An empty file is refused before anything is prepared, whereas one that is too long only draws
  // a warning and is cut to kSaveRamSize.
  if (size == 0) return Fail(ctx, "\"" + path + "\" is empty (0 bytes); nothing was written.");
  if (size > kSaveRamSize) {
    ctx.host.FinishLine();
    std::fprintf(
        stderr, "Warning: \"%s\" holds %lld bytes; save RAM takes the first %lld, the rest is not written.\n",
        path.c_str(), static_cast<long long>(size), static_cast<long long>(kSaveRamSize));
  }
  // Has to run before the question, because it supplies the question's text and the name for the
  // backup.
  const SaveRamReplace replace = PrepareSaveRamReplace(ctx.session, path, !ctx.args.Has("no-backup"));
  ctx.host.Tell(replace.outcome);
  if (!replace.outcome) return Fail(ctx, "Write failed.");
  if (!ctx.host.Ask(replace.question)) {
    // The backup's name is already set when the question is asked, so a refusal has to release it.
    // It is empty when there is no backup.
    if (!replace.backup.empty()) ReleaseOutputName(replace.backup);
    return Fail(ctx, "Cancelled: the save RAM was not changed.");
  }
  const Outcome written = ReplaceSaveRam(ctx.session, path, !ctx.args.Has("no-verify"), replace.backup);
  ctx.host.Tell(written);
  if (!written) return Fail(ctx, "Write failed.");
  // The backup's name, once it holds the card's old save RAM.
  const std::string backup = written.files.empty() ? std::string() : written.files.front().path;
  // The size reported is the part that was written, at most kSaveRamSize, and not the length of a
  // longer file. "backup" is null when no file was made.
  const bool json = PrintJsonAnswer(
      ctx, "\"path\":" + JsonQuote(path) + ",\"size\":" + std::to_string(std::min(size, kSaveRamSize)) +
               ",\"verified\":" + (ctx.args.Has("no-verify") ? "false" : "true") +
               ",\"backup\":" + (backup.empty() ? std::string("null") : JsonQuote(backup)));
  if (!json && !backup.empty()) std::printf("The save RAM it replaced is in %s\n", backup.c_str());
  return kExitOk;
}

}  // namespace cartivo
