#include "burn/burn_list.h"

#include <algorithm>
#include <functional>

#include "burn/ips.h"
#include "burn/rom_header.h"
#include "burn/temp_guard.h"
#include "support/file_util.h"
#include "support/operation_host.h"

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

// The game as Write will take it: its patched copy when a patch beside it applies.
// A patch that cannot be applied leaves the file's own figures; Write tells the error.
FileHeader WrittenHeader(const std::string& path, const FileHeader& file) {
  std::string copy = path;
  if (ApplyIpsPatch(copy) != IpsResult::Patched) return file;
  const TempFileGuard remove(copy);
  const FileHeader patched = ReadFileHeader(copy);
  return patched.size < 0 ? file : patched;
}

}  // namespace

AddResult BurnList::AddFile(const std::string& path, OperationHost& host) {
  std::string reason = UnreadableReason(path);
  const FileHeader header = reason.empty() ? ReadFileHeader(path) : FileHeader{};
  if (reason.empty() && header.size < 0) reason = "the file does not exist.";  // gone meanwhile
  const bool empty = reason.empty() && header.size == 0;
  if (empty) reason = "the file is empty (0 bytes).";
  if (!reason.empty()) {
    host.MsgBox("Cannot add \"" + path + "\": " + reason, "Error", MsgButtons::Ok, MsgIcon::Error);
    return empty ? AddResult::Empty : AddResult::Unreadable;
  }
  const FileHeader written = WrittenHeader(path, header);
  const int64_t placed = PaddedRomSize(written.size, written.sizeCode);
  if (RoomForNext() < placed) {
    host.MsgBox("ROM space not enough!", "Error", MsgButtons::Ok, MsgIcon::Error);
    return AddResult::NoSpace;
  }
  // Before the first item of equal or greater size: the newest of equal sizes stands first.
  const auto at = std::find_if(items_.begin(), items_.end(),
                               [&](const BurnItem& item) { return item.placedSize >= placed; });
  items_.insert(at, {path, header.title, SizeText(written.size), written.size, placed});
  return AddResult::Added;
}

int64_t BurnList::ListTotal() const {
  int64_t total = 0;
  for (const auto& item : items_) total += item.placedSize;
  return items_.size() >= 2 ? total + kMenuSize : total;
}

int64_t BurnList::RoomForNext() const {
  return kPageCapacity - ListTotal() - (items_.empty() ? 0 : kMenuSize);
}

std::string BurnList::FreeCaption() const {
  return " Ready to burn (Size: 32M, Free: " + FreeText(kPageCapacity - ListTotal()) + ") ";
}

void BurnList::Remove(std::vector<size_t> indices) {
  std::sort(indices.begin(), indices.end(), std::greater<>());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  for (const size_t index : indices) {
    if (index < items_.size()) items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

}  // namespace cartivo
