// Build step of the menu program: checks the assembled image against what the
// program relies on and writes its global checksum.
//
//   menu-finish IN.bin OUT.gb
//
// Fails (exit status 1, nothing written) when the image is not 32,768 bytes,
// when any fixed header byte differs from the menu's fixed header, when the header checksum is
// not the standard checksum of the header, both as shipped (0x143 = 0x00,
// 0x14D = 0xA9) and with the Color bytes (0x143 = 0x80, 0x14D = 0x29), or when
// anything was placed in bank 1, which the menu pages out while it scans.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr size_t kImageSize = 0x8000;
constexpr std::array<uint8_t, 48> kBootLogo = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E};

// The standard rule: from 0, for each byte of 0x134..0x14C subtract the byte and 1.
uint8_t HeaderChecksum(const std::vector<uint8_t>& rom) {
  uint8_t x = 0;
  for (size_t i = 0x134; i <= 0x14C; ++i) x = static_cast<uint8_t>(x - rom[i] - 1);
  return x;
}

// Sum of every byte but the two checksum bytes themselves.
uint16_t GlobalChecksum(const std::vector<uint8_t>& rom) {
  uint16_t sum = 0;
  for (size_t i = 0; i < rom.size(); ++i) {
    if (i != 0x14E && i != 0x14F) sum = static_cast<uint16_t>(sum + rom[i]);
  }
  return sum;
}

bool Check(bool ok, const std::string& what, std::vector<std::string>& errors) {
  if (!ok) errors.push_back(what);
  return ok;
}

std::string Hex(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", v);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: menu-finish IN.bin OUT.gb\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<uint8_t> rom{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (!in.eof() && in.fail()) {
    std::fprintf(stderr, "menu-finish: cannot read %s\n", argv[1]);
    return 1;
  }

  std::vector<std::string> errors;
  if (Check(rom.size() == kImageSize, "image is " + std::to_string(rom.size()) + " bytes, not 32768",
            errors)) {
    bool logo = true;
    for (size_t i = 0; i < kBootLogo.size(); ++i) logo = logo && rom[0x104 + i] == kBootLogo[i];
    Check(logo, "the boot logo at 0x104 is not complete", errors);
    const char title[] = "ZA16D";
    bool titleOk = true;
    for (size_t i = 0; i < 15; ++i) {
      const uint8_t want = i < 5 ? static_cast<uint8_t>(title[i]) : 0;
      titleOk = titleOk && rom[0x134 + i] == want;
    }
    Check(titleOk, "title is not \"ZA16D\" followed by zero bytes up to 0x143", errors);
    const std::array<std::pair<size_t, uint8_t>, 6> fixed = {
        {{0x143, 0x00}, {0x147, 0x00}, {0x148, 0x00}, {0x149, 0x00}, {0x14C, 0x01}, {0x14D, 0xA9}}};
    for (auto [offset, value] : fixed) {
      Check(rom[offset] == value,
            "byte " + Hex(static_cast<unsigned>(offset)) + " is " + Hex(rom[offset]) + ", not " + Hex(value),
            errors);
    }
    Check(HeaderChecksum(rom) == rom[0x14D],
          "header checksum byte " + Hex(rom[0x14D]) + " is not the header's checksum " +
              Hex(HeaderChecksum(rom)) + " (choose the free header bytes so that it is)",
          errors);
    std::vector<uint8_t> color = rom;
    color[0x143] = 0x80;
    color[0x14D] = 0x29;
    Check(HeaderChecksum(color) == 0x29,
          "with the Color bytes (0x143 = 0x80, 0x14D = 0x29) the header checksum would be " +
              Hex(HeaderChecksum(color)),
          errors);
    bool bank1Free = true;
    for (size_t i = 0x4000; i < kImageSize; ++i) bank1Free = bank1Free && rom[i] == 0xFF;
    Check(bank1Free, "code or data placed in bank 1 (0x4000-0x7FFF); the menu runs from bank 0 only", errors);

    const uint16_t global = GlobalChecksum(rom);
    rom[0x14E] = static_cast<uint8_t>(global >> 8);
    rom[0x14F] = static_cast<uint8_t>(global & 0xFF);
    color[0x14E] = rom[0x14E];
    color[0x14F] = rom[0x14F];
    Check(GlobalChecksum(color) == global, "the Color bytes change the global checksum", errors);
  }
  if (!errors.empty()) {
    for (const auto& e : errors) std::fprintf(stderr, "menu-finish: %s: %s\n", argv[1], e.c_str());
    return 1;
  }

  const std::string tmp = std::string(argv[2]) + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    if (!out) {
      std::fprintf(stderr, "menu-finish: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "menu-finish: cannot write %s\n", argv[2]);
    std::remove(tmp.c_str());
    return 1;
  }
  return 0;
}
