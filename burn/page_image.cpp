#include "burn/page_image.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <map>

#include "burn/burn_list.h"
#include "burn/ips.h"
#include "burn/rom_header.h"
#include "burn/temp_guard.h"
#include "support/file_util.h"
#include "support/temp_file.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

constexpr int kPlaceMultiples = 7;
constexpr int64_t kMenuSlot = 0x8000;  // the menu's room, and the listing's first step

PageImageResult PageFailure(PageImageStatus status, std::string message) {
  PageImageResult result;
  result.status = status;
  result.message = std::move(message);
  return result;
}

bool WriteByteAt(std::FILE* file, long offset, uint8_t value) {
  return std::fseek(file, offset, SEEK_SET) == 0 && WriteAll(file, &value, 1);
}

bool WriteFill(std::FILE* file, int64_t count, uint8_t value) {
  std::array<uint8_t, 4096> fill;
  fill.fill(value);
  while (count > 0) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(count, fill.size()));
    if (!WriteAll(file, fill.data(), n)) return false;
    count -= static_cast<int64_t>(n);
  }
  return true;
}

// At most `size` bytes from the start of the game's file. A patched copy is taken
// whole, since cut the patched game would not run (up to a byte more than a page,
// which the page then refuses). A file that cannot be read gives nothing.
IpsResult ReadGame(const BurnItem& item, std::vector<uint8_t>& bytes, std::string& why) {
  std::string path = item.path;
  const IpsResult patched = ApplyIpsPatch(path, &why);
  if (patched == IpsResult::PatchError) return patched;
  const TempFileGuard copy(patched == IpsResult::Patched ? path : std::string());
  int64_t size = patched == IpsResult::Patched ? kMaxPageImage + 1 : item.size;
  bytes.clear();
  // Reading a FIFO or a device put in the file's place could block.
  if (size > 0 && IsRegularFile(path)) bytes = ReadFileToBuffer(path, size);
  return patched;
}

int SizeCodeOf(const std::vector<uint8_t>& game) {
  return game.size() > kRomSizeCodeOffset ? game[kRomSizeCodeOffset] : -1;
}

}  // namespace

int64_t ListingWalk::Place(int64_t size, int64_t end) const {
  const int64_t place = PlaceGame(size, end);
  if (place >= from && (place - from) % step == 0) return place;
  const int64_t past = std::max<int64_t>(end - from, 0);
  return from + (past + step - 1) / step * step;
}

void ListingWalk::Found(int64_t place, std::span<const uint8_t> header) {
  // As the listing reads it: no signature, the menu's title or no size, and it walks on.
  const CardHeader card = ParseCardHeader(header.first(std::min<size_t>(header.size(), kHeaderBlockSize)));
  if (!card.isHeader || card.isMenu || card.size == 0) return;
  from = place;
  step = card.size;
}

int64_t PlaceGame(int64_t size, int64_t end) {
  for (int k = 1; k <= kPlaceMultiples; ++k) {
    const int64_t offset = k * size;
    if (offset >= end) return offset;
  }
  return end;
}

namespace {

// Whether the card listing, walking from the menu, finds every game of
// `games` (place -> size): from a game it steps by that game's size.
bool ListingFindsAll(const std::map<int64_t, int64_t>& games) {
  int64_t step = kMenuSlot;
  size_t found = 0;
  for (int64_t at = 0; at < kMaxPageImage; at += step) {
    const auto game = games.find(at);
    if (game == games.end()) continue;
    ++found;
    step = game->second;
  }
  return found == games.size();
}

bool Overlaps(const std::map<int64_t, int64_t>& taken, int64_t place, int64_t size) {
  if (place < kMenuSlot) return true;
  const auto next = taken.lower_bound(place);
  if (next != taken.end() && next->first < place + size) return true;
  if (next == taken.begin()) return false;
  const auto before = std::prev(next);
  return before->first + before->second > place;
}

}  // namespace

KeptLayout PlaceKeeping(const std::vector<KeepItem>& items) {
  KeptLayout layout;
  layout.places.assign(items.size(), -1);
  layout.kept.assign(items.size(), false);
  std::map<int64_t, int64_t> taken;  // place -> size, the menu not among them
  for (const KeepItem& item : items) {
    // A room the listing could not step by: the usual placement only.
    if (item.size <= 0 || item.size % kMenuSlot != 0) return {};
  }
  for (size_t i = 0; i < items.size(); ++i) {
    for (const int64_t at : items[i].onPage) {
      if (at + items[i].size > kMaxPageImage || Overlaps(taken, at, items[i].size)) continue;
      taken[at] = items[i].size;
      layout.places[i] = at;
      layout.kept[i] = true;
      break;
    }
  }
  if (taken.empty()) return {};
  for (size_t i = 0; i < items.size(); ++i) {
    if (layout.kept[i]) continue;
    const int64_t size = items[i].size;
    for (int64_t place = size; place + size <= kMaxPageImage; place += size) {
      if (Overlaps(taken, place, size)) continue;
      taken[place] = size;
      if (ListingFindsAll(taken)) {
        layout.places[i] = place;
        break;
      }
      taken.erase(place);
    }
    if (layout.places[i] < 0) return {};
  }
  // Kept games the listing reached only through a game that is gone now.
  if (!ListingFindsAll(taken)) return {};
  layout.keeps = true;
  return layout;
}

LoneGame PadLoneGame(std::FILE* game) {
  LoneGame lone;
  const int64_t length = FileSizeOfHandle(game);
  std::array<uint8_t, kRomSizeCodeOffset + 1> head{};
  std::rewind(game);
  const size_t got = std::fread(head.data(), 1, head.size(), game);
  std::rewind(game);
  const int code = got == head.size() ? head[kRomSizeCodeOffset] : -1;
  const int64_t padded = PaddedRomSize(length, code);
  if (length < 0 || padded <= length) return lone;
  FileHandle copy = NewAnonymousTempFile();
  if (!copy) {
    lone.cause = TempFailure();
    return lone;
  }
  std::array<uint8_t, 64 * 1024> block;
  for (int64_t left = length; left > 0;) {
    const size_t n =
        std::fread(block.data(), 1, static_cast<size_t>(std::min<int64_t>(left, block.size())), game);
    if (n == 0 || !WriteAll(copy.get(), block.data(), n)) {
      lone.cause = std::string("the padded game cannot be written: ") + std::strerror(errno);
      std::rewind(game);
      return lone;
    }
    left -= static_cast<int64_t>(n);
  }
  std::rewind(game);
  if (!WriteFill(copy.get(), padded - length, 0xFF) || std::fflush(copy.get()) != 0) {
    lone.cause = std::string("the padded game cannot be written: ") + std::strerror(errno);
    return lone;
  }
  std::rewind(copy.get());
  lone.length = padded;
  lone.file = std::move(copy);
  return lone;
}

PageImageResult BuildPageImage(const BurnList& list, bool color, const std::string& menuName) {
  // Without a name the image cannot outlive this process, however it ends.
  FileHandle file = NewAnonymousTempFile();
  const auto fileError = [](std::string cause) {
    PageImageResult failure = PageFailure(PageImageStatus::FileOpenError, "File open error!");
    failure.cause = std::move(cause);
    return failure;
  };
  const auto systemError = [&](const char* what) {
    return fileError(std::string(what) + ": " + std::strerror(errno));
  };
  // No temporary file at all: the menu has nowhere to go, whatever the resource.
  if (!file) return fileError(TempFailure());
  Notice menuNotSaved;
  if (!SaveResourceToFile(menuName, kMenuResourceType, file.get(), &menuNotSaved)) {
    return PageFailure(PageImageStatus::MenuMissing, "Create file error!");
  }
  // A menu that could not be saved whole is as good as no image file.
  const int64_t menuLength = static_cast<int64_t>(FindResource(menuName, kMenuResourceType).size());
  if (FileSizeOfHandle(file.get()) != menuLength) {
    PageImageResult failure = fileError("the menu could not be saved whole");
    if (!menuNotSaved.text.empty()) failure.notices.push_back(menuNotSaved);
    return failure;
  }
  if (color && !(WriteByteAt(file.get(), kColorFlagOffset, kMenuColorFlag) &&
                 WriteByteAt(file.get(), kHeaderChecksumOffset, kMenuColorChecksum))) {
    return systemError("the page image cannot be written");
  }
  if (std::fseek(file.get(), 0, SEEK_END) != 0) return systemError("the page image cannot be written");

  PageImageResult result;
  int64_t end = menuLength;
  ListingWalk walk;
  std::vector<uint8_t> game;  // one game at a time
  for (const BurnItem& item : list.Items()) {
    std::string why;
    if (ReadGame(item, game, why) == IpsResult::PatchError) {
      PageImageResult failure = PageFailure(PageImageStatus::PatchError, kIpsPatchErrorText);
      failure.item = item.path;
      failure.cause = why;
      return failure;
    }
    const int64_t size = static_cast<int64_t>(game.size());
    // Padded as its header says: the listing steps over it by that size.
    const int64_t placed = PaddedRomSize(size, SizeCodeOf(game));
    const int64_t place = walk.Place(placed, end);
    if (place + placed > kMaxPageImage) {
      // Checked on the bytes actually read: a file that shrank since it was
      // listed can move the games behind it further out, not only nearer.
      PageImageResult failure =
          PageFailure(PageImageStatus::TooLarge,
                      "The games do not fit in one page: the image would end at 0x" +
                          HexPadded(static_cast<uint32_t>(place + placed), 6) + ", past the page end 0x" +
                          HexPadded(static_cast<uint32_t>(kMaxPageImage), 6) + ".");
      failure.item = item.path;
      return failure;
    }
    if (!WriteFill(file.get(), place - end, 0x00) || !WriteAll(file.get(), game.data(), game.size()) ||
        !WriteFill(file.get(), placed - size, 0xFF)) {
      return systemError("the page image cannot be written");
    }
    result.games.push_back({place, size, placed});
    walk.Found(place, game);
    end = place + placed;
  }
  if (std::fflush(file.get()) != 0) return systemError("the page image cannot be written");
  std::rewind(file.get());

  result.status = PageImageStatus::Ok;
  result.length = end;
  result.file = std::move(file);
  return result;
}

}  // namespace cartivo
