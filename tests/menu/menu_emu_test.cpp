// The menu program running in a Game Boy emulator (libmgba, headless), on card
// pages laid out as the page image lays them out: the games it lists, their
// order, the cursor and the scrolling, read back from the background map
// through the menu's own font table, and the launch of the chosen game
// (docs/menu-card-contract.md), on the monochrome models and in Color mode.
//
// How the launch is observed: the emulator records every write to the
// cartridge area with where the CPU was. After A, the test runs the CPU one
// instruction at a time until it is about to execute 0x0100 and checks that
// the jump came from the launch routine in work RAM, that the launch register
// received the chosen game's first bank from there, and that the registers are
// those the boot ROM left. The emulator's card model then maps that bank as
// the game's bank 0, and the synthetic game's own code at 0x0100 records in
// work RAM what it found (its title byte, its bank 1 marker, its registers).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "burn/burn_list.h"
#include "burn/page_image.h"
#include "menu_support.h"

namespace cartivo::menutest {
namespace {

struct Mode {
  const char* name;
  bool colorImage;     // the menu image with the Color bytes
  MenuEmuModel model;  // the Game Boy
  bool colorModel;     // a Color model (boot leaves A = 0x11)
  bool colorMode;      // running in Game Boy Color mode
};

const Mode kModes[] = {
    {"Monochrome", false, MENU_EMU_MODEL_AUTO, false, false},
    {"Color", true, MENU_EMU_MODEL_AUTO, true, true},
    {"ColorImageOnMonochrome", true, MENU_EMU_MODEL_DMG, false, false},
    {"MonochromeImageOnColor", false, MENU_EMU_MODEL_CGB, true, false},
    {"ColorImageOnAdvance", true, MENU_EMU_MODEL_AGB, true, true},
};

void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

std::string Title(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "GAME %03d", n);
  return buf;
}

int Bank(uint32_t offset) { return static_cast<int>(offset / kBankSize); }

// "n/N" at the start of the footer.
std::pair<int, int> Position(const ListView& view) {
  int n = 0, total = 0;
  if (std::sscanf(view.footer.c_str(), "%d/%d", &n, &total) != 2) return {-1, -1};
  return {n, total};
}

class MenuEmuTest : public ::testing::TestWithParam<Mode> {
 protected:
  std::vector<uint8_t> Menu() const { return GetParam().colorImage ? ColorMenuImage() : MenuImage(); }

  // Builds the page from `games` (list order), powers the Game Boy on and lets the menu start.
  std::unique_ptr<Emu> Start(const std::vector<std::vector<uint8_t>>& games, Page* pageOut = nullptr,
                             bool cardModel = true) {
    const Page page = BuildPage(Menu(), games);
    if (pageOut) *pageOut = page;
    return StartImage(page.image, cardModel);
  }

  // The same with a ready image; the rest of the 4 MiB page holds `fill`.
  std::unique_ptr<Emu> StartImage(const std::vector<uint8_t>& image, bool cardModel = true,
                                  uint8_t fill = 0xFF) {
    auto emu = std::make_unique<Emu>(OnCard(image, fill), GetParam().model, cardModel);
    EXPECT_EQ(emu->colorModel(), GetParam().colorModel);
    EXPECT_EQ(emu->colorMode(), GetParam().colorMode);
    powerOn_ = emu->Regs();
    EXPECT_EQ(powerOn_.pc, 0x0100);
    emu->Frames(12);
    // The menu turns the screen off while it scans the page and on once the list
    // is drawn; the first key it reads comes a frame later. A key held before that
    // counts only once released, so the test's first press waits for it.
    for (int i = 0; i < 60 && !(emu->Read(0xFF40) & 0x80); ++i) emu->Frames(1);
    emu->Frames(2);
    return emu;
  }

  ListView List(Emu& emu) { return ParseList(emu.ReadScreen(font_)); }
  std::string ScreenText(Emu& emu) { return emu.ReadScreen(font_).Text(); }

  // Every title of the list, read screen by screen (Right moves a screen down).
  std::vector<std::string> AllTitles(Emu& emu) {
    std::vector<std::string> titles;
    for (int guard = 0; guard < 40; ++guard) {
      const ListView view = List(emu);
      const auto [n, total] = Position(view);
      EXPECT_GT(n, 0) << ScreenText(emu);
      if (n <= 0) break;
      titles.resize(static_cast<size_t>(total));
      const int top = n - 1 - view.cursor;
      for (size_t i = 0; i < view.titles.size(); ++i) titles[static_cast<size_t>(top) + i] = view.titles[i];
      if (top + 14 >= total) break;
      emu.Press(MENU_EMU_KEY_RIGHT);
    }
    return titles;
  }

  // A: the launch of the game whose first bank is `bank` and whose id (its byte at 0x4000) is `id`.
  void ExpectLaunch(Emu& emu, int bank, uint8_t id, char titleFirst) {
    const size_t before = emu.Writes().size();
    const Emu::Entry entry = emu.PressAndRunToEntry(MENU_EMU_KEY_A);
    ASSERT_TRUE(entry.reached) << "execution never reached 0x0100";
    EXPECT_GE(entry.from, kLaunchRam) << "the jump to 0x0100 runs from work RAM";
    EXPECT_LT(entry.from, kLaunchRam + kLaunchRoutineMax);

    // The documented register received the game's first bank, once, from the routine in RAM.
    const auto writes = emu.Writes();
    std::vector<MenuEmuWrite> launchWrites;
    for (size_t i = before; i < writes.size(); ++i) {
      if (writes[i].address == kLaunchReg) launchWrites.push_back(writes[i]);
    }
    ASSERT_EQ(launchWrites.size(), 1u);
    EXPECT_EQ(launchWrites[0].value, bank);
    EXPECT_GE(launchWrites[0].pc, kLaunchRam);
    EXPECT_LT(launchWrites[0].pc, kLaunchRam + kLaunchRoutineMax);
    ASSERT_GE(writes.size(), 2u);
    EXPECT_EQ(writes.back().address, kLaunchReg) << "the launch is the menu's last cartridge write";
    EXPECT_EQ(writes[writes.size() - 2].address, kBankSelect);
    EXPECT_EQ(writes[writes.size() - 2].value, 1) << "bank register back to 1, as at power-on";
    uint8_t first = 0;
    EXPECT_TRUE(emu.Launched(&first));
    EXPECT_EQ(first, bank);
    EXPECT_EQ(emu.Bank0(), bank);
    EXPECT_EQ(emu.Bank1(), bank + 1);

    // The registers as the boot ROM left them for this model.
    ExpectBootRegisters(entry.regs);
    EXPECT_EQ(entry.regs.a, GetParam().colorModel ? 0x11 : 0x01);

    // The game runs from its own bank 0, with its bank 1 at 0x4000.
    emu.Frames(2);
    const GameRecord rec = emu.Record();
    EXPECT_TRUE(rec.ran) << "the game's code did not run";
    EXPECT_EQ(rec.titleByte, static_cast<uint8_t>(titleFirst));
    EXPECT_EQ(rec.bank1Byte, id);
    ExpectBootRegisters(rec.regs);
  }

  void ExpectBootRegisters(const MenuEmuRegs& r) {
    EXPECT_EQ(r.a, powerOn_.a);
    EXPECT_EQ(r.f, powerOn_.f);
    EXPECT_EQ(r.b, powerOn_.b);
    EXPECT_EQ(r.c, powerOn_.c);
    EXPECT_EQ(r.d, powerOn_.d);
    EXPECT_EQ(r.e, powerOn_.e);
    EXPECT_EQ(r.h, powerOn_.h);
    EXPECT_EQ(r.l, powerOn_.l);
    EXPECT_EQ(r.sp, 0xFFFE);
  }

  Font font_ = Font::FromMenu(MenuImage(), MenuSymbols());
  MenuEmuRegs powerOn_{};
};

TEST_P(MenuEmuTest, OneGame) {
  auto emu = Start({MakeGame("SOLO QUEST", 0x8000, 0x31)});
  const ListView view = List(*emu);
  EXPECT_EQ(view.header, "CARTIVO GAME MENU");
  EXPECT_EQ(view.titles, std::vector<std::string>{"SOLO QUEST"}) << ScreenText(*emu);
  EXPECT_EQ(view.cursor, 0);
  EXPECT_EQ(view.cursors, 1);
  EXPECT_FALSE(view.moreAbove);
  EXPECT_FALSE(view.moreBelow);
  EXPECT_EQ(Position(view), std::make_pair(1, 1));
  EXPECT_EQ(view.footer.substr(view.footer.size() - 7), "A:START");
  emu->Press(MENU_EMU_KEY_DOWN);
  emu->Press(MENU_EMU_KEY_UP);
  EXPECT_EQ(List(*emu).cursor, 0);
  ExpectLaunch(*emu, 2, 0x31, 'S');
}

TEST_P(MenuEmuTest, ThreeGamesInPageOrderThenDownAndA) {
  // The burn list is sorted smallest first: 32 KiB, 256 KiB, 1 MiB.
  Page page;
  auto emu = Start({MakeGame("FIRST LIGHT", 0x8000, 1), MakeGame("SECOND WIND", 0x40000, 2),
                    MakeGame("THIRD STRIKE", 0x100000, 3)},
                   &page);
  ASSERT_EQ(page.offsets, (std::vector<uint32_t>{0x8000, 0x40000, 0x100000}));
  ListView view = List(*emu);
  EXPECT_EQ(view.titles, (std::vector<std::string>{"FIRST LIGHT", "SECOND WIND", "THIRD STRIKE"}))
      << ScreenText(*emu);
  EXPECT_EQ(view.cursor, 0);
  EXPECT_EQ(Position(view), std::make_pair(1, 3));

  emu->Press(MENU_EMU_KEY_DOWN);
  view = List(*emu);
  EXPECT_EQ(view.cursor, 1) << ScreenText(*emu);
  EXPECT_EQ(view.cursors, 1);
  EXPECT_EQ(Position(view), std::make_pair(2, 3));
  ExpectLaunch(*emu, Bank(page.offsets[1]), 2, 'S');
}

// A page written again with a game added: the six games it held stay where they
// are and the new 32 KiB game goes to the free room behind the 1 MiB one. The
// menu lists the games in their order on the page, the small newcomer last, and
// starts it from there.
TEST_P(MenuEmuTest, AGameAddedBehindTheGamesThatStayedIsListedLastAndStarts) {
  const std::vector<std::pair<std::string, uint32_t>> held = {{"ALPHA", 0x8000},    {"BRAVO", 0x10000},
                                                              {"CHARLIE", 0x20000}, {"DELTA", 0x40000},
                                                              {"ECHO", 0x80000},    {"FOXTROT", 0x100000}};
  std::vector<cartivo::KeepItem> items;
  std::vector<std::vector<uint8_t>> games;
  uint8_t id = 1;
  // The burn list, smallest first: the newcomer ahead of the others.
  items.push_back({0x8000, {}});
  games.push_back(MakeGame("GOLF", 0x8000, 7));
  for (const auto& [title, size] : held) {
    items.push_back({size, {size}});  // each game of this page stands at its own size
    games.push_back(MakeGame(title, size, id++));
  }
  const cartivo::KeptLayout layout = cartivo::PlaceKeeping(items);
  ASSERT_TRUE(layout.keeps);
  ASSERT_EQ(layout.places.front(), 0x200000);
  std::vector<uint8_t> image(0x208000, 0x00);
  const auto menu = Menu();
  std::copy(menu.begin(), menu.end(), image.begin());
  for (size_t i = 0; i < games.size(); ++i) {
    std::copy(games[i].begin(), games[i].end(), image.begin() + layout.places[i]);
  }
  auto emu = StartImage(image);
  EXPECT_EQ(AllTitles(*emu),
            (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE", "DELTA", "ECHO", "FOXTROT", "GOLF"}))
      << ScreenText(*emu);
  for (int i = 0; i < 6; ++i) emu->Press(MENU_EMU_KEY_DOWN);
  EXPECT_EQ(Position(List(*emu)), std::make_pair(7, 7)) << ScreenText(*emu);
  ExpectLaunch(*emu, Bank(0x200000), 7, 'G');
}

TEST_P(MenuEmuTest, CursorStopsAtBothEnds) {
  auto emu = Start({MakeGame("ALPHA", 0x8000, 1), MakeGame("BETA", 0x8000, 2), MakeGame("GAMMA", 0x8000, 3)});
  emu->Press(MENU_EMU_KEY_UP);
  EXPECT_EQ(List(*emu).cursor, 0);
  for (int i = 0; i < 5; ++i) emu->Press(MENU_EMU_KEY_DOWN);
  EXPECT_EQ(List(*emu).cursor, 2);
  emu->Press(MENU_EMU_KEY_LEFT);
  EXPECT_EQ(List(*emu).cursor, 0);
  emu->Press(MENU_EMU_KEY_RIGHT);
  EXPECT_EQ(List(*emu).cursor, 2);
  ExpectLaunch(*emu, 6, 3, 'G');
}

TEST_P(MenuEmuTest, ManyGamesScroll) {
  // 127 games of 32 KiB fill the page: banks 2, 4, ..., 254.
  std::vector<std::vector<uint8_t>> games;
  std::vector<std::string> titles;
  for (int n = 1; n <= 127; ++n) {
    games.push_back(MakeGame(Title(n), 0x8000, static_cast<uint8_t>(n)));
    titles.push_back(Title(n));
  }
  Page page;
  auto emu = Start(games, &page);
  ASSERT_EQ(page.image.size(), kPageSize);

  ListView view = List(*emu);
  EXPECT_EQ(view.titles, std::vector<std::string>(titles.begin(), titles.begin() + 14)) << ScreenText(*emu);
  EXPECT_EQ(view.cursor, 0);
  EXPECT_FALSE(view.moreAbove);
  EXPECT_TRUE(view.moreBelow);
  EXPECT_EQ(Position(view), std::make_pair(1, 127));

  // Down to the last row: no scrolling yet.
  for (int i = 0; i < 13; ++i) emu->Press(MENU_EMU_KEY_DOWN);
  view = List(*emu);
  EXPECT_EQ(view.cursor, 13);
  EXPECT_EQ(view.titles.front(), "GAME 001");
  EXPECT_FALSE(view.moreAbove);

  // One more: the list scrolls by one.
  emu->Press(MENU_EMU_KEY_DOWN);
  view = List(*emu);
  EXPECT_EQ(view.cursor, 13) << ScreenText(*emu);
  EXPECT_EQ(view.titles, std::vector<std::string>(titles.begin() + 1, titles.begin() + 15));
  EXPECT_TRUE(view.moreAbove);
  EXPECT_TRUE(view.moreBelow);
  EXPECT_EQ(Position(view), std::make_pair(15, 127));

  // Up to the first row shown, then one more: it scrolls back.
  for (int i = 0; i < 13; ++i) emu->Press(MENU_EMU_KEY_UP);
  view = List(*emu);
  EXPECT_EQ(view.cursor, 0);
  EXPECT_EQ(view.titles.front(), "GAME 002");
  emu->Press(MENU_EMU_KEY_UP);
  view = List(*emu);
  EXPECT_EQ(view.titles.front(), "GAME 001");
  EXPECT_FALSE(view.moreAbove);

  // All 127 in page order, then the last screen.
  EXPECT_EQ(AllTitles(*emu), titles);
  for (int i = 0; i < 10; ++i) emu->Press(MENU_EMU_KEY_RIGHT);
  view = List(*emu);
  EXPECT_EQ(view.titles, std::vector<std::string>(titles.end() - 14, titles.end())) << ScreenText(*emu);
  EXPECT_EQ(view.cursor, 13);
  EXPECT_TRUE(view.moreAbove);
  EXPECT_FALSE(view.moreBelow);
  EXPECT_EQ(Position(view), std::make_pair(127, 127));
  emu->Press(MENU_EMU_KEY_DOWN);
  EXPECT_EQ(Position(List(*emu)), std::make_pair(127, 127));
  ExpectLaunch(*emu, 254, 127, 'G');
}

TEST_P(MenuEmuTest, HeldDirectionRepeats) {
  std::vector<std::vector<uint8_t>> games;
  for (int n = 1; n <= 30; ++n) games.push_back(MakeGame(Title(n), 0x8000, static_cast<uint8_t>(n)));
  auto emu = Start(games);
  emu->Press(MENU_EMU_KEY_DOWN, 60, 4);
  const int n = Position(List(*emu)).first;
  EXPECT_GT(n, 4) << "a held Down moves on";
  EXPECT_LT(n, 30);
}

TEST_P(MenuEmuTest, GamesOfMixedSizesPlacedAsThePageImagePlacesThem) {
  // 32 KiB to 1 MiB, smallest first, as the burn list sorts them.
  struct Layout {
    uint32_t size;
    int count;
  };
  const Layout layouts[] = {{0x8000, 8},  {0x10000, 4}, {0x20000, 3},
                            {0x40000, 2}, {0x80000, 1}, {0x100000, 1}};
  std::vector<std::vector<uint8_t>> games;
  std::vector<std::string> titles;
  std::vector<char> firsts;
  for (const Layout& s : layouts) {
    for (int i = 0; i < s.count; ++i) {
      const int n = static_cast<int>(games.size()) + 1;
      std::string title =
          std::string("SIZE ") + std::to_string(s.size / 1024) + "K #" + std::to_string(i + 1);
      titles.push_back(title);
      games.push_back(MakeGame(title, s.size, static_cast<uint8_t>(0x40 + n)));
    }
  }
  Page page;
  auto emu = Start(games, &page);
  // The page image's placement: each game on a boundary of its own size here.
  for (size_t i = 0; i < games.size(); ++i) {
    EXPECT_EQ(page.offsets[i] % games[i].size(), 0u);
    EXPECT_EQ(page.offsets[i] % kBankSize, 0u);
  }
  EXPECT_EQ(page.offsets.back(), 0x200000u);
  EXPECT_EQ(AllTitles(*emu), titles) << ScreenText(*emu);

  // Choose the 16th (the first of 256 KiB): back to the top, then down 15.
  for (int i = 0; i < 3; ++i) emu->Press(MENU_EMU_KEY_LEFT);
  for (int i = 0; i < 15; ++i) emu->Press(MENU_EMU_KEY_DOWN);
  const ListView view = List(*emu);
  EXPECT_EQ(Position(view), std::make_pair(16, static_cast<int>(games.size())));
  EXPECT_EQ(view.titles[static_cast<size_t>(view.cursor)], titles[15]);
  ExpectLaunch(*emu, Bank(page.offsets[15]), static_cast<uint8_t>(0x40 + 16), 'S');
}

TEST_P(MenuEmuTest, TitlesAsTheirFifteenBytesWithAPlaceholder) {
  std::string fifteen = "FIFTEEN LETTERS";  // fills 0x134..0x142, then a colour flag at 0x143
  fifteen += '\x80';
  std::string cut("AB\0CD", 5);
  std::string odd = "X\x01Y\x80Z\xFF~";
  auto emu = Start({MakeGame(fifteen, 0x8000, 1), MakeGame(cut, 0x8000, 2), MakeGame(odd, 0x8000, 3),
                    MakeGame("lower case ok", 0x8000, 4), MakeGame("", 0x8000, 5)});
  const ListView view = List(*emu);
  const std::string placeholder(1, kPlaceholder);
  EXPECT_EQ(view.titles,
            (std::vector<std::string>{"FIFTEEN LETTERS", "AB",
                                      "X" + placeholder + "Y" + placeholder + "Z" + placeholder + "~",
                                      "lower case ok", "#5 256K"}))
      << ScreenText(*emu);
  EXPECT_EQ(Position(view), std::make_pair(1, 5)) << "a game with an empty title is still listed";
  for (int i = 0; i < 4; ++i) emu->Press(MENU_EMU_KEY_DOWN);
  EXPECT_EQ(List(*emu).cursor, 4);
  ExpectLaunch(*emu, 10, 5, '\0');
}

// A Color game's title that fills all 15 places: the row shows those 15, never
// the colour flag at 0x143 (0x80, or 0xC0 for a Color-only game) as a 16th.
TEST_P(MenuEmuTest, AColorGamesFullTitleEndsBeforeItsFlag) {
  std::string both = "ABCDEFGHIJKLMNO";
  both += '\x80';
  std::string colorOnly = "PQRSTUVWXYZABCD";
  colorOnly += '\xC0';
  auto emu = Start({MakeGame(both, 0x8000, 1), MakeGame(colorOnly, 0x8000, 2)});
  EXPECT_EQ(List(*emu).titles, (std::vector<std::string>{"ABCDEFGHIJKLMNO", "PQRSTUVWXYZABCD"}))
      << ScreenText(*emu);
}

// Games without a title (several test ROMs have none) or with blanks only would
// be empty rows: each shows its place in the list and the size its header gives,
// so that the rows differ; a title that shows anything at all is kept as it is.
TEST_P(MenuEmuTest, UntitledGamesShowTheirPlaceAndSize) {
  auto withSizeCode = [](std::vector<uint8_t> rom, uint8_t code) {
    rom[0x148] = code;
    rom[0x14D] = HeaderChecksum(rom);
    return rom;
  };
  const std::string blanks(15, ' ');
  Page page;
  auto emu = Start(
      {MakeGame("", 0x8000, 1), MakeGame("NAMED", 0x8000, 2), MakeGame(blanks, 0x8000, 3),
       MakeGame(" X", 0x8000, 4), MakeGame("", 0x10000, 5), withSizeCode(MakeGame("", 0x10000, 6), 0x52),
       MakeGame("", 0x20000, 7), MakeGame("", 0x100000, 8)},
      &page);
  const ListView view = List(*emu);
  EXPECT_EQ(view.titles, (std::vector<std::string>{"#1 256K", "NAMED", "#3 256K", " X", "#5 512K", "#6",
                                                   "#7 1M", "#8 8M"}))
      << ScreenText(*emu);
  // The placeholder is only what the row shows: the game it stands for starts.
  for (int i = 0; i < 6; ++i) emu->Press(MENU_EMU_KEY_DOWN);
  EXPECT_EQ(List(*emu).cursor, 6);
  ExpectLaunch(*emu, Bank(page.offsets[6]), 7, '\0');
}

TEST_P(MenuEmuTest, OnlyCompleteLogosOnBankStartsAreGames) {
  // Two files of 40 KiB are placed at 0xA000 (not a bank start: not found) and
  // 0x14000 (bank 5). Then a game with one wrong
  // logo byte (signature intact), and a game in the page's last bank.
  std::vector<uint8_t> image = Menu();
  auto forty = [](const std::string& title, uint8_t id) {
    auto rom = MakeGame(title, 0x10000, id);
    rom.resize(0xA000);
    return rom;
  };
  std::vector<std::vector<uint8_t>> games = {forty("UNALIGNED", 1), forty("ALIGNED", 2)};
  Page page = BuildPage(image, games);
  ASSERT_EQ(page.offsets, (std::vector<uint32_t>{0xA000, 0x14000}));
  image = page.image;
  auto broken = MakeGame("BROKEN LOGO", 0x8000, 3);
  broken[0x104 + 20] ^= 0x01;
  image.resize(0x20000, 0);
  image.insert(image.end(), broken.begin(), broken.end());  // bank 8
  image.resize(0x3FC000, 0);
  auto last = MakeGame("LAST BANK", 0x8000, 4);
  image.insert(image.end(), last.begin(), last.begin() + 0x4000);  // bank 255, 16 KiB of it
  auto emu = StartImage(image);
  const ListView view = List(*emu);
  EXPECT_EQ(view.titles, (std::vector<std::string>{"ALIGNED", "LAST BANK"})) << ScreenText(*emu);
  emu->Press(MENU_EMU_KEY_DOWN);
  const Emu::Entry entry = emu->PressAndRunToEntry(MENU_EMU_KEY_A);
  ASSERT_TRUE(entry.reached);
  uint8_t first = 0;
  EXPECT_TRUE(emu->Launched(&first));
  EXPECT_EQ(first, 255);
}

// Games of 40 KiB and of 32 KiB + 1 byte, laid out by the program's own page image
// builder: each is padded to where the menu finds it, and starts from its bank.
TEST_P(MenuEmuTest, OddLengthsFromThePageImageAreFoundAndStarted) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("cartivo-menu-odd-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  auto forty = MakeGame("FORTY", 0x10000, 0x51);
  forty.resize(0xA000);  // its header says 64 KiB
  auto odd = MakeGame("ODD", 0x8000, 0x52);
  odd.push_back(0xC9);  // one byte more than the 32 KiB its header says
  const auto plain = MakeGame("PLAIN", 0x8000, 0x53);
  BurnList list;
  for (const auto& [name, rom] :
       {std::pair{"forty.gb", forty}, std::pair{"odd.gb", odd}, std::pair{"plain.gb", plain}}) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    ASSERT_EQ(list.AddFile((dir / name).string()), AddResult::Added);
  }
  const PageImageResult result = BuildPageImage(list, GetParam().colorImage);
  ASSERT_EQ(result.status, PageImageStatus::Ok) << result.message;
  // The image has no name: read through its open handle, from its start.
  std::vector<uint8_t> image(static_cast<size_t>(result.length));
  ASSERT_EQ(std::fread(image.data(), 1, image.size(), result.file.get()), image.size());
  fs::remove_all(dir);

  // List order: PLAIN (32K), then the two that take 64K, the newest first.
  ASSERT_EQ(result.games.size(), 3u);
  std::vector<int64_t> places;
  for (const auto& g : result.games) places.push_back(g.place);
  EXPECT_EQ(places, (std::vector<int64_t>{0x8000, 0x10000, 0x20000}));
  auto emu = StartImage(image);
  EXPECT_EQ(AllTitles(*emu), (std::vector<std::string>{"PLAIN", "ODD", "FORTY"})) << ScreenText(*emu);
  emu->Press(MENU_EMU_KEY_DOWN);
  emu->Press(MENU_EMU_KEY_DOWN);
  ExpectLaunch(*emu, Bank(0x20000), 0x51, 'F');
}

TEST_P(MenuEmuTest, EmptyPageShowsAMessage) {
  for (uint8_t fill : {uint8_t{0xFF}, uint8_t{0x00}}) {
    auto emu = StartImage(Menu(), true, fill);
    const Screen screen = emu->ReadScreen(font_);
    EXPECT_EQ(ParseList(screen).header, "CARTIVO GAME MENU");
    EXPECT_NE(screen.rows[8].find("NO GAMES FOUND"), std::string::npos) << screen.Text();
    EXPECT_EQ(ParseList(screen).cursors, 0);
    emu->Press(MENU_EMU_KEY_A);
    emu->Press(MENU_EMU_KEY_DOWN);
    emu->Frames(30);
    EXPECT_FALSE(emu->Launched(nullptr));
    for (const auto& w : emu->Writes()) EXPECT_NE(w.address, kLaunchReg);
  }
}

TEST_P(MenuEmuTest, KeysHeldAtPowerOnDoNotStartAGame) {
  Page page = BuildPage(Menu(), {MakeGame("HELD", 0x8000, 1), MakeGame("KEYS", 0x8000, 2)});
  Emu emu(OnCard(page.image), GetParam().model);
  powerOn_ = emu.Regs();
  emu.Press(MENU_EMU_KEY_A | MENU_EMU_KEY_DOWN, 60, 4);
  EXPECT_FALSE(emu.Launched(nullptr));
  EXPECT_EQ(List(emu).cursor, 0);
  ExpectLaunch(emu, 2, 1, 'H');
}

TEST_P(MenuEmuTest, WithoutTheCardModelTheRegisterStillReceivesTheBank) {
  // A plain MBC5: nothing remaps, but the write and the jump are there to see.
  auto emu = Start({MakeGame("PLAIN ONE", 0x8000, 1), MakeGame("PLAIN TWO", 0x10000, 2)}, nullptr, false);
  emu->Press(MENU_EMU_KEY_DOWN);
  const Emu::Entry entry = emu->PressAndRunToEntry(MENU_EMU_KEY_A);
  ASSERT_TRUE(entry.reached);
  EXPECT_GE(entry.from, kLaunchRam);
  EXPECT_LT(entry.from, kLaunchRam + kLaunchRoutineMax);
  const auto writes = emu->Writes();
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.back().address, kLaunchReg);
  EXPECT_EQ(writes.back().value, 4);  // the 64 KiB game at 0x10000
  ExpectBootRegisters(entry.regs);
}

TEST_P(MenuEmuTest, TextIsDarkOnLight) {
  auto emu = Start({MakeGame("INK", 0x8000, 1)});
  unsigned w = 0, h = 0;
  const auto rgb = emu->Rgb(&w, &h);
  ASSERT_EQ(w, 160u);
  ASSERT_EQ(h, 144u);
  auto dark = [&](int row, int col) {
    int n = 0;
    for (int y = row * 8; y < row * 8 + 8; ++y) {
      for (int x = col * 8; x < col * 8 + 8; ++x) {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 3];
        if (p[0] + p[1] + p[2] < 3 * 96) ++n;
      }
    }
    return n;
  };
  EXPECT_GT(dark(2, 3), 4) << "the I of INK";
  EXPECT_GT(dark(2, 1), 4) << "the cursor";
  EXPECT_EQ(dark(1, 5), 0) << "an empty cell";
  EXPECT_EQ(dark(10, 10), 0);
}

INSTANTIATE_TEST_SUITE_P(Models, MenuEmuTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace cartivo::menutest
