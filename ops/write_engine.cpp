#include "ops/write_engine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <set>
#include <vector>

#include "burn/burn_list.h"
#include "burn/ips.h"
#include "burn/page_image.h"
#include "burn/rom_header.h"
#include "burn/temp_guard.h"
#include "link/session.h"
#include "ops/format.h"
#include "ops/log_text.h"
#include "ops/progress.h"
#include "ops/read_back.h"
#include "ops/read_engine.h"
#include "ops/write_order.h"
#include "ops/write_plan.h"
#include "support/chips.h"
#include "support/file_util.h"
#include "support/log.h"
#include "support/temp_file.h"
#include "support/text_util.h"
#include "support/work_folder.h"

namespace cartivo {

namespace {

// How much of the file a write reads at once: whole blocks, sent one by one.
constexpr int64_t kSourceChunk = 2048 * kBlockData;
static_assert(kSourceChunk % kBlockData == 0);

std::string PageOverflowMessage(int64_t end) {
  return "The data does not fit in one page: it would end at 0x" + HexPadded(static_cast<uint32_t>(end), 6) +
         ", past the page end 0x" + HexPadded(static_cast<uint32_t>(kPageSize), 6) + ". Nothing was written.";
}

// "PATH: reason" for a source file that could not be opened; a folder or a device
// in its place is refused before it is opened.
std::string OpenFailure(const std::string& path) {
  const int error = errno;
  const bool exists = FileSizeByName(path) >= 0;
  if (exists && !IsRegularFile(path)) return path + ": not a regular file";
  return path + ": " + std::strerror(exists ? error : ENOENT);
}

struct OpenedSource {
  FileHandle file;                // the named file, the patched copy, the padded game or the page image
  std::string cause;              // why the source could not be opened, when known
  bool fail = false;              // the engine ends at once, with `ended`
  Outcome ended;                  // its failure and notices then
  std::vector<PlacedGame> games;  // a page image's games, per list item (none for any other source)
};

// A failure reported now, kept for the write's outcome; false, to end the step.
bool Told(OperationHost& host, Failure& why, const Failure& failure) {
  why = failure;
  host.Fail(failure);
  return false;
}
// A transfer failed: the session reported it (ReadBlock) or `report` does so now.
bool TransferFailed(Session& s, Failure& why, bool report = false) {
  why = {FailKind::Transport, -1, 0, s.LastError(), ""};
  if (report) s.ReportError();
  return false;
}
// The IPS patch error's box: its caption is the front end's own name.
void TellPatchError(OpenedSource& opened, OperationHost& host, const std::string& why) {
  opened.ended.Notify(MessageLevel::Error, "", kIpsPatchErrorText, MsgIcon::Error);
  if (!why.empty()) {
    opened.ended.failure = {FailKind::Patch, -1, 0, 0, why};
    host.Fail(opened.ended.failure);
  }
  opened.ended.ending = Ending::Failed;
  opened.fail = true;
}

// Picks the source as the Write button, the advanced write and the save RAM write
// need it. The early failures end it with their failure and notices in `ended`.
OpenedSource OpenSource(Session& s, const WriteSource& source, TempFileGuard& temp) {
  OperationHost& host = s.Host();
  OpenedSource opened;
  if (!source.path.empty()) {
    if (IsRegularFile(source.path)) opened.file = FileHandle(source.path, "rb");
    if (!opened.file) opened.cause = OpenFailure(source.path);
    return opened;
  }
  const auto& items = source.burnList->Items();
  if (items.size() == 1) {
    std::string path = items.front().path;
    std::string why;
    const IpsResult patch = ApplyIpsPatch(path, &why);
    if (patch == IpsResult::PatchError) {
      TellPatchError(opened, host, why);
      return opened;
    }
    if (patch == IpsResult::Patched) temp.Reset(path);
    if (IsRegularFile(path)) opened.file = FileHandle(path, "rb");
    if (!opened.file) {
      opened.ended.Fail({FailKind::FileOpen, -1, 0, 0, OpenFailure(path)});
      host.Fail(opened.ended.failure);
      opened.fail = true;
      return opened;
    }
    // A patch may lengthen the game; a source past the page end would overwrite the next page.
    if (const int64_t size = FileSizeOfHandle(opened.file.get()); size > kPageSize) {
      opened.ended.Notify(MessageLevel::Error, "Error", PageOverflowMessage(size), MsgIcon::Error);
      opened.ended.Fail();
      opened.fail = true;
      return opened;
    }
    // Shorter than its header says: what the card held there before would be
    // read back as part of it.
    LoneGame padded = PadLoneGame(opened.file.get());
    if (!padded.cause.empty()) {
      opened.file = FileHandle();
      opened.cause = padded.cause;  // "File open error!" below, like a page image that cannot be made
    } else if (padded.file) {
      opened.file = std::move(padded.file);
    }
    return opened;
  }
  PageImageResult image = BuildPageImage(*source.burnList, source.color);
  for (Notice& notice : image.notices) opened.ended.notices.push_back(std::move(notice));
  switch (image.status) {
    case PageImageStatus::Ok:
      opened.file = std::move(image.file);
      opened.games = std::move(image.games);
      break;
    case PageImageStatus::MenuMissing:
      opened.ended.Fail({FailKind::PageImage, -1, 0, 0, ""});
      host.Fail(opened.ended.failure);
      opened.fail = true;
      break;
    case PageImageStatus::PatchError:
      TellPatchError(opened, host, image.cause);
      break;
    case PageImageStatus::TooLarge:
      opened.ended.Notify(MessageLevel::Error, "Error", image.message, MsgIcon::Error);
      opened.ended.Fail();
      opened.fail = true;
      break;
    case PageImageStatus::FileOpenError:
      opened.cause = image.cause;
      break;  // "File open error!" below, like any source that cannot be opened
  }
  return opened;
}

// The erase blocks a flash write erased itself: the card erases a 128 KiB block
// when a frame lands on its first byte. Inside such a block every byte reads 0xFF
// until this write programs it, so a frame of 0xFF there programs nothing.
// Anything else (a block this write did not start, save RAM) keeps every frame.
class ErasedBlocks {
 public:
  void Sent(int64_t address) {
    if (address % kEraseBlockSize == 0) erased_.insert(address);
  }
  // True when the frame at `address` may stay unsent: it is all 0xFF, it starts
  // no block, and its block was erased by this write.
  bool Skips(int64_t address, const uint8_t* data, uint32_t n) const {
    if (address % kEraseBlockSize == 0) return false;
    if (!erased_.count(address - address % kEraseBlockSize)) return false;
    return std::all_of(data, data + n, [](uint8_t b) { return b == 0xFF; });
  }

 private:
  std::set<int64_t> erased_;
};

// Waits for queued frames on every way out; a failure there was either told
// already or belongs to a write that was stopped.
struct FlushOnExit {
  Session& s;
  ~FlushOnExit() { s.FlushBlocks(); }
};

// The card's bytes from the write's base, read a 128 KiB block at a time when
// first needed and never twice.
class CardCopy {
 public:
  CardCopy(Session& s, int64_t length, Failure& why)
      : s_(s),
        why_(why),
        bytes_(static_cast<size_t>(length), 0xFF),
        read_(static_cast<size_t>(length / kEraseBlockSize)) {}
  // The bytes of the blocks over [from, to) not read yet.
  int64_t Unread(int64_t from, int64_t to) const {
    int64_t n = 0;
    for (int64_t block = from / kEraseBlockSize; block * kEraseBlockSize < to; ++block) {
      if (!read_[static_cast<size_t>(block)]) n += kEraseBlockSize;
    }
    return n;
  }
  bool Has(int64_t offset) const { return read_[static_cast<size_t>(offset / kEraseBlockSize)]; }
  const uint8_t* At(int64_t offset) const { return bytes_.data() + offset; }
  // Reads what is not read yet of [from, to) at `base` + offset; `done` counts
  // the bytes read for `progress`. False when Stop came or a read failed (told).
  bool Read(int64_t base, int64_t from, int64_t to, OperationProgress& progress, int64_t& done) {
    OperationHost& host = s_.Host();
    for (int64_t block = from / kEraseBlockSize; block * kEraseBlockSize < to; ++block) {
      if (read_[static_cast<size_t>(block)]) continue;
      const int64_t start = block * kEraseBlockSize;
      for (int64_t at = start; at < start + kEraseBlockSize; at += kReadBlockSize) {
        host.BetweenBlocks();
        if (s_.StopAsked()) return false;
        if (!s_.ReadBlock(Command::ReadFlash, static_cast<int32_t>(base + at), kReadBlockSize,
                          bytes_.data() + at, false)) {
          return TransferFailed(s_, why_);
        }
        done += kReadBlockSize;
        progress.Advance(done);
      }
      read_[static_cast<size_t>(block)] = true;
    }
    return true;
  }

 private:
  Session& s_;
  Failure& why_;
  std::vector<uint8_t> bytes_;
  std::vector<bool> read_;
};

// What the card holds over the blocks the source reaches, and the slot headers of
// the formatted page past them. False when Stop came or a read failed (told).
bool ReadCardBefore(Session& s, CardCopy& copy, int64_t base, int64_t total, CardBefore& before,
                    Failure& why) {
  OperationHost& host = s.Host();
  const int64_t known = BlocksCovering(total);
  const int64_t slots = known < kPageSize ? (kPageSize - known) / kSlotSize : 0;
  before.slotHeaders.assign(static_cast<size_t>(slots), {});
  int64_t unreadHeaders = 0;
  for (int64_t i = 0; i < slots; ++i)
    unreadHeaders += copy.Has(known + i * kSlotSize) ? 0 : kSlotHeaderLength;
  OperationProgress reading(host, Stage::Reading, copy.Unread(0, known) + unreadHeaders);
  reading.Begin();
  int64_t done = 0;
  if (!copy.Read(base, 0, known, reading, done)) return false;
  before.bytes.assign(copy.At(0), copy.At(known));
  for (int64_t i = 0; i < slots; ++i) {
    const int64_t at = known + i * kSlotSize + kSlotHeaderOffset;
    auto& header = before.slotHeaders[static_cast<size_t>(i)];
    if (copy.Has(at)) {
      std::copy_n(copy.At(at), kSlotHeaderLength, header.begin());
      continue;
    }
    host.BetweenBlocks();
    if (s.StopAsked()) return false;
    if (!s.ReadBlock(Command::ReadFlash, static_cast<int32_t>(base + at), kSlotHeaderLength, header.data(),
                     false)) {
      return TransferFailed(s, why);
    }
    done += kSlotHeaderLength;
    reading.Advance(done);
  }
  return true;
}

// Titles as the burn list shows them, joined for one line.
std::string TitleList(const std::vector<std::string>& titles) {
  std::string line;
  for (const auto& title : titles) line += (line.empty() ? "" : ", ") + DisplayTitle(title);
  return line;
}

// A page written again: the games of the list that the page holds byte for byte
// where its listing has them stay there, and the image is laid out anew around
// them (PlaceKeeping). `source` and `total` become that image, and `file` with
// them (the read-back compares the card with it). What stayed and what was
// placed goes to `told`. False when Stop came or a read or the new image failed.
bool KeepGamesInPlace(Session& s, CardCopy& copy, int64_t base, const BurnList& list,
                      const std::vector<PlacedGame>& games, std::vector<uint8_t>& source, int64_t& total,
                      FileHandle& file, LoggedOperation& logged, WriteReport& told, Failure& why) {
  OperationHost& host = s.Host();
  const auto& items = list.Items();
  // The games of the page that could be one of the list's: same room.
  int64_t toRead = 0;
  std::vector<std::vector<int64_t>> candidates(games.size());
  for (size_t i = 0; i < games.size(); ++i) {
    for (const CardRow& row : s.cardRows) {
      if (row.size != games[i].placedSize || games[i].size == 0 || row.offset < kSlotSize ||
          int64_t{row.offset} + row.size > kPageSize) {
        continue;
      }
      candidates[i].push_back(row.offset);
    }
  }
  std::set<int64_t> blocks;
  for (size_t i = 0; i < games.size(); ++i) {
    for (const int64_t at : candidates[i]) {
      for (int64_t b = at / kEraseBlockSize; b * kEraseBlockSize < at + games[i].placedSize; ++b)
        blocks.insert(b);
    }
  }
  for (const int64_t b : blocks) toRead += copy.Has(b * kEraseBlockSize) ? 0 : kEraseBlockSize;
  OperationProgress reading(host, Stage::Reading, toRead);
  if (toRead > 0) reading.Begin();
  int64_t done = 0;
  std::vector<KeepItem> keep(games.size());
  for (size_t i = 0; i < games.size(); ++i) {
    const PlacedGame& game = games[i];
    keep[i].size = game.placedSize;
    // The listing steps from a game by its header's size: a game whose room is
    // another size is placed as always.
    const CardHeader header = ParseCardHeader(
        std::span<const uint8_t>(source).subspan(static_cast<size_t>(game.place), kHeaderBlockSize));
    if (!header.isHeader || header.isMenu || header.size != game.placedSize) keep[i].size = 0;
    for (const int64_t at : candidates[i]) {
      if (!copy.Read(base, at, at + game.placedSize, reading, done)) return false;
      if (std::equal(copy.At(at), copy.At(at + game.placedSize), source.begin() + game.place)) {
        keep[i].onPage.push_back(at);
      }
    }
  }
  const KeptLayout layout = PlaceKeeping(keep);
  std::vector<int64_t> places(games.size());
  for (size_t i = 0; i < games.size(); ++i) places[i] = layout.keeps ? layout.places[i] : games[i].place;
  if (layout.keeps) {
    int64_t end = kMenuSize;
    for (size_t i = 0; i < games.size(); ++i) end = std::max(end, places[i] + games[i].placedSize);
    std::vector<uint8_t> image(static_cast<size_t>(end), 0x00);
    std::copy_n(source.begin(), kMenuSize, image.begin());
    for (size_t i = 0; i < games.size(); ++i) {
      std::copy_n(source.begin() + games[i].place, games[i].placedSize, image.begin() + places[i]);
    }
    FileHandle laid = NewAnonymousTempFile();
    if (!laid || !WriteAll(laid.get(), image.data(), image.size()) || std::fflush(laid.get()) != 0) {
      return Told(
          host, why,
          {FailKind::FileOpen, -1, 0, 0,
           laid ? std::string("the page image cannot be written: ") + std::strerror(errno) : TempFailure()});
    }
    std::rewind(laid.get());
    file = std::move(laid);
    source = std::move(image);
    total = end;
  }
  std::vector<std::string> kept, placed;
  for (size_t i = 0; i < games.size(); ++i) {
    const auto& on = keep[i].onPage;
    const bool stayed = std::find(on.begin(), on.end(), places[i]) != on.end();
    (stayed ? kept : placed).push_back(items[i].title);
  }
  told.placementTold = true;
  told.kept = kept;
  told.placed = placed;
  logged.Note("kept in place: " + (kept.empty() ? std::string("none") : TitleList(kept)) +
              "; placed: " + (placed.empty() ? std::string("none") : TitleList(placed)));
  return true;
}

std::string PlanNote(const WritePlan& plan) {
  const auto count = [&](BlockWork work) {
    return std::to_string(std::count(plan.blocks.begin(), plan.blocks.end(), work));
  };
  return "only the difference: " + count(BlockWork::Unchanged) + " of " + std::to_string(plan.blocks.size()) +
         " blocks unchanged, " + count(BlockWork::Program) + " programmed, " + count(BlockWork::Erase) +
         " erased; " + std::to_string(plan.clears.size()) + " header(s) cleared first, " +
         std::to_string(plan.frames.size()) + " data frames";
}

bool ReadBack(Session& s, std::FILE* source, Command command, int64_t base, int64_t total,
              LoggedOperation& logged, WriteReport& told, Failure& why) {
  const ReadBackResult back = ReadBackAndCompare(s, source, command, static_cast<uint32_t>(base), total);
  told.firstDifference = back.firstDifference;
  why = back.failure;
  if (back.ok) logged.Done();
  return back.ok;
}

// Reads what the card holds, plans the difference and sends it: the headers to
// clear, then the frames of the blocks that change. True once every frame went out.
bool WriteDifference(Session& s, const WriteSource& from, OpenedSource& opened, int64_t& total, int64_t base,
                     OperationProgress& progress, LoggedOperation& logged, WriteReport& told, Failure& why) {
  OperationHost& host = s.Host();
  std::vector<uint8_t> source(static_cast<size_t>(total));
  if (std::fread(source.data(), 1, source.size(), opened.file.get()) != source.size()) {
    return Told(host, why, {FailKind::FileRead, -1, 0, 0, ""});
  }
  CardCopy copy(s, std::max<int64_t>(BlocksCovering(total), kPageSize), why);
  if (!opened.games.empty() && !KeepGamesInPlace(s, copy, base, *from.burnList, opened.games, source, total,
                                                 opened.file, logged, told, why)) {
    return false;
  }
  CardBefore before;
  if (!ReadCardBefore(s, copy, base, total, before, why)) return false;
  const WritePlan plan = PlanWrite(source, before, kPageSize);
  logged.Note(PlanNote(plan));
  told.blocks = static_cast<int64_t>(plan.blocks.size());
  told.unchangedBlocks = plan.Unchanged();

  const FlushOnExit drain{s};
  const int64_t frames = static_cast<int64_t>(plan.clears.size() + plan.frames.size());
  progress.SetTotal(frames * static_cast<int64_t>(kBlockData));
  int64_t sent = 0;
  const std::array<uint8_t, kBlockData> zeros{};
  const auto send = [&](int64_t offset, const uint8_t* data, uint32_t n) {
    host.BetweenBlocks();
    if (s.StopAsked()) return false;
    told.cardChanged = true;
    if (!s.QueueBlock(
            EncodeDataFrame(Command::WriteFlash, static_cast<uint32_t>(base + offset), {data, n}))) {
      return TransferFailed(s, why, true);
    }
    sent += kBlockData;
    progress.Advance(sent);
    return true;
  };
  // Every game whose bytes change is no longer listed before the first of them does.
  for (const int64_t offset : plan.clears) {
    if (!send(offset, zeros.data(), kSlotHeaderLength)) return false;
  }
  for (const int64_t offset : plan.frames) {
    const auto n = static_cast<uint32_t>(std::min<int64_t>(kBlockData, total - offset));
    if (!send(offset, source.data() + offset, n)) return false;
  }
  if (!s.FlushBlocks()) return TransferFailed(s, why, true);
  told.complete = true;
  progress.Complete(told.unchangedBlocks, told.blocks);
  return true;
}

}  // namespace

std::vector<std::string> PlacementLines(const WriteReport& report) {
  std::vector<std::string> lines;
  if (!report.kept.empty()) lines.push_back("Kept in place: " + TitleList(report.kept));
  if (!report.placed.empty()) lines.push_back("Placed: " + TitleList(report.placed));
  return lines;
}

namespace {

// The write's steps: true once they all ended well. A step that cannot go on
// leaves its failure in `why`, or its own outcome (the source's, the format's) in `outcome`.
bool WriteSteps(Session& s, const WriteSource& source, WriteMode mode, bool verify, bool readBack,
                WriteReport& told, Failure& why, Outcome& outcome) {
  OperationHost& host = s.Host();
  LoggedOperation logged(host, WriteLogText(s, source, mode, verify, readBack));
  // The estimate counts from here, through patching, the page image and the format.
  OperationProgress progress(host, Stage::Writing);
  progress.Begin();
  host.BetweenBlocks();

  TempFileGuard temp;  // the patched copy
  OpenedSource opened = OpenSource(s, source, temp);
  if (opened.fail) {
    outcome.Take(std::move(opened.ended));
    return false;
  }

  FileHandle check;
  if (verify) check = FileHandle(CheckFilePath(), "wb");
  host.SetProgress(0);
  int64_t total = opened.file ? FileSizeOfHandle(opened.file.get()) : 0;
  if (mode == WriteMode::SaveRam) total = std::min(total, kSaveRamSize);
  progress.SetTotal(total);
  if (opened.file) logged.Note(std::to_string(total) + " bytes to send");
  if (!opened.file) {
    outcome.Take(std::move(opened.ended));  // what the page image had to tell besides
    return Told(host, why, {FailKind::SourceOpen, -1, 0, 0, opened.cause});
  }
  const bool toFlash = mode == WriteMode::Flash;
  const int64_t base = (toFlash && source.path.empty()) ? s.PageBase : 0;
  // Only the difference goes out when the read-back will hold the result to the
  // source: what the card seemed to hold is then never simply trusted.
  if (toFlash && readBack && !verify && !source.fullWrite) {
    if (!WriteDifference(s, source, opened, total, base, progress, logged, told, why)) return false;
    return ReadBack(s, opened.file.get(), Command::ReadFlash, base, total, logged, told, why);
  }
  // Headers left in place would list the old games over the new data.
  if (mode == WriteMode::Flash) {
    told.cardChanged = true;
    if (Outcome format = QuickFormat(s, false); !format) {
      outcome.Take(std::move(format));
      return false;
    }
  }

  // A Stop leaves frames in the queue: they still go out before the operation ends.
  const FlushOnExit drain{s};
  const Command command = toFlash ? Command::WriteFlash : Command::WriteSave;
  const Command readCommand = toFlash ? Command::ReadFlash : Command::ReadSave;
  DataFrame frame{};
  uint8_t* data = frame.data() + kCommandFrameSize;
  std::array<uint8_t, kBlockData> readBackBlock{};
  ErasedBlocks erased;
  int64_t sent = 0;
  // The block in `data` goes out (and, with verify, comes back equal). A block of
  // 0xFF in an erased block stays unsent; verify still reads it back.
  const auto send = [&](int64_t offset, uint32_t n) {
    const int64_t address = base + offset;
    if (!(toFlash && erased.Skips(address, data, n))) {
      SetDataFrameHeader(frame, command, static_cast<uint32_t>(address), n);
      told.cardChanged = true;
      // Queued: the link sends while the next block is read; a failed frame is told here, at a later one.
      if (!s.QueueBlock(frame)) return TransferFailed(s, why, true);
      if (toFlash) erased.Sent(address);
    }
    if (verify) {
      if (!s.ReadBlock(readCommand, static_cast<int32_t>(offset), n, readBackBlock.data())) {
        return TransferFailed(s, why);
      }
      // At the block's own place: the check file is an image of what was read back.
      if (check && std::fseek(check.get(), static_cast<long>(offset), SEEK_SET) == 0) {
        WriteAll(check.get(), readBackBlock.data(), n);
      }
      const int64_t at = FirstDifference(readBackBlock.data(), data, n);
      if (at >= 0) return Told(host, why, {FailKind::Check, at, 0, 0, ""});
    }
    sent += n;
    progress.Advance(sent);
    return true;
  };
  const auto readFailed = [&] { return Told(host, why, {FailKind::FileRead, -1, 0, 0, ""}); };
  // The file is read a chunk of whole blocks at a time and sent a block at a time.
  std::vector<uint8_t> chunk(kSourceChunk);
  size_t chunkFilled = 0;
  size_t chunkTaken = 0;
  for (int64_t done = 0; done < total;) {
    host.BetweenBlocks();
    if (s.StopAsked()) return false;
    const auto n = static_cast<uint32_t>(std::min<int64_t>(kBlockData, total - done));
    if (chunkTaken == chunkFilled) {
      chunkFilled = static_cast<size_t>(std::min<int64_t>(kSourceChunk, total - done));
      chunkTaken = 0;
      if (std::fread(chunk.data(), 1, chunkFilled, opened.file.get()) != chunkFilled) return readFailed();
    }
    std::memcpy(data, chunk.data() + chunkTaken, n);
    chunkTaken += n;
    // A header block waits for the end: until then no game of this write is listed.
    if (!(toFlash && IsHeaderBlock(done)) && !send(done, n)) return false;
    done += n;
  }
  if (toFlash) {
    for (const int64_t offset : HeaderBlocksInOrder(total)) {
      host.BetweenBlocks();
      if (s.StopAsked()) return false;
      const auto n = static_cast<uint32_t>(std::min<int64_t>(kBlockData, total - offset));
      if (std::fseek(opened.file.get(), static_cast<long>(offset), SEEK_SET) != 0 ||
          std::fread(data, 1, n, opened.file.get()) != n) {
        return readFailed();
      }
      if (!send(offset, n)) return false;
    }
  }
  // The last frames may still be on their way: complete only when every one went out.
  if (!s.FlushBlocks()) return TransferFailed(s, why, true);
  told.complete = true;
  progress.Complete();
  if (!readBack) {
    logged.Done();
    return true;
  }
  return ReadBack(s, opened.file.get(), readCommand, base, total, logged, told, why);
}

}  // namespace

Outcome WriteToCard(Session& s, const WriteSource& source, WriteMode mode, bool verify, bool readBack,
                    WriteReport* report) {
  WriteReport unused;
  WriteReport& told = report ? *report : unused;
  told = {};
  Outcome outcome;
  Failure why;
  if (WriteSteps(s, source, mode, verify, readBack, told, why, outcome) || !outcome.Done()) return outcome;
  // A step that stopped between two blocks reported nothing: the cancel token says it was a stop.
  if (why.kind == FailKind::None && s.StopAsked()) return outcome.Stop();
  return outcome.Fail(why);
}

}  // namespace cartivo
