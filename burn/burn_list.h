// The burn list: the ROM files the next Write puts on the selected page,
// kept smallest first, with the free-space accounting of its group caption.
// Front-end neutral: the window and the command line both drive it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "burn/rom_header.h"
#include "support/chips.h"
#include "support/outcome.h"

namespace cartivo {

constexpr int64_t kPageCapacity = kPageSize;  // one card page, shown as "Size: 32M"
constexpr int64_t kMenuSize = 0x8000;         // the menu image ahead of two or more games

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
  // What Write must say of it: its patch makes it longer than its header
  // declares (PatchedPastHeaderText); "" otherwise.
  std::string patchNote;
};

// The game as Write takes it from `path`: the header of its patched copy when an
// IPS patch beside it applies. `patched` tells whether one did; `error` says why
// a patch beside it cannot be applied (the file's own header is given then).
struct WrittenGame {
  FileHeader header;
  bool patched = false;
  std::string error;
};
WrittenGame ReadWrittenGame(const std::string& path);
// For a game its patch makes longer than its header declares: the patched
// length, the declared size and what the card will list and read of it.
// "" when the patched game fits its header (or the header declares no size).
std::string PatchedPastHeaderText(const WrittenGame& game);

enum class AddResult {
  Added,
  NoSpace,     // "ROM space not enough!", with the file's name
  Unreadable,  // not a readable regular file
  Empty,       // a file of 0 bytes holds no game
  Unlisted,    // its size code is none the card listing knows
};

class BurnList {
 public:
  // Reads the file's title and size, checks the space and inserts the item
  // before the first item at least as large. A refusal comes with the notice a
  // front end shows for it in `refusal` (the "Error" box: "Cannot add ...").
  // An empty file is refused: written, it would only format the page's games away;
  // so is a game the card listing could not find (UnlistedSizeCode).
  AddResult AddFile(const std::string& path, Notice* refusal = nullptr);

  // Sum of the placed sizes, plus the menu when two or more items are listed.
  int64_t ListTotal() const;
  // The most bytes a file added now may have: the page less the listed games
  // and, once the list is not empty, the menu that will stand ahead of them.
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
