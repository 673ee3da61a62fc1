/*
 * Keeps the games meant for one card page sorted by the room they take, and works out what still
 * fits. AddFile passes a path through the file checks, then ReadWrittenGame, which measures the
 * patched copy if a patch applies, so that size code, space and order are judged on what will be
 * written. Totals are summed from the items on each call, so there is no counter to keep in step
 * with insertions and removals.
 */
#include "burn/burn_list.h"

#include <algorithm>
#include <functional>

#include "burn/ips.h"
#include "burn/rom_header.h"
#include "burn/temp_guard.h"
#include "support/file_util.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

// Why a path cannot be listed, or "" when it names a regular file we can open.
// Checked before any read: opening a FIFO or a device could block or have effects.
std::string UnreadableReason(const std::string& path) {
  if (!FileExists(path)) return "the file does not exist.";
  if (!IsRegularFile(path)) return "it is not a file.";
  if (!FileHandle(path, "rb")) return "the file cannot be opened.";
  return "";
}

}  // namespace

WrittenGame ReadWrittenGame(const std::string& path) {
  WrittenGame game;
  game.header = ReadFileHeader(path);
  std::string copy = path;
  const IpsResult patch = ApplyIpsPatch(copy, &game.error);
  if (patch != IpsResult::Patched) {
    // Only a failed patch leaves a text in `error`; for other outcomes it is cleared, so a
    // non-empty error always means PatchError here.
    if (patch != IpsResult::PatchError) game.error.clear();
    return game;
  }
  const TempFileGuard remove(copy);
  const FileHeader patched = ReadFileHeader(copy);
  // If the patched copy cannot be read back, the file's own header stands and `patched` stays
  // false.
  if (patched.size < 0) return game;
  game.header = patched;
  game.patched = true;
  return game;
}

std::string PatchedPastHeaderText(const WrittenGame& game) {
  const FileHeader& h = game.header;
  if (!game.patched || h.sizeCode < 0) return "";
  const int64_t declared = RomSizeFromCode(static_cast<uint8_t>(h.sizeCode));
  // A declared size of 0 gives nothing to compare with. With size code 0x00 (32768 bytes), a
  // patched game of 40000 bytes gets the note, one of 32768 does not.
  if (declared == 0 || h.size <= declared) return "";
  return "its IPS patch makes the game " + std::to_string(h.size) + " bytes, longer than the " +
         std::to_string(declared) + " its header declares (size code 0x" +
         HexPadded(static_cast<uint32_t>(h.sizeCode), 2) +
         "): it is written whole, but the card lists it as " + SizeText(declared) +
         " and reads back only its first " + std::to_string(declared) + " bytes";
}

AddResult BurnList::AddFile(const std::string& path, Notice* refusal) {
  const auto refuse = [&](AddResult result, const std::string& text) {
    if (refusal) *refusal = {MessageLevel::Error, "Error", text, MsgIcon::Error};
    return result;
  };
  std::string reason = UnreadableReason(path);
  const FileHeader header = reason.empty() ? ReadFileHeader(path) : FileHeader{};
  if (reason.empty() && header.size < 0) reason = "the file does not exist.";  // gone meanwhile
  const bool empty = reason.empty() && header.size == 0;
  if (empty) reason = "the file is empty (0 bytes).";
  if (!reason.empty()) {
    return refuse(empty ? AddResult::Empty : AddResult::Unreadable, "Cannot add \"" + path + "\": " + reason);
  }
  // A patch that cannot be applied leaves the file's own figures; Write tells the error.
  const WrittenGame game = ReadWrittenGame(path);
  const FileHeader& written = game.header.size < 0 ? header : game.header;
  // The code checked is the patched one where a patch applied, since a patch can change the header
  // too.
  if (const std::string unlisted = UnlistedSizeCode(written); !unlisted.empty()) {
    return refuse(AddResult::Unlisted, "Cannot add \"" + path + "\": " + unlisted + ".");
  }
  const int64_t placed = PaddedRomSize(written.size, written.sizeCode);
  if (RoomForNext() < placed)
    return refuse(AddResult::NoSpace, "ROM space not enough! \"" + path + "\" was not added.");
  // Before the first item of equal or greater size: the newest of equal sizes stands first.
  const auto at = std::find_if(items_.begin(), items_.end(),
                               [&](const BurnItem& item) { return item.placedSize >= placed; });
  // The title comes from the unpatched header, while both sizes come from the game as written.
  // Inserting shifts the later items, so indices held by a caller may go stale.
  items_.insert(
      at, {path, header.title, SizeText(written.size), written.size, placed, PatchedPastHeaderText(game)});
  return AddResult::Added;
}

int64_t BurnList::ListTotal() const {
  int64_t total = 0;
  for (const auto& item : items_) total += item.placedSize;
  return items_.size() >= 2 ? total + kMenuSize : total;
}

int64_t BurnList::RoomForNext() const {
  int64_t games = 0;
  for (const auto& item : items_) games += item.placedSize;
  // The menu counts from the first listed item on, because adding a second brings it in. On a 4
  // MiB page holding one 1 MiB game, 4194304 - 1048576 - 32768 leaves 3112960 bytes, although
  // ListTotal does not count the menu yet.
  return kPageCapacity - games - (items_.empty() ? 0 : kMenuSize);
}

std::string BurnList::FreeCaption() const {
  return " Ready to burn (Size: 32M, Free: " + FreeText(kPageCapacity - ListTotal()) + ") ";
}

void BurnList::Remove(std::vector<size_t> indices) {
  // Going from the highest index down keeps the remaining ones valid after each erase. Duplicates
  // must go, or {2, 2} would also remove the item that moved into place 2.
  std::sort(indices.begin(), indices.end(), std::greater<>());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (const size_t index : indices) {
    if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

}  // namespace cartivo
