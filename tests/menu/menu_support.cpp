/*
 * Builds test cartridges, runs them in the emulator and turns what the emulator shows back into
 * data that tests can compare. Games from MakeGame are joined to the menu by BuildPage, padded to
 * a full page by OnCard and handed to Emu. On the way back, Emu reads tiles from video memory,
 * Font maps them to characters, and ParseList splits the resulting Screen into list fields. The
 * machine code that MakeGame writes and the reads in Emu::Record share one memory layout at
 * kGameRecord, so they must change together. EncodePng stands apart and needs pixels alone.
 */
#include "menu_support.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace cartivo::menutest {

// The extern declaration in the header gives this array external linkage; a const at namespace
// scope would otherwise be local to its source file.
const uint8_t kBootLogo[48] = {0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83,
                               0x00, 0x0C, 0x00, 0x0D, 0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E,
                               0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99, 0xBB, 0xBB, 0x67, 0x63,
                               0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E};

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Does no bounds check: the caller must make sure that rom already reaches past at plus the number
// of bytes.
void Put(std::vector<uint8_t>& rom, size_t at, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), rom.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace

std::vector<uint8_t> MenuImage() { return ReadAll(CARTIVO_MENU_GB_PATH); }

std::vector<uint8_t> ColorMenuImage() {
  std::vector<uint8_t> image = MenuImage();
  // at() throws on an image too short to have a header, where plain indexing would write out of
  // bounds.
  image.at(0x143) = 0x80;
  image.at(0x14D) = 0x29;
  return image;
}

// Keeps lines of the form "DEF name value" and skips the others; a name defined twice keeps its
// last value.
std::map<std::string, uint16_t> MenuSymbols() {
  std::ifstream in(CARTIVO_MENU_SYMBOLS_PATH);
  if (!in) throw std::runtime_error("cannot read " CARTIVO_MENU_SYMBOLS_PATH);
  std::map<std::string, uint16_t> symbols;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string def, name, value;
    if (words >> def >> name >> value && def == "DEF") {
      // Base 0 lets the prefix decide, so 0x150 is read as hex. A value that does not start with a
      // number makes stoul throw.
      symbols[name] = static_cast<uint16_t>(std::stoul(value, nullptr, 0));
    }
  }
  return symbols;
}

// Subtracts each of the 25 bytes from 0x134 to 0x14C, and 1 more per byte, modulo 256. If all were
// zero the result would be 0 - 25 = 0xE7. The span must reach at least 0x14D bytes.
uint8_t HeaderChecksum(std::span<const uint8_t> rom) {
  uint8_t x = 0;
  for (size_t i = 0x134; i <= 0x14C; ++i) x = static_cast<uint8_t>(x - rom[i] - 1);
  return x;
}

// Adds up the whole image modulo 65536 but skips the two bytes that store the result, so the sum
// does not depend on itself.
uint16_t GlobalChecksum(std::span<const uint8_t> rom) {
  uint16_t sum = 0;
  for (size_t i = 0; i < rom.size(); ++i) {
    if (i != 0x14E && i != 0x14F) sum = static_cast<uint16_t>(sum + rom[i]);
  }
  return sum;
}

std::vector<uint8_t> MakeGame(const std::string& title, uint32_t size, uint8_t id) {
  // A power of two shares no bit with the number below it; 0x18000 & 0x17FFF leaves 0x10000, so
  // that size is refused.
  if (size < 0x8000 || (size & (size - 1))) throw std::invalid_argument("game size");
  std::vector<uint8_t> rom(size);
  for (uint32_t i = 0; i < size; ++i) {
    // The id term makes games differ from each other. The i * 73 term repeats every 256 bytes, and
    // i >> 9 shifts the pattern every 512 bytes so that different parts of one game differ too.
    rom[i] = static_cast<uint8_t>(i * 73u + id * 151u + (i >> 9));
  }
  // Clears the pattern from 0x100 to 0x14F, so header fields not set below read as zero.
  std::fill(rom.begin() + 0x100, rom.begin() + 0x150, 0);
  Put(rom, 0x100, {0x00, 0xC3, 0x50, 0x01});  // nop; jp 0x0150
  std::copy(std::begin(kBootLogo), std::end(kBootLogo), rom.begin() + 0x104);
  // A sixteenth character lands on 0x143, the colour flag, so a title of that length also sets the
  // flag.
  for (size_t i = 0; i < title.size() && i < 16; ++i) rom[0x134 + i] = static_cast<uint8_t>(title[i]);
  // The size code counts doublings of 32 KiB: 0x20000 gives 2.
  uint8_t code = 0;
  while ((0x8000u << code) < size) ++code;
  rom[0x147] = size > 0x8000 ? 0x19 : 0x00;  // MBC5 or ROM only
  rom[0x148] = code;
  // Must come after the title, type and size code, as the checksum covers them all.
  rom[0x14D] = HeaderChecksum(rom);
  const uint16_t gameCode = 0x150;
  const uint8_t lo = kGameRecord & 0xFF;
  const uint8_t hi = kGameRecord >> 8;
  // Only the low address byte takes the offset, with no carry into hi, so the record must stay
  // within one 256-byte block.
  auto rec = [&](int offset) { return static_cast<uint8_t>(lo + offset); };
  // The order keeps the registers as the game found them. A is saved before it serves as the
  // carrier for the others, SP before the push moves it, and B and C before pop bc overwrites
  // them. The loads leave the flags alone, so F is still the original when push af copies it. The
  // 0xA5 mark comes last, so its presence means that the rest was written.
  Put(rom, gameCode,
      {0xEA, rec(0),  hi,                           // ld (rec+0),a      A
       0x08, rec(10), hi,                           // ld (rec+10),sp    SP
       0x78, 0xEA,    rec(2), hi,                   // ld a,b / ld (rec+2),a
       0x79, 0xEA,    rec(3), hi,                   // c
       0x7A, 0xEA,    rec(4), hi,                   // d
       0x7B, 0xEA,    rec(5), hi,                   // e
       0x7C, 0xEA,    rec(6), hi,                   // h
       0x7D, 0xEA,    rec(7), hi,                   // l
       0xF5, 0xC1,    0x79,   0xEA,    rec(1), hi,  // push af / pop bc / ld a,c / ld (rec+1),a   F
       0xFA, 0x34,    0x01,   0xEA,    rec(8), hi,  // ld a,(0x0134) / ld (rec+8),a
       0xFA, 0x00,    0x40,   0xEA,    rec(9), hi,  // ld a,(0x4000) / ld (rec+9),a
       0x3E, 0xA5,    0xEA,   rec(12), hi,          // ld a,0xA5 / ld (rec+12),a
       0x18, 0xFE});                                // jr -2
  rom[0x4000] = id;
  return rom;
}

// Returns the first multiple of size, from 1 to 7 times, that is not below end. A 0x10000 game
// after 0x18000 goes to 0x20000. When even seven times is too low, end itself is used: a 0x8000
// game at end 0x40000 stays there, since 7 * 0x8000 is 0x38000.
uint32_t PlaceGame(uint32_t size, uint32_t end) {
  for (uint32_t k = 1; k <= 7; ++k) {
    // Worked out in 64 bits so that seven times a large size cannot wrap around.
    const uint64_t offset = static_cast<uint64_t>(k) * size;
    if (offset >= end) return static_cast<uint32_t>(offset);
  }
  return end;
}

Page BuildPage(const std::vector<uint8_t>& menu, const std::vector<std::vector<uint8_t>>& games) {
  Page page;
  page.image = menu;
  for (const auto& game : games) {
    const uint32_t end = static_cast<uint32_t>(page.image.size());
    const uint32_t place = PlaceGame(static_cast<uint32_t>(game.size()), end);
    // PlaceGame does not return less than end, so this can only grow the image and cannot cut off
    // an earlier game.
    page.image.resize(place, 0);
    page.image.insert(page.image.end(), game.begin(), game.end());
    page.offsets.push_back(place);
  }
  return page;
}

std::vector<uint8_t> OnCard(const std::vector<uint8_t>& image, uint8_t fill) {
  if (image.size() > kPageSize) throw std::invalid_argument("image longer than a page");
  std::vector<uint8_t> page(kPageSize, fill);
  std::copy(image.begin(), image.end(), page.begin());
  return page;
}

Font Font::FromMenu(const std::vector<uint8_t>& image, const std::map<std::string, uint16_t>& symbols) {
  const auto begin = symbols.find("font_table");
  const auto end = symbols.find("font_table_end");
  if (begin == symbols.end() || end == symbols.end()) throw std::runtime_error("no font_table symbol");
  // The table must be 1024 bytes and lie inside the image, or the copies below would read beyond
  // it.
  if (end->second - begin->second != 128 * 8 || end->second > image.size()) {
    throw std::runtime_error("font_table is not 128 glyphs");
  }
  Font font;
  for (size_t n = 0; n < 128; ++n) {
    std::array<uint8_t, 8> glyph{};
    std::copy_n(image.begin() + begin->second + static_cast<std::ptrdiff_t>(n * 8), 8, glyph.begin());
    font.glyphs_.push_back(glyph);
    // Blank entries stay in glyphs_, so that index n remains character n, but are kept out of the
    // map. Several may therefore be blank without counting as shared; Decode turns them all into a
    // space.
    if (glyph == std::array<uint8_t, 8>{}) continue;
    if (font.byGlyph_.count(glyph)) throw std::runtime_error("two font entries share a glyph");
    font.byGlyph_[glyph] = static_cast<char>(n);
  }
  return font;
}

char Font::Decode(const std::array<uint8_t, 8>& rows) const {
  if (rows == std::array<uint8_t, 8>{}) return ' ';
  const auto it = byGlyph_.find(rows);
  return it == byGlyph_.end() ? kNotInFont : it->second;
}

// Swaps the control characters that stand for special tiles for visible symbols. The result may be
// longer in bytes than the input, so columns must be taken from the raw rows.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case kCursor:
        out += "\u25B6";
        break;
      case kMoreAbove:
        out += "\u2191";
        break;
      case kMoreBelow:
        out += "\u2193";
        break;
      case kPlaceholder:
        out += "\u25A1";
        break;
      case kNotInFont:
        out += "\u2612";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Screen::Text() const {
  std::string out;
  for (const auto& row : rows) out += "|" + Printable(row) + "|\n";
  return out;
}

namespace {
std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
std::string Trim(std::string s) {
  s = TrimRight(std::move(s));
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}
}  // namespace

// Expects full 20-character rows, as ReadScreen makes them; on empty rows substr would throw.
// Column 1 holds the cursor, columns 3 to 17 the title and column 19 the scroll arrows.
ListView ParseList(const Screen& screen) {
  ListView view;
  view.header = Trim(screen.rows[0]);
  for (int i = 0; i < 14; ++i) {
    const std::string& row = screen.rows[2 + i];
    if (row[1] == kCursor) {
      // Counted from the first list row, so a cursor on screen row 5 gives 3. With several cursors
      // the lowest on screen is kept, and cursors tells that there was more than one.
      view.cursor = i;
      ++view.cursors;
    }
    view.titles.push_back(TrimRight(row.substr(3, 15)));
  }
  while (!view.titles.empty() && view.titles.back().empty()) view.titles.pop_back();
  view.moreAbove = screen.rows[2][19] == kMoreAbove;
  view.moreBelow = screen.rows[15][19] == kMoreBelow;
  view.footer = Trim(screen.rows[17]);
  return view;
}

// Without cardModel, 0 is passed in place of the launch register's address.
Emu::Emu(const std::vector<uint8_t>& rom, MenuEmuModel model, bool cardModel)
    : emu_(menu_emu_create(rom.data(), rom.size(), model, cardModel ? kLaunchReg : 0)) {
  if (!emu_) throw std::runtime_error("the emulator did not start");
}

Emu::~Emu() { menu_emu_destroy(emu_); }

bool Emu::colorModel() const { return menu_emu_is_color_model(emu_) != 0; }
bool Emu::colorMode() const { return menu_emu_is_color_mode(emu_) != 0; }

void Emu::Frames(int n) { menu_emu_run_frames(emu_, n); }

void Emu::Press(unsigned keys, int hold, int release) {
  menu_emu_set_keys(emu_, keys);
  Frames(hold);
  menu_emu_set_keys(emu_, 0);
  Frames(release);
}

// Reads the top left 20 x 18 tiles of the background map and takes no account of scrolling, the
// window or sprites.
Screen Emu::ReadScreen(const Font& font) {
  const uint8_t lcdc = Read(0xFF40);
  const uint16_t map = (lcdc & 0x08) ? 0x9C00 : 0x9800;
  Screen screen;
  for (int r = 0; r < 18; ++r) {
    std::string row;
    for (int c = 0; c < 20; ++c) {
      const uint8_t tile = menu_emu_vram(emu_, static_cast<uint16_t>(map + r * 32 + c), 0);
      // LCDC bit 4 picks the tile addressing: unsigned from 0x8000, or signed around 0x9000, where
      // tile 0x80 counts as -128 and lies at 0x8800.
      const uint16_t data = (lcdc & 0x10) ? static_cast<uint16_t>(0x8000 + tile * 16)
                                          : static_cast<uint16_t>(0x9000 + static_cast<int8_t>(tile) * 16);
      std::array<uint8_t, 8> rows{};
      bool twoColour = true;
      for (int y = 0; y < 8; ++y) {
        const uint8_t lo = menu_emu_vram(emu_, static_cast<uint16_t>(data + y * 2), 0);
        const uint8_t hi = menu_emu_vram(emu_, static_cast<uint16_t>(data + y * 2 + 1), 0);
        // A font glyph has the same bits in both planes, that is, colours 0 and 3 alone. A tile
        // with any other colour is reported as kNotInFont, even if its outline matches a letter.
        twoColour = twoColour && lo == hi;
        rows[static_cast<size_t>(y)] = static_cast<uint8_t>(lo | hi);
      }
      row += twoColour ? font.Decode(rows) : kNotInFont;
    }
    screen.rows[static_cast<size_t>(r)] = row;
  }
  return screen;
}

MenuEmuRegs Emu::Regs() const {
  MenuEmuRegs regs;
  menu_emu_regs(emu_, &regs);
  return regs;
}

uint8_t Emu::Read(uint16_t address) { return menu_emu_read(emu_, address); }

std::vector<MenuEmuWrite> Emu::Writes() const {
  const MenuEmuWrite* writes = nullptr;
  const size_t n = menu_emu_writes(emu_, &writes);
  return {writes, writes + n};
}

bool Emu::Launched(uint8_t* firstBank) const { return menu_emu_launched(emu_, firstBank) != 0; }
int Emu::Bank0() const { return menu_emu_bank0(emu_); }
int Emu::Bank1() const { return menu_emu_bank1(emu_); }

// The offsets mirror the stores in MakeGame's code. pc is filled in as the entry address and is
// not measured; the other values mean something only when ran is true.
GameRecord Emu::Record() {
  GameRecord rec;
  auto at = [&](int offset) { return Read(static_cast<uint16_t>(kGameRecord + offset)); };
  rec.regs.a = at(0);
  rec.regs.f = at(1);
  rec.regs.b = at(2);
  rec.regs.c = at(3);
  rec.regs.d = at(4);
  rec.regs.e = at(5);
  rec.regs.h = at(6);
  rec.regs.l = at(7);
  rec.titleByte = at(8);
  rec.bank1Byte = at(9);
  rec.regs.sp = static_cast<uint16_t>(at(10) | at(11) << 8);
  rec.regs.pc = 0x0100;
  rec.ran = at(12) == 0xA5;
  return rec;
}

Emu::Entry Emu::PressAndRunToEntry(unsigned keys, long maxSteps) {
  Entry entry;
  menu_emu_set_keys(emu_, keys);
  for (long i = 0; i < maxSteps; ++i) {
    // Taken before the step, so that on arrival it names the instruction that jumped. The check
    // follows the step, so a CPU already at 0x0100 does not count as having arrived.
    const uint16_t before = Regs().pc;
    menu_emu_step(emu_);
    const MenuEmuRegs now = Regs();
    if (now.pc == 0x0100) {
      entry.reached = true;
      entry.from = before;
      entry.regs = now;
      break;
    }
  }
  // The keys are released whether or not the entry was reached; on arrival the instruction at
  // 0x0100 has not run yet.
  menu_emu_set_keys(emu_, 0);
  return entry;
}

std::vector<uint8_t> Emu::Rgb(unsigned* width, unsigned* height) const {
  unsigned stride = 0;
  const uint32_t* pixels = menu_emu_pixels(emu_, width, height, &stride);
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<size_t>(*width) * *height * 3);
  for (size_t y = 0; y < *height; ++y) {
    for (size_t x = 0; x < *width; ++x) {
      // Rows are stride pixels apart, which need not equal the width, and red sits in the lowest
      // byte.
      const uint32_t p = pixels[y * stride + x];
      rgb.push_back(static_cast<uint8_t>(p));
      rgb.push_back(static_cast<uint8_t>(p >> 8));
      rgb.push_back(static_cast<uint8_t>(p >> 16));
    }
  }
  return rgb;
}

namespace {

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    // Subtracting the low bit from zero gives a mask of all ones or all zeros, which applies the
    // polynomial without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The CRC covers the type and the data but not the length, which is why those two are joined in
// body first.
void Chunk(std::vector<uint8_t>& png, const char type[4], const std::vector<uint8_t>& data) {
  Be32(png, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  Be32(png, Crc32(body.data(), body.size()));
}

}  // namespace

std::vector<uint8_t> EncodePng(const std::vector<uint8_t>& rgb, unsigned width, unsigned height) {
  // A screen has few colours: indexed colour at the smallest bit depth that
  // holds them keeps the file small without compression; RGB otherwise.
  const size_t pixels = static_cast<size_t>(width) * height;
  std::vector<uint32_t> palette;
  std::vector<uint8_t> index(pixels);
  // Stops once a 257th colour turns up. The index is then incomplete, but it goes unused because
  // the picture is written as RGB.
  for (size_t i = 0; i < pixels && palette.size() <= 256; ++i) {
    const uint32_t c = static_cast<uint32_t>(rgb[i * 3] << 16 | rgb[i * 3 + 1] << 8 | rgb[i * 3 + 2]);
    auto it = std::find(palette.begin(), palette.end(), c);
    if (it == palette.end()) {
      palette.push_back(c);
      // push_back may move the palette's storage, so the iterator has to be taken anew.
      it = palette.end() - 1;
    }
    index[i] = static_cast<uint8_t>(it - palette.begin());
  }
  const bool indexed = palette.size() <= 256;
  const unsigned depth = !indexed               ? 8
                         : palette.size() <= 2  ? 1
                         : palette.size() <= 4  ? 2
                         : palette.size() <= 16 ? 4
                                                : 8;

  // Raw scanlines, each with filter byte 0.
  std::vector<uint8_t> raw;
  for (unsigned y = 0; y < height; ++y) {
    raw.push_back(0);
    if (!indexed) {
      const size_t stride = static_cast<size_t>(width) * 3;
      raw.insert(raw.end(), rgb.begin() + static_cast<std::ptrdiff_t>(y * stride),
                 rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride));
      continue;
    }
    unsigned acc = 0, bits = 0;
    for (unsigned x = 0; x < width; ++x) {
      // The leftmost pixel ends up in the highest bits: at depth 2 the indexes 1, 2, 0, 3 pack
      // into 0x63. Every depth divides 8, so bits reaches exactly 8 at a byte's end.
      acc = (acc << depth) | index[static_cast<size_t>(y) * width + x];
      bits += depth;
      if (bits == 8) {
        raw.push_back(static_cast<uint8_t>(acc));
        acc = bits = 0;
      }
    }
    // Lines start on a byte boundary, so a partly filled last byte is moved up and padded with
    // zero bits.
    if (bits) raw.push_back(static_cast<uint8_t>(acc << (8 - bits)));
  }
  // zlib stream of stored deflate blocks.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t pos = 0;
  // A stored block's length has 16 bits, so 70000 bytes become blocks of 65535 and 4465. The loop
  // runs once even for no data, as the stream needs a final block.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  // Adler-32 is taken over the raw scanlines, not over the block headers around them.
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, width);
  Be32(ihdr, height);
  // bit depth, colour type (3 indexed, 2 RGB), deflate, filter method 0, no interlace
  ihdr.insert(ihdr.end(), {static_cast<uint8_t>(depth), static_cast<uint8_t>(indexed ? 3 : 2), 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  // The palette has to precede IDAT, and its order must be the one that the stored indexes refer
  // to.
  if (indexed) {
    std::vector<uint8_t> plte;
    for (uint32_t c : palette)
      plte.insert(plte.end(),
                  {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)});
    Chunk(png, "PLTE", plte);
  }
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  return png;
}

}  // namespace cartivo::menutest
