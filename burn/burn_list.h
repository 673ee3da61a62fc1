// The burn list: the ROM files the next Write puts on the selected page,
// kept smallest first, with the free-space accounting of its group caption.
// Front-end neutral: the window and the command line both drive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cartivo {

class OperationHost;

constexpr int64_t kPageCapacity = 0x400000;  // one card page, shown as "Size: 32M"
constexpr int64_t kMenuSize = 0x8000;        // the menu image ahead of two or more games

struct BurnItem {
  std::string path;      // as the dialog, the drop or the command line gave it
  std::string title;     // ListTitle of the file's header
  std::string sizeText;  // SizeText of the size
  // Bytes, taken when the file was added and never refreshed: those of its patched
  // copy when an IPS patch beside it makes the game longer.
  int64_t size = 0;
  // The room it takes on the page: size padded as PaddedRomSize says. The list's
  // order, the space check and the free space count this.
  int64_t placedSize = 0;
};

enum class AddResult {
  Added,
  NoSpace,     // "ROM space not enough!" was shown
  Unreadable,  // not a readable regular file; a message was shown
  Empty,       // a file of 0 bytes holds no game; a message was shown
};

class BurnList {
 public:
  // Reads the file's title and size, checks the space and inserts the item
  // before the first item at least as large. Refusals are shown through host.MsgBox.
  // An empty file is refused: written, it would only format the page's games away.
  AddResult AddFile(const std::string& path, OperationHost& host);

  // Sum of the placed sizes, plus the menu when two or more items are listed.
  int64_t ListTotal() const;
  // The most bytes a file added now may have. The menu is counted once more
  // whenever the list is not empty, so with two or more items it counts twice.
  int64_t RoomForNext() const;
  // " Ready to burn (Size: 32M, Free: X) ".
  std::string FreeCaption() const;

  // Removes the items at these indices (any order; out-of-range ones ignored).
  void Remove(std::vector<size_t> indices);
  void RemoveAll() { items_.clear(); }

  const std::vector<BurnItem>& Items() const { return items_; }
  const BurnItem& operator[](size_t index) const { return items_[index]; }
  size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }

 private:
  std::vector<BurnItem> items_;
};

}  // namespace cartivo
