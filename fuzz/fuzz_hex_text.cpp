// HexTextToValue: any text gives a value, never more than eight digits' worth.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/text_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cartivo;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const int64_t value = HexTextToValue(text);
  std::string digits = text;
  if (!digits.empty() && (digits.back() == 'H' || digits.back() == 'h')) digits.pop_back();
  if (digits.size() > 8 && value != 0) std::abort();
  // Each of at most eight characters counts at most 255 - 48 times its place.
  if (value > 207LL * 0x11111111LL || value < -48LL * 0x11111111LL) std::abort();
  bool plainHex = true;
  for (const char c : digits) plainHex = plainHex && std::isxdigit(static_cast<unsigned char>(c));
  if (plainHex && digits.size() <= 8 && !digits.empty() &&
      value != static_cast<int64_t>(std::stoull(digits, nullptr, 16))) {
    std::abort();
  }
  return 0;
}
