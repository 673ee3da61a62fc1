// cartivo-cli end to end over a simulated adapter: the card image and the files
// on disk after each command, its messages and its exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "common/rom_builder.h"
#include "common/run_cli.h"
#include "support/resources.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;

// Each test lays down a card image as an ordinary file, runs the real program on it through Cli,
// then reads that file and the program's output files back to compare bytes. Runs within a test
// share nothing but the files under dir, so a second command sees what the first one left on the
// card. The image has to be written before the first Cli call and read only after a call has
// returned. Fault settings go in through the environment, and their frame counts are tuned to the
// traffic each command causes before the point of interest.
class CliOps : public ::testing::Test {
 protected:
  // The adapter name carries the image path, which is how the program finds this test's card; a
  // test that writes another file to image changes the card for its next run.
  void SetUp() override { adapter = "sim:" + image; }
  // The vectors are taken by value because both are added to here. --adapter goes in front of the
  // command word, so callers pass only what follows it, and an interruptMs of 0 leaves the run
  // uninterrupted.
  CliRun Cli(std::vector<std::string> args, std::vector<std::string> env = {}, int interruptMs = 0) {
    args.insert(args.begin(), {"--adapter", adapter});
    env.push_back("CARTIVO_WORK_DIR=" + (dir / "work"));
    return RunCli(args, env, interruptMs);
  }
  // Reads the file anew at each call, so a result is a snapshot: one taken before a Cli call does
  // not show what that call did.
  std::vector<uint8_t> Chip() const { return ReadFile(image); }

  // Must stay declared ahead of image, whose initialiser uses it; members are initialised in the
  // order of declaration.
  TempDir dir;
  std::string image = dir / "card.bin";
  std::string adapter;
};

// The range is not checked: at + n may not exceed bytes.size().
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t at, size_t n) {
  return {bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at + n)};
}

// 0xFF is what erased flash reads as, so this tells whether a range was left blank. As with Slice,
// the range must lie inside bytes.
bool AllFF(const std::vector<uint8_t>& bytes, size_t at, size_t n) {
  for (size_t i = at; i < at + n; ++i) {
    if (bytes[i] != 0xFF) return false;
  }
  return true;
}

// The files are named in the order big, small, middle, yet land by rising size, each at a multiple
// of its own size. Page 2 starts at 0x400000: menu at +0, SMALL at +0x8000, MIDDLE at +0x10000 and
// BIGGER at +0x40000.
TEST_F(CliOps, ThreeGamesWithAPatchGoToPageTwoBehindTheMenuAndReadBack) {
  MakeChipImage(image, 0x1000000, {});
  const auto small = MakeRom("SMALL", 0x8000, 1);
  const auto mid = MakeRom("MIDDLE", 0x10000, 2);
  const auto big = MakeRom("BIGGER", 0x40000, 3);
  WriteFile(dir / "small.gb", small);
  WriteFile(dir / "mid.gb", mid);
  WriteFile(dir / "big.gb", big);
  // The patch puts 12 34 at 0x150 of the middle game.
  WriteFile(dir / "mid.ips",
            {'P', 'A', 'T', 'C', 'H', 0x00, 0x01, 0x50, 0x00, 0x02, 0x12, 0x34, 'E', 'O', 'F'});
  // The command line does not name the patch: mid.ips is picked up because it lies beside mid.gb
  // under the same base name.
  auto patched = mid;
  patched[0x150] = 0x12;
  patched[0x151] = 0x34;

  const CliRun write = Cli({"write", "--page", "2", dir / "big.gb", dir / "small.gb", dir / "mid.gb"});
  ASSERT_EQ(write.status, 0) << write.err;
  EXPECT_NE(write.err.find("Write complete.  Time used: "), std::string::npos) << write.err;

  const auto chip = Chip();
  const auto menu = MenuResourceBytes();
  ASSERT_EQ(menu.size(), 0x8000u);
  EXPECT_EQ(Slice(chip, 0x400000, 0x8000), menu);
  EXPECT_EQ(Slice(chip, 0x408000, 0x8000), small);
  EXPECT_EQ(Slice(chip, 0x410000, 0x10000), patched);
  EXPECT_EQ(Slice(chip, 0x440000, 0x40000), big);
  // MIDDLE ends at +0x20000 and BIGGER cannot start before +0x40000. The room between them is
  // programmed with zeros, not left at 0xFF.
  EXPECT_EQ(Slice(chip, 0x420000, 0x20000), std::vector<uint8_t>(0x20000, 0));  // the gap
  // Nothing outside page 2 may change: these two checks cover the page below it and the 8 MiB
  // above it.
  EXPECT_TRUE(AllFF(chip, 0, 0x400000));
  EXPECT_TRUE(AllFF(chip, 0x800000, 0x800000));
  EXPECT_EQ(ReadFile(dir / "mid.gb"), mid);  // the ROM file keeps its bytes

  const CliRun list = Cli({"list", "--page", "2"});
  ASSERT_EQ(list.status, 0) << list.err;
  for (const char* title : {"SMALL", "MIDDLE", "BIGGER"}) {
    EXPECT_NE(list.out.find(title), std::string::npos) << list.out;
  }
  // The totals are in megabits, 32M being the 4 MiB page. The games are 0x58000 bytes, or 2.75
  // megabits, and 3 with the 0x8000 bytes of the menu; the gap is not in the figure.
  EXPECT_NE(list.out.find("[3 Game(s) Total, Size: 3M, Free: 29M]"), std::string::npos) << list.out;

  // The folder has to exist first: with a folder as --out and no game named, read puts every game
  // of the page there as its title plus .GB.
  fs::create_directory(dir / "dumps");
  const CliRun read = Cli({"read", "--page", "2", "--out", dir / "dumps"});
  ASSERT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(ReadFile(dir / "dumps/SMALL.GB"), small);
  EXPECT_EQ(ReadFile(dir / "dumps/MIDDLE.GB"), patched);
  EXPECT_EQ(ReadFile(dir / "dumps/BIGGER.GB"), big);
}

// One game needs no menu to choose from, so it starts at offset 0 of the page, where the menu
// would otherwise stand. The JSON gives sizes in bytes: 0x20000 is 131072.
TEST_F(CliOps, SingleRomIsWrittenAloneWithoutTheMenu) {
  MakeChipImage(image, 0x800000, {});
  const auto rom = MakeRom("ALONE", 0x20000, 4);
  WriteFile(dir / "alone.gb", rom);
  const CliRun write = Cli({"write", dir / "alone.gb"});
  ASSERT_EQ(write.status, 0) << write.err;
  const auto chip = Chip();
  EXPECT_EQ(Slice(chip, 0, rom.size()), rom);
  const CliRun list = Cli({"list", "--json"});
  EXPECT_NE(list.out.find("\"title\":\"ALONE\",\"offset\":0,\"size\":131072"), std::string::npos) << list.out;
}

// A game its patch makes longer than its header: written whole, and the write
// says what the card will list and read of it.
TEST_F(CliOps, APatchThatLengthensAGamePastItsHeaderIsToldAtTheWrite) {
  MakeChipImage(image, 0x800000, {});
  WriteFile(dir / "long.gb", MakeRom("LONG", 0x8000, 4));
  // The record's offset is 0x008000, exactly the end of the 0x8000-byte ROM, so its two bytes are
  // appended and the game grows to 32770 bytes.
  WriteFile(dir / "long.ips",
            {'P', 'A', 'T', 'C', 'H', 0x00, 0x80, 0x00, 0x00, 0x02, 0x11, 0x22, 'E', 'O', 'F'});
  const CliRun write = Cli({"write", dir / "long.gb"});
  ASSERT_EQ(write.status, 0) << write.err;
  EXPECT_NE(
      write.err.find("Write: \"" + (dir / "long.gb") +
                     "\": its IPS patch makes the game 32770 bytes, longer than the 32768 its header "
                     "declares (size code 0x00): it is written whole, but the card lists it as 256K and "
                     "reads back only its first 32768 bytes.\n"),
      std::string::npos)
      << write.err;
  // These two bytes lie just past the declared size. Finding them on the chip proves the write did
  // not stop at the header's 32768.
  EXPECT_EQ(Slice(Chip(), 0x8000, 2), (std::vector<uint8_t>{0x11, 0x22}));
}

// A Color game whose title fills all 15 places: listed, named and read by those
// 15 letters, without its colour flag.
TEST_F(CliOps, AColorGameWithAFullTitleGoesByItsFifteenLetters) {
  auto rom = MakeRom("ABCDEFGHIJKLMNO", 0x8000, 5);
  // The title field is the 16 bytes 0x134 to 0x143, and on Color games the last of them is the
  // colour flag. With 15 letters no zero byte separates title and flag, so a reader taking all 16
  // would add 0x80, or 0xC0 below, to the name.
  rom[0x143] = 0x80;
  auto other = MakeRom("PQRSTUVWXYZABCD", 0x8000, 6);
  other[0x143] = 0xC0;
  MakeChipImage(image, 0x800000, {{0, rom}, {0x8000, other}});
  const CliRun list = Cli({"list", "--json"});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_NE(list.out.find("\"title\":\"ABCDEFGHIJKLMNO\",\"offset\":0,"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("\"title\":\"PQRSTUVWXYZABCD\",\"offset\":32768,"), std::string::npos) << list.out;
  // A game can be picked by its title as well, which works here only if the flag byte is kept out
  // of the comparison.
  const CliRun one = Cli({"read", "ABCDEFGHIJKLMNO", "--out", dir / "one.gb"});
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(ReadFile(dir / "one.gb"), rom);
  fs::create_directory(dir / "dumps");
  const CliRun all = Cli({"read", "--out", dir / "dumps"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(ReadFile(dir / "dumps/ABCDEFGHIJKLMNO.GB"), rom);
  EXPECT_EQ(ReadFile(dir / "dumps/PQRSTUVWXYZABCD.GB"), other);
}

TEST_F(CliOps, OverwritingListedGamesNeedsAnAnswer) {
  MakeChipImage(image, 0x800000, {{0, MakeRom("OLD", 0x8000)}});
  WriteFile(dir / "new.gb", MakeRom("NEW", 0x8000));
  const CliRun refused = Cli({"write", dir / "new.gb"});  // no terminal, no --yes: the answer is no
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("Are you sure to overwrite old games in \"Page NO. 1 (32M)\"?"),
            std::string::npos)
      << refused.err;
  // 0x134 is where the title starts in a game's header. The lone game sits at offset 0, so the
  // chip address is the same, and OLD still there means the refusal came before any erase.
  EXPECT_EQ(Slice(Chip(), 0x134, 3), (std::vector<uint8_t>{'O', 'L', 'D'}));
  const CliRun confirmed = Cli({"--yes", "write", dir / "new.gb"});
  EXPECT_EQ(confirmed.status, 0) << confirmed.err;
  EXPECT_EQ(Slice(Chip(), 0x134, 3), (std::vector<uint8_t>{'N', 'E', 'W'}));
}

// A page written again: the games it holds stay where they are, the others go
// into the free room, and the page then lists every game of the write, each
// equal to its file. --full places them all anew, as a first write does.
TEST_F(CliOps, GamesAlreadyOnThePageStayWhereTheyAreAndTheRestGoesIntoTheFreeRoom) {
  // These three values are all MakeRom needs, so the expected bytes are rebuilt from them after
  // the write instead of being kept.
  struct Game {
    std::string title;
    uint32_t size;
    uint8_t seed;
  };
  // before is written to a blank card and after is then written over it. In the first case ALPHA
  // ends at 0x10000 and CHARLIE starts at 0x40000, which leaves a hole that takes BRAVO at
  // 0x10000. In the last, XRAY takes the place BRAVO had.
  struct Case {
    const char* name;
    std::vector<Game> before, after;
    bool full;
    std::vector<std::string> says;                         // lines on stderr
    std::vector<std::string> notSaid;                      // lines that must not come
    std::string json;                                      // the placement in the --json answer
    std::vector<std::pair<std::string, uint32_t>> listed;  // title, offset
    std::string logged = {};                               // the run log's line; "" for none
  } const cases[] = {
      // Added alone, BRAVO would stand ahead of ALPHA, its size.
      {"one game added",
       {{"ALPHA", 0x8000, 1}, {"CHARLIE", 0x40000, 3}, {"DELTA", 0x100000, 4}},
       {{"ALPHA", 0x8000, 1}, {"BRAVO", 0x8000, 2}, {"CHARLIE", 0x40000, 3}, {"DELTA", 0x100000, 4}},
       false,
       {"Kept in place: ALPHA, CHARLIE, DELTA\n", "Placed: BRAVO\n"},
       {},
       "\"kept\":[\"ALPHA\",\"CHARLIE\",\"DELTA\"],\"placed\":[\"BRAVO\"]",
       {{"ALPHA", 0x8000}, {"BRAVO", 0x10000}, {"CHARLIE", 0x40000}, {"DELTA", 0x100000}},
       "write: kept in place: ALPHA, CHARLIE, DELTA; placed: BRAVO\n"},
      {"one game added, --full",
       {{"ALPHA", 0x8000, 1}, {"CHARLIE", 0x40000, 3}, {"DELTA", 0x100000, 4}},
       {{"ALPHA", 0x8000, 1}, {"BRAVO", 0x8000, 2}, {"CHARLIE", 0x40000, 3}, {"DELTA", 0x100000, 4}},
       true,
       {},
       {"Kept in place", "Placed:"},
       "\"kept\":null,\"placed\":null",
       // The burn list puts BRAVO ahead of ALPHA, its size: every game moves.
       {{"BRAVO", 0x8000}, {"ALPHA", 0x10000}, {"CHARLIE", 0x40000}, {"DELTA", 0x100000}}},
      {"a game replaced by another of its size",
       {{"ALPHA", 0x8000, 1}, {"BRAVO", 0x10000, 2}, {"CHARLIE", 0x20000, 3}},
       {{"ALPHA", 0x8000, 1}, {"XRAY", 0x10000, 5}, {"CHARLIE", 0x20000, 3}},
       false,
       {"Kept in place: ALPHA, CHARLIE\n", "Placed: XRAY\n"},
       {},
       "\"kept\":[\"ALPHA\",\"CHARLIE\"],\"placed\":[\"XRAY\"]",
       {{"ALPHA", 0x8000}, {"XRAY", 0x10000}, {"CHARLIE", 0x20000}},
       "write: kept in place: ALPHA, CHARLIE; placed: XRAY\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A blank card for each case, so that no game of the case before can count as already in
    // place.
    MakeChipImage(image, 0x800000, {});
    // Writes one ROM file per game and returns the paths in list order. The second call rewrites
    // the files of games in both lists with the same bytes, so these count as unchanged.
    const auto paths = [&](const std::vector<Game>& games) {
      std::vector<std::string> args;
      for (const Game& g : games) {
        const std::string path = dir / (g.title + ".gb");
        WriteFile(path, MakeRom(g.title, g.size, g.seed));
        args.push_back(path);
      }
      return args;
    };
    std::vector<std::string> first = {"--yes", "write"};
    for (const auto& path : paths(c.before)) first.push_back(path);
    ASSERT_EQ(Cli(first).status, 0);
    const std::string log = dir / "write.log";
    // A log is appended to, so a line from the case before would otherwise still be there and
    // break the --full case, which expects no "kept in place" at all.
    std::filesystem::remove(log);
    std::vector<std::string> again = {"--log", log, "--yes", "write", "--json"};
    if (c.full) again.push_back("--full");
    for (const auto& path : paths(c.after)) again.push_back(path);
    const CliRun write = Cli(again);
    ASSERT_EQ(write.status, 0) << write.err;
    for (const auto& line : c.says) EXPECT_NE(write.err.find(line), std::string::npos) << line << write.err;
    for (const auto& line : c.notSaid)
      EXPECT_EQ(write.err.find(line), std::string::npos) << line << write.err;
    // The placement is told twice: as JSON on stdout, and as the plain lines on stderr checked
    // above.
    EXPECT_NE(write.out.find(c.json), std::string::npos) << write.out;
    // The log says it on one line.
    const auto logged = ReadFile(log);
    const std::string logText(logged.begin(), logged.end());
    // An empty string would be found in any text, so a case without a log line is checked the
    // other way round, for the absence of the wording.
    if (c.logged.empty()) {
      EXPECT_EQ(logText.find("kept in place"), std::string::npos) << logText;
    } else {
      EXPECT_NE(logText.find(c.logged), std::string::npos) << logText;
    }

    const CliRun list = Cli({"list", "--json"});
    ASSERT_EQ(list.status, 0) << list.err;
    const auto chip = Chip();
    std::string order;
    for (const auto& [title, offset] : c.listed) {
      EXPECT_NE(list.out.find("{\"title\":\"" + title + "\",\"offset\":" + std::to_string(offset) + ","),
                std::string::npos)
          << title << list.out;
      const auto game =
          std::find_if(c.after.begin(), c.after.end(), [&](const Game& g) { return g.title == title; });
      // Guards the dereference below: a title in listed that is missing from after is a mistake in
      // the table and ends the test here.
      ASSERT_NE(game, c.after.end());
      EXPECT_EQ(Slice(chip, offset, game->size), MakeRom(game->title, game->size, game->seed)) << title;
    }
    // The loop proves that the expected games are listed; the count proves that no others are,
    // such as BRAVO after XRAY has replaced it. The menu is not counted.
    EXPECT_NE(list.out.find("[" + std::to_string(c.listed.size()) + " Game(s) Total"), std::string::npos)
        << list.out;
  }
}

TEST_F(CliOps, BrokenPatchStopsTheWriteBeforeAnyFrame) {
  const std::vector<uint8_t> before(0x800000, 0xFF);
  auto seeded = before;
  seeded[0x130] = 0x00;  // something a format would change
  WriteFile(image, seeded);
  WriteFile(dir / "a.gb", MakeRom("AAA", 0x8000));
  WriteFile(dir / "b.gb", MakeRom("BBB", 0x8000));
  // An IPS file must open with the five letters PATCH, so this one fails at its signature.
  WriteFile(dir / "b.ips", {'P', 'A', 'T', 'C', 'X'});
  // Behind the menu (the page image is patched) and alone (the game is): the
  // error said once, with the patch it is about.
  for (const auto& files :
       std::vector<std::vector<std::string>>{{dir / "a.gb", dir / "b.gb"}, {dir / "b.gb"}}) {
    std::vector<std::string> args = {"--yes", "write"};
    args.insert(args.end(), files.begin(), files.end());
    const CliRun write = Cli(args);
    EXPECT_EQ(write.status, 1);
    EXPECT_NE(write.err.find("IPS Patch error! \"" + (dir / "b.ips") + "\""), std::string::npos) << write.err;
    // Counts the occurrences by searching on from one past the last hit, since a message printed
    // by two layers would still satisfy the plain find above.
    size_t said = 0;
    for (size_t at = write.err.find("IPS Patch error!"); at != std::string::npos;
         at = write.err.find("IPS Patch error!", at + 1)) {
      ++said;
    }
    EXPECT_EQ(said, 1u) << write.err;
    // Comparing the whole image, with its one byte that is not 0xFF, shows that the card was
    // neither erased nor programmed.
    EXPECT_EQ(Chip(), seeded);
  }
}

TEST_F(CliOps, GamesThatWouldRunPastThePageAreRefusedBeforeAnyFrame) {
  MakeChipImage(image, 0x800000, {});
  WriteFile(dir / "a.gb", MakeRom("AAA", 0x8000));
  // By size alone these would fit: menu, AAA and BBB come to 0x310000 of the page's 0x400000
  // bytes. It is the alignment that breaks it: the first multiple of 0x300000 behind the menu is
  // 0x300000 itself, and BBB would end at 0x600000.
  WriteFile(dir / "b.gb", MakeRom("BBB", 0x300000));
  const CliRun write = Cli({"write", dir / "a.gb", dir / "b.gb"});
  EXPECT_EQ(write.status, 1);
  EXPECT_TRUE(AllFF(Chip(), 0, 0x800000));
}

TEST_F(CliOps, UnplugMidWriteEndsWithTheErrorCode) {
  MakeChipImage(image, 0x800000, {});
  WriteFile(dir / "g.gb", MakeRom("GAME", 0x40000));
  // 128 listing reads + 1 id + the format's 128 frames, then part of the game.
  const CliRun write = Cli({"write", dir / "g.gb"}, {"CARTIVO_SIM_FAULTS=unplug=1000"});
  EXPECT_EQ(write.status, 1);
  EXPECT_NE(write.err.find("Error Code: 19"), std::string::npos) << write.err;
  EXPECT_EQ(write.err.find("Write complete"), std::string::npos);
}

TEST_F(CliOps, UnplugMidDumpLeavesNoPartialFile) {
  MakeChipImage(image, 0x800000, {});
  // 1 id + 128 listing reads before the dump: ten 4 KiB blocks made it.
  const CliRun dump =
      Cli({"dump", "--size", "1024", "--out", dir / "chip.bin"}, {"CARTIVO_SIM_FAULTS=unplug=139"});
  EXPECT_EQ(dump.status, 1);
  EXPECT_NE(dump.err.find("Error Code: 19"), std::string::npos) << dump.err;
  EXPECT_NE(dump.err.find("Read failed: no file was written (\"" + (dir / "chip.bin") + "\")."),
            std::string::npos)
      << dump.err;
  // A lost adapter leaves no file at all, unlike Ctrl-C further down, which keeps the blocks
  // already read.
  EXPECT_FALSE(std::filesystem::exists(dir / "chip.bin"));
}

TEST_F(CliOps, UnplugMidEraseShowsTheBlockAddress) {
  MakeChipImage(image, 0x800000, {});
  // Past the same 129 frames as in the dump, two block erases succeed, at 0 and 0x20000. The third
  // one fails, and its address is printed in hexadecimal without a prefix.
  const CliRun erase = Cli({"--yes", "erase", "--chip"}, {"CARTIVO_SIM_FAULTS=unplug=131"});
  EXPECT_EQ(erase.status, 1);
  EXPECT_NE(erase.err.find("Address: 40000, Error Code: 19"), std::string::npos) << erase.err;
}

TEST_F(CliOps, CtrlCStopsAWriteAtTheNextBlock) {
  MakeChipImage(image, 0x800000, {});
  WriteFile(dir / "g.gb", MakeRom("GAME", 0x20000));
  // The interrupt comes after 700 ms, and the slow fault is there to make the write last longer
  // than that; a write that finished first would print "Write complete" and fail the test.
  const CliRun write = Cli({"write", dir / "g.gb"}, {"CARTIVO_SIM_FAULTS=slow=1"}, 700);
  EXPECT_EQ(write.status, 1);
  EXPECT_NE(write.err.find("Stopped"), std::string::npos) << write.err;
  EXPECT_EQ(write.err.find("Write complete"), std::string::npos) << write.err;
  // The end of the game never reached the card.
  EXPECT_TRUE(AllFF(Chip(), 0x1F000, 0x1000));
}

TEST_F(CliOps, CtrlCStopsADumpAndKeepsWhatWasRead) {
  MakeChipImage(image, 0x800000, {});
  const CliRun dump =
      Cli({"dump", "--size", "4096", "--out", dir / "chip.bin"}, {"CARTIVO_SIM_FAULTS=slow=1"}, 600);
  EXPECT_EQ(dump.status, 1);
  const auto size = ReadFile(dir / "chip.bin").size();
  // --size counts KiB, so a full dump would be 0x400000 bytes. The file must be shorter, and end
  // on a 4 KiB boundary because the stop takes effect between blocks.
  EXPECT_LT(size, 0x400000u);
  EXPECT_EQ(size % 4096, 0u);
}

TEST_F(CliOps, SaveRamRoundTripAndBlankCheck) {
  MakeChipImage(image, 0x800000, {});
  std::vector<uint8_t> save(8192);
  for (size_t i = 0; i < save.size(); ++i) save[i] = static_cast<uint8_t>(i * 3);
  WriteFile(dir / "in.sav", save);
  ASSERT_EQ(Cli({"--yes", "sram-write", dir / "in.sav"}).status, 0);
  ASSERT_EQ(Cli({"sram-read", dir / "out.sav"}).status, 0);
  const auto out = ReadFile(dir / "out.sav");
  // sram-read returns the full 128 KiB whatever was written, so only the first 8192 bytes can be
  // compared with the save.
  ASSERT_EQ(out.size(), 0x20000u);
  EXPECT_EQ(Slice(out, 0, save.size()), save);

  // Passing here also shows that the save went to the RAM and left the flash blank.
  EXPECT_EQ(Cli({"blank-check"}).status, 0);
  auto chip = Chip();
  // A single cleared bit, 0xFF to 0x7F, is enough to fail the check, and the message must give
  // this very address.
  chip[0x12345] = 0x7F;
  WriteFile(image, chip);
  const CliRun check = Cli({"blank-check"});
  EXPECT_EQ(check.status, 1);
  EXPECT_NE(check.err.find("Error in 0x00012345"), std::string::npos) << check.err;
}

TEST_F(CliOps, FormatRemovesTheGamesOfOnePageOnly) {
  MakeChipImage(image, 0x800000, {{0, MakeRom("ONE", 0x8000)}, {0x400000, MakeRom("TWO", 0x8000)}});
  EXPECT_EQ(Cli({"format"}).status, 1);  // not confirmed
  ASSERT_EQ(Cli({"--yes", "format", "--page", "2"}).status, 0);
  // ONE still being listed covers both runs: the unconfirmed format of page 1 removed nothing, and
  // the confirmed one kept to page 2, which starts at 0x400000.
  EXPECT_NE(Cli({"list"}).out.find("ONE"), std::string::npos);
  EXPECT_NE(Cli({"list", "--page", "2"}).out.find("[0 Game(s) Total"), std::string::npos);
}

TEST_F(CliOps, FlashAndDumpWorkFromAddressZero) {
  MakeChipImage(image, 0x800000, {});
  std::vector<uint8_t> data(0x8000);
  // Mixing in the high byte makes each 256-byte stretch different: offset 0 holds 0x00 and offset
  // 0x100 holds 0x01. Data written or read back at the wrong address therefore shows up, which a
  // plain repeating count would hide.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i ^ (i >> 8));
  WriteFile(dir / "raw.bin", data);
  ASSERT_EQ(Cli({"--yes", "flash", dir / "raw.bin"}).status, 0);
  ASSERT_EQ(Cli({"dump", "--size", "32", "--out", dir / "back.bin"}).status, 0);
  EXPECT_EQ(ReadFile(dir / "back.bin"), data);
  // A size that is not accepted is bad usage, status 2, as opposed to the 1 of a run that failed.
  EXPECT_EQ(Cli({"dump", "--size", "33", "--out", dir / "x.bin"}).status, 2);
}

}  // namespace
}  // namespace cartivo::testing

namespace cartivo::testing {
namespace {

TEST_F(CliOps, ListCutShortByALostAdapterFails) {
  MakeChipImage(image, 0x800000, {{0, MakeRom("FIRST", 0x8000)}});
  // A listing takes 128 header reads, so 40 frames end it partway. FIRST stands at offset 0 and is
  // found well before that.
  const CliRun list = Cli({"list"}, {"CARTIVO_SIM_FAULTS=unplug=40"});
  EXPECT_EQ(list.status, 1);
  EXPECT_NE(list.out.find("FIRST"), std::string::npos) << list.out;  // found before the loss
  // No summary of a page not listed to the end: "0 Game(s)" beside a listed game would be false.
  EXPECT_EQ(list.out.find("Game(s) Total"), std::string::npos) << list.out;
  EXPECT_NE(list.err.find("Error Code: 19"), std::string::npos) << list.err;
}

TEST_F(CliOps, UnknownOptionsAreBadUsage) {
  MakeChipImage(image, 0x800000, {});
  // A misspelt option has to be refused, not skipped: without --page the command would go on to
  // list page 1 as if that had been asked for.
  const CliRun list = Cli({"list", "--pgae", "2"});
  EXPECT_EQ(list.status, 2);
  EXPECT_NE(list.err.find("unknown option --pgae"), std::string::npos) << list.err;
}

}  // namespace
}  // namespace cartivo::testing
