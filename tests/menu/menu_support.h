// Helpers for running the menu program in the emulator: the built image and
// its symbols, the card contract's values, synthetic games, page images laid
// out as the page image lays them out, reading the screen back through the
// menu's own font table, and a small PNG writer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "gb_emu.h"

namespace cartivo::menutest {

// The card contract (menu/contract.inc, passed in by CMake).
inline constexpr uint16_t kBankSelect = CARTIVO_MENU_BANK_SELECT;
inline constexpr uint16_t kLaunchReg = CARTIVO_MENU_LAUNCH_REG;
inline constexpr uint16_t kLaunchRam = CARTIVO_MENU_LAUNCH_RAM;
inline constexpr int kFirstBank = CARTIVO_MENU_FIRST_BANK;
inline constexpr int kLastBank = CARTIVO_MENU_LAST_BANK;
inline constexpr uint16_t kLaunchRoutineMax = 0x40;  // bytes at kLaunchRam the routine may use

inline constexpr uint32_t kBankSize = 0x4000;
inline constexpr uint32_t kPageSize = 0x400000;
inline constexpr uint32_t kMenuSize = 0x8000;

extern const uint8_t kBootLogo[48];

// The menu image as built, and the same with the Color bytes (0x80 at 0x143, 0x29 at 0x14D).
std::vector<uint8_t> MenuImage();
std::vector<uint8_t> ColorMenuImage();
// Symbols of the linked menu program (sdldgb's NoICE file).
std::map<std::string, uint16_t> MenuSymbols();

uint8_t HeaderChecksum(std::span<const uint8_t> rom);
uint16_t GlobalChecksum(std::span<const uint8_t> rom);

// What a synthetic game records in work RAM when it runs (its code at 0x0100).
inline constexpr uint16_t kGameRecord = 0xCF00;
struct GameRecord {
  MenuEmuRegs regs{};   // A F B C D E H L and SP as the game found them
  uint8_t titleByte{};  // the byte at 0x0134, read through its own bank 0
  uint8_t bank1Byte{};  // the byte at 0x4000, read through its own bank 1
  bool ran = false;     // the game reached the end of its record
};

// A game of `size` bytes (a power of two from 32 KiB): complete boot logo, the
// title bytes (up to 16, written from 0x134 as given, zeros or not), size code,
// header checksum; its code records a GameRecord; the byte at 0x4000 is `id`.
std::vector<uint8_t> MakeGame(const std::string& title, uint32_t size, uint8_t id);

// A page image as the write builds it: the menu at 0, the games in list order
// (smallest first), each at the place PlaceGame gives, zero bytes in the gaps.
struct Page {
  std::vector<uint8_t> image;
  std::vector<uint32_t> offsets;  // of each game, in list order
};
uint32_t PlaceGame(uint32_t size, uint32_t end);
Page BuildPage(const std::vector<uint8_t>& menu, const std::vector<std::vector<uint8_t>>& games);
// The whole 4 MiB page as the card holds it: the image, then `fill` (erased flash).
std::vector<uint8_t> OnCard(const std::vector<uint8_t>& image, uint8_t fill = 0xFF);

// Characters the screen reader gives for the menu's special tiles.
inline constexpr char kCursor = '\x01';
inline constexpr char kMoreAbove = '\x02';
inline constexpr char kMoreBelow = '\x03';
inline constexpr char kPlaceholder = '\x7F';
inline constexpr char kNotInFont = '\x1A';  // a tile that is no glyph of the font

// The menu's font table (symbol font_table in the image): entry n is tile n
// and the glyph of character n; 8 bytes, one bit per pixel.
class Font {
 public:
  static Font FromMenu(const std::vector<uint8_t>& image, const std::map<std::string, uint16_t>& symbols);
  // The character whose glyph these 8 rows are; ' ' for a blank tile, kNotInFont when none.
  char Decode(const std::array<uint8_t, 8>& rows) const;
  const std::vector<std::array<uint8_t, 8>>& glyphs() const { return glyphs_; }

 private:
  std::vector<std::array<uint8_t, 8>> glyphs_;
  std::map<std::array<uint8_t, 8>, char> byGlyph_;
};

// The 20x18 visible screen as text.
struct Screen {
  std::array<std::string, 18> rows;
  std::string Text() const;  // rows joined with newlines, special tiles shown as symbols
};

// The list screen, read back.
struct ListView {
  std::string header;               // row 0
  std::vector<std::string> titles;  // the list rows 2..15, titles only, trailing blanks cut
  int cursor = -1;                  // list row holding the cursor, -1 when none
  int cursors = 0;                  // how many rows hold a cursor
  bool moreAbove = false, moreBelow = false;
  std::string footer;  // row 17, trimmed
};
ListView ParseList(const Screen& screen);
std::string Printable(const std::string& text);

// One emulated Game Boy with a page in it (RAII over gb_emu.h).
class Emu {
 public:
  Emu(const std::vector<uint8_t>& rom, MenuEmuModel model, bool cardModel = true);
  ~Emu();
  Emu(const Emu&) = delete;
  Emu& operator=(const Emu&) = delete;

  bool colorModel() const;  // a Color model (the boot left A = 0x11)
  bool colorMode() const;   // running in Game Boy Color mode
  void Frames(int n);
  // Holds `keys` for `hold` frames, then nothing for `release` frames.
  void Press(unsigned keys, int hold = 4, int release = 4);
  Screen ReadScreen(const Font& font);
  MenuEmuRegs Regs() const;
  uint8_t Read(uint16_t address);
  std::vector<MenuEmuWrite> Writes() const;
  bool Launched(uint8_t* firstBank) const;
  int Bank0() const;
  int Bank1() const;
  GameRecord Record();

  // Holds `keys` and runs instruction by instruction until the CPU is about to
  // execute 0x0100, at most maxSteps instructions.
  struct Entry {
    bool reached = false;
    uint16_t from = 0;  // address of the instruction that went to 0x0100
    MenuEmuRegs regs{};
  };
  Entry PressAndRunToEntry(unsigned keys, long maxSteps = 2'000'000);

  // The last frame as 8-bit RGB, row by row.
  std::vector<uint8_t> Rgb(unsigned* width, unsigned* height) const;

 private:
  MenuEmu* emu_;
};

// PNG of width x height 8-bit RGB pixels (indexed colour when there are at most
// 256 colours), in uncompressed deflate blocks.
std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgb, unsigned width, unsigned height);

}  // namespace cartivo::menutest
