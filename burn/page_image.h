// The page image written when two or more games are listed: the menu program
// at offset 0, the games behind it in list order, each padded with 0xFF to the
// size the listing and the menu expect (PaddedRomSize), zero bytes in the gaps.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "support/chips.h"
#include "support/file_util.h"
#include "support/outcome.h"
#include "support/resources.h"

namespace cartivo {

class BurnList;
class OperationHost;

// Colour flag and header checksum that the Color option puts in the menu copy.
constexpr uint8_t kMenuColorFlag = 0x80;
constexpr uint8_t kMenuColorChecksum = 0x29;
constexpr int64_t kMaxPageImage = kPageSize;  // an image never runs into the next page

// Where a game of `size` bytes goes when the image so far ends at `end`: the
// first of the multiples 1 x size .. 7 x size that is not below end, else end itself.
int64_t PlaceGame(int64_t size, int64_t end);

// The card listing walks the page from the menu in 32 KiB steps, and from each game
// it lists in steps of that game's size (its header's). A place it would not visit
// is moved on to the first one it visits, so that every game is listed.
struct ListingWalk {
  int64_t from = 0;       // the last place where the listing found a game (0: the menu)
  int64_t step = 0x8000;  // its step from there
  // PlaceGame's place when the walk visits it, else the first visited offset past `end`.
  int64_t Place(int64_t size, int64_t end) const;
  // The game whose header is `header` (its first 512 bytes, or fewer) now stands at `place`.
  void Found(int64_t place, std::span<const uint8_t> header);
};

// A game of the burn list as the page is written again: the room it takes (its
// placed size, also the listing's step from it) and the offsets where the page
// already holds exactly those bytes.
struct KeepItem {
  int64_t size = 0;
  std::vector<int64_t> onPage;
};
// Where the games go when those already on the page stay there.
struct KeptLayout {
  bool keeps = false;           // false: no game stays; PlaceGame's places are taken
  std::vector<int64_t> places;  // per item, in list order
  std::vector<bool> kept;       // per item: it stays where it stands
};
// Each game found on the page stays at its offset (each offset kept once: a game
// listed twice and held once is placed the second time); every other game goes,
// in list order, to the lowest multiple of its size that is free behind the menu.
// Not kept when nothing stays, when a game does not fit that way, or when the
// card listing would not find every game of the result.
KeptLayout PlaceKeeping(const std::vector<KeepItem>& items);

enum class PageImageStatus {
  Ok,
  MenuMissing,    // "Create file error!"
  PatchError,     // "IPS Patch error!"
  FileOpenError,  // "File open error!": the image file could not be opened or written
  TooLarge,       // the image would run past the page
};

struct PlacedGame {
  int64_t place = 0;
  int64_t size = 0;        // bytes actually taken from the file (0 when it could not be read)
  int64_t placedSize = 0;  // size padded with 0xFF (PaddedRomSize)
};

struct PageImageResult {
  PageImageStatus status = PageImageStatus::FileOpenError;
  FileHandle file;                // the finished image (Ok only), open at its start; it has no name
  int64_t length = 0;             // the image's length: the end of the last game
  std::vector<PlacedGame> games;  // per list item, in list order (Ok only)
  std::string message;            // what to show on a failure
  std::string item;               // the listed file that failed (patch error, too large)
  std::string cause;              // what lies behind the message (the patch's fault, the system's reason)
  std::vector<Notice> notices;    // what to tell besides: the menu that could not be saved
};

// The game of a one-item list as Write sends it: alone from the page base, but
// padded as in a page image, with 0xFF up to the room its header declares
// (PaddedRomSize), so that every erase block it occupies is erased and nothing
// of an earlier game stays behind its end.
struct LoneGame {
  FileHandle
      file;  // the padded copy, open at its start, without a name; not open when `game` needs no padding
  int64_t length = 0;  // with the padding
  std::string cause;   // why the copy could not be made (`file` not open then)
};
// `game` is read from its start and left there.
LoneGame PadLoneGame(std::FILE* game);

// Builds the image in a fresh temporary file without a name: nothing is left on
// disk once the result's file is closed, on any failure, or when the process dies. `menuName` names the menu resource (tests ask for a missing one).
PageImageResult BuildPageImage(const BurnList& list, bool color, const std::string& menuName = kMenuResource);

}  // namespace cartivo
