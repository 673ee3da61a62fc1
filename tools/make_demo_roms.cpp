// Writes a few small Game Boy ROM files with valid headers into a folder, so the
// demo has something to put on its simulated card. Each ROM is a tiny program
// that halts; they exist to be listed, written, read and compared.
// With --check it writes the hardware check's set instead: five games that fill
// a 4 MiB page behind the menu (32 KiB to 2 MiB), every byte outside the header
// a pattern of its address and its game, so that a byte landing at the wrong
// address, or a wrong bank, shows up in the comparison.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const unsigned char kLogo[48] = {0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83,
                                 0x00, 0x0C, 0x00, 0x0D, 0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E,
                                 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99, 0xBB, 0xBB, 0x67, 0x63,
                                 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E};

struct DemoRom {
  const char* file;
  const char* title;
  int sizeCode;          // 32 KiB << code
  bool pattern = false;  // the body a pattern instead of 0xFF
};

const DemoRom kDemoRoms[] = {
    {"puzzle.gb", "PUZZLE", 0},
    {"racer.gb", "RACER", 1},
    {"quest.gbc", "QUEST DX", 5},
};

// Placed smallest first behind the menu: 0x8000, 0x10000, 0x40000, 0x100000 and
// 0x200000, up to the end of the page.
const DemoRom kCheckRoms[] = {
    {"check-32k.gb", "CHECK 256K", 0, true}, {"check-64k.gb", "CHECK 512K", 1, true},
    {"check-256k.gb", "CHECK 2M", 3, true},  {"check-1m.gb", "CHECK 8M", 5, true},
    {"check-2m.gb", "CHECK 16M", 6, true},
};

std::vector<unsigned char> Build(const DemoRom& rom) {
  std::vector<unsigned char> bytes(static_cast<size_t>(0x8000) << rom.sizeCode, 0xFF);
  if (rom.pattern) {
    uint32_t seed = static_cast<uint32_t>(rom.sizeCode) * 0x9E3779B9u + 1u;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const auto x = static_cast<uint32_t>(i) * 2654435761u ^ seed;
      bytes[i] = static_cast<unsigned char>((x >> 13) ^ (x >> 24) ^ (i >> 14));
    }
  }
  // Entry: nop; jp 0x0150. At 0x150: di; halt; jr -3.
  const unsigned char entry[] = {0x00, 0xC3, 0x50, 0x01};
  std::copy(std::begin(entry), std::end(entry), bytes.begin() + 0x100);
  std::copy(std::begin(kLogo), std::end(kLogo), bytes.begin() + 0x104);
  std::fill(bytes.begin() + 0x134, bytes.begin() + 0x150, 0);
  for (size_t i = 0; rom.title[i] && i < 15; ++i) bytes[0x134 + i] = static_cast<unsigned char>(rom.title[i]);
  bytes[0x147] = rom.sizeCode ? 0x19 : 0x00;  // MBC5 for the banked one
  bytes[0x148] = static_cast<unsigned char>(rom.sizeCode);
  unsigned char check = 0;
  for (int i = 0x134; i <= 0x14C; ++i) check = static_cast<unsigned char>(check - bytes[i] - 1);
  bytes[0x14D] = check;
  const unsigned char loop[] = {0xF3, 0x76, 0x18, 0xFD};
  std::copy(std::begin(loop), std::end(loop), bytes.begin() + 0x150);
  unsigned sum = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0x14E && i != 0x14F) sum += bytes[i];
  }
  bytes[0x14E] = static_cast<unsigned char>(sum >> 8);
  bytes[0x14F] = static_cast<unsigned char>(sum);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s [--check] FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[argc - 1];
  const std::vector<DemoRom> roms = check ? std::vector<DemoRom>(std::begin(kCheckRoms), std::end(kCheckRoms))
                                          : std::vector<DemoRom>(std::begin(kDemoRoms), std::end(kDemoRoms));
  for (const auto& rom : roms) {
    const std::string path = folder + "/" + rom.file;
    const auto bytes = Build(rom);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
