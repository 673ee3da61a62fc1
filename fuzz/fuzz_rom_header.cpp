// ROM header parser: titles stay within their fields, sizes come only from the
// size-code table, and the size texts never fail.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "burn/rom_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cartivo;
  const std::span<const uint8_t> bytes(data, size);
  const CardHeader header = ParseCardHeader(bytes);
  if (size < kRomSizeCodeOffset + 1 && header.isHeader) std::abort();
  if (header.size != 0 && (header.size < 0x8000 || header.size > 0x400000)) std::abort();
  if (header.isMenu && header.title != kMenuTitle) std::abort();
  if (header.title.size() > (size > kTitleOffset ? size - kTitleOffset : 0)) std::abort();
  if (header.title.find('\0') != std::string::npos) std::abort();
  if (ListTitle(bytes).size() > kListTitleLength) std::abort();
  if (size >= 8) {
    int64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | data[i];
    if (SizeText(value).empty() || FreeText(value).empty()) std::abort();
  }
  return 0;
}
