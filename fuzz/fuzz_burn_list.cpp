// The burn list's file intake: files of fuzzed contents and sizes are added one
// by one; the list stays sorted, within the page, and holds only what it took.
// Input: records of a 2-byte length (in units of 256 bytes) and up to 0x150
// header bytes; each record becomes one file of that length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "burn/burn_list.h"
#include "fuzz/fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cartivo;
  static const fuzz::ScratchDir dir;
  BurnList list;
  constexpr size_t kHead = 0x150;
  size_t added = 0;
  int file = 0;
  for (size_t at = 0; at + 2 <= size && file < 16; ++file) {
    const size_t length =
        (size_t{data[at]} << 8 | data[at + 1]) * 256 % static_cast<size_t>(kPageCapacity + 0x200);
    at += 2;
    const size_t n = std::min(kHead, size - at);
    std::vector<uint8_t> bytes(length, 0xFF);
    std::copy_n(data + at, std::min(n, length), bytes.begin());
    at += n;
    const std::string path = dir.Path() + "/rom" + std::to_string(file) + ".gb";
    fuzz::WriteBytes(path, bytes.data(), bytes.size());
    const int64_t room = list.RoomForNext();
    const bool listable = UnlistedSizeCode(ReadFileHeader(path)).empty();
    const AddResult result = list.AddFile(path);
    // An empty file is never taken: it holds no game; nor is one the card could not list.
    if ((result == AddResult::Added) != (length > 0 && listable && static_cast<int64_t>(length) <= room)) {
      std::abort();
    }
    if (result == AddResult::Added) ++added;
  }
  if (list.Count() != added) std::abort();
  if (!std::is_sorted(list.Items().begin(), list.Items().end(),
                      [](const BurnItem& a, const BurnItem& b) { return a.size < b.size; })) {
    std::abort();
  }
  if (list.ListTotal() > kPageCapacity) std::abort();
  for (const BurnItem& item : list.Items()) {
    if (item.title.size() > 15) std::abort();
  }
  return 0;
}
