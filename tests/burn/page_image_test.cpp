#include "burn/page_image.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "burn/burn_list.h"
#include "burn/burn_test_util.h"
#include "common/recording_host.h"
#include "common/rom_builder.h"
#include "support/file_util.h"
#include "support/resources.h"

namespace cartivo::testing {
namespace {

// Every byte of an open file, from its start; the position is left at the start.
std::vector<uint8_t> ReadOpenFile(std::FILE* file) {
  std::vector<uint8_t> bytes;
  std::rewind(file);
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(static_cast<uint8_t>(c));
  std::rewind(file);
  return bytes;
}

using Bytes = std::vector<uint8_t>;
constexpr int64_t K = 1024;
constexpr int64_t M = 1024 * 1024;

Bytes Menu() {
  const auto menu = FindResource(kMenuResource, kMenuResourceType);
  return Bytes(menu.begin(), menu.end());
}

struct PlaceCase {
  int64_t size;
  int64_t end;
  int64_t place;
};

TEST(PlaceGameTest, FirstMultipleUpToSevenNotBelowTheEndElseTheEnd) {
  const PlaceCase cases[] = {
      {0x8000, 0x8000, 0x8000},     // k = 1 equals the end
      {0x40000, 0x10000, 0x40000},  // k = 1 beyond the end
      {0xA000, 0x14000, 0x14000},   // k = 2 equals the end
      {0x10000, 0x70000, 0x70000},  // k = 7 equals the end
      {0x10000, 0x70001, 0x70001},  // no eighth multiple: the end itself
      {0x10000, 0x88000, 0x88000}, {0x300000, 0x10000, 0x300000},
      {0, 0x10000, 0x10000},  // nothing to place: at the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceGame(c.size, c.end), c.place) << std::hex << c.size << " at end " << c.end;
  }
}

// Games of the burn list that the page already holds stay there; the others go
// into the free room, or, when that does not work, every game is placed anew.
TEST(PlaceKeepingTest, KeepsWhatThePageHoldsAndPlacesTheRestInTheFreeRoom) {
  const std::vector<int64_t> none;
  struct Case {
    const char* name;
    std::vector<KeepItem> items;
    bool keeps;
    std::vector<int64_t> places;
    std::vector<bool> kept;
  } const cases[] = {
      {"nothing on the page", {{32 * K, none}, {64 * K, none}}, false, {}, {}},
      {"all already there",
       {{32 * K, {0x8000}}, {64 * K, {0x10000}}, {M, {0x100000}}},
       true,
       {0x8000, 0x10000, 0x100000},
       {true, true, true}},
      // Seven games, and an eighth of 256 KiB behind the last of them, not in
      // front of the larger ones.
      {"one added that fits",
       {{32 * K, {0x8000}},
        {64 * K, {0x10000}},
        {128 * K, {0x20000}},
        {256 * K, {0x40000}},
        {256 * K, none},
        {512 * K, {0x80000}},
        {M, {0x100000}},
        {M, {0x200000}}},
       true,
       {0x8000, 0x10000, 0x20000, 0x40000, 0x300000, 0x80000, 0x100000, 0x200000},
       {true, true, true, true, false, true, true, true}},
      // 2 MiB fits only at 0x200000, where the 1 MiB game stands.
      {"one added that fits only if others move",
       {{512 * K, {0x80000}}, {M, {0x200000}}, {2 * M, none}},
       false,
       {},
       {}},
      // The 64 KiB game that stood at 0x10000 is no longer listed: its room takes the new one.
      {"a game no longer listed leaves its room free",
       {{32 * K, {0x8000}}, {64 * K, none}, {128 * K, {0x20000}}},
       true,
       {0x8000, 0x10000, 0x20000},
       {true, false, true}},
      {"the same game twice, held once",
       {{32 * K, {0x8000}}, {32 * K, {0x8000}}, {64 * K, {0x10000}}},
       true,
       {0x8000, 0x20000, 0x10000},
       {true, false, true}},
      {"the same game twice, held twice",
       {{32 * K, {0x8000, 0x18000}}, {32 * K, {0x8000, 0x18000}}},
       true,
       {0x8000, 0x18000},
       {true, true}},
      // The 64 KiB game was found through a 32 KiB game at 0x80000 that is gone:
      // stepping by 256 KiB the listing would pass it.
      {"kept games the listing would no longer find",
       {{64 * K, {0x90000}}, {256 * K, {0x40000}}},
       false,
       {},
       {}},
      {"a small game added goes in front of the larger ones",
       {{32 * K, none}, {M, {0x100000}}, {256 * K, {0x200000}}},
       true,
       {0x8000, 0x100000, 0x200000},
       {false, true, true}},
      {"a room the listing cannot step by", {{32 * K, {0x8000}}, {40 * K, none}}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const KeptLayout layout = PlaceKeeping(c.items);
    EXPECT_EQ(layout.keeps, c.keeps);
    if (!c.keeps) continue;
    EXPECT_EQ(layout.places, c.places);
    EXPECT_EQ(layout.kept, c.kept);
  }
}

class PageImageTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TempFilesLeft().empty()); }

  // Writes a ROM file and adds it to the list; returns its path.
  std::string Add(const std::string& name, int64_t size) {
    const std::string path = dir / name;
    WriteFile(path, MakeRom(name, static_cast<uint32_t>(size), static_cast<uint8_t>(++seed)));
    EXPECT_EQ(AddTo(list, path, host), AddResult::Added) << name;
    return path;
  }
  // The image the list should give: the menu, then each listed file's bytes
  // (cut to `sizes[i]`) at `places[i]`, zeros elsewhere.
  // Each game is padded with 0xFF up to `placed[i]` (its own size when not given).
  Bytes Expected(const Bytes& menu, const std::vector<int64_t>& places, const std::vector<Bytes>& contents,
                 int64_t length, const std::vector<int64_t>& placed = {}) {
    Bytes image(static_cast<size_t>(length), 0);
    std::copy(menu.begin(), menu.end(), image.begin());
    for (size_t i = 0; i < places.size(); ++i) {
      std::copy(contents[i].begin(), contents[i].end(), image.begin() + places[i]);
      if (!placed.empty()) {
        std::fill(image.begin() + places[i] + static_cast<int64_t>(contents[i].size()),
                  image.begin() + places[i] + placed[i], 0xFF);
      }
    }
    return image;
  }
  std::vector<Bytes> ListedContents() {
    std::vector<Bytes> out;
    for (const auto& item : list.Items()) out.push_back(ReadFile(item.path));
    return out;
  }
  // Checks an Ok result against the expected layout, then deletes the image.
  void ExpectImage(PageImageResult& result, const std::vector<int64_t>& places,
                   const std::vector<Bytes>& contents, int64_t length, const Bytes& menu,
                   const std::vector<int64_t>& placed = {}) {
    ASSERT_EQ(result.status, PageImageStatus::Ok) << result.message;
    // The image has no name: a killed process cannot leave it behind.
    EXPECT_TRUE(TempFilesLeft().empty());
    struct stat st {};
    ASSERT_EQ(::fstat(::fileno(result.file.get()), &st), 0);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(result.length, length);
    ASSERT_EQ(result.games.size(), places.size());
    for (size_t i = 0; i < places.size(); ++i) {
      EXPECT_EQ(result.games[i].place, places[i]) << "game " << i;
      EXPECT_EQ(result.games[i].size, static_cast<int64_t>(contents[i].size())) << "game " << i;
      EXPECT_EQ(result.games[i].placedSize,
                placed.empty() ? static_cast<int64_t>(contents[i].size()) : placed[i])
          << "game " << i;
    }
    // Read through the open handle, as the write engine reads it: the image has no name.
    EXPECT_TRUE(ReadOpenFile(result.file.get()) == Expected(menu, places, contents, length, placed))
        << "the image differs from menu + games + 0xFF padding + zero gaps";
    result.file.Close();
  }

  TempDir dir;
  RecordingHost host;
  BurnList list;
  int seed = 0;
};

struct LayoutCase {
  const char* name;
  std::vector<int64_t> added;   // sizes in the order the files are added
  std::vector<int64_t> places;  // in list order (smallest first)
  int64_t length;
};

TEST_F(PageImageTest, LayoutTables) {
  const std::vector<int64_t> sixteen(16, 32 * K);
  std::vector<int64_t> sixteenAndOne = sixteen;
  sixteenAndOne.push_back(64 * K);
  std::vector<int64_t> sixteenPlaces;
  for (int64_t i = 1; i <= 16; ++i) sixteenPlaces.push_back(i * 0x8000);
  sixteenPlaces.push_back(0x88000);  // multiples 1..7 of 64K all lie below 0x88000

  const LayoutCase cases[] = {
      {"worked example", {1 * M, 32 * K, 256 * K, 2 * M}, {0x8000, 0x40000, 0x100000, 0x200000}, 0x400000},
      {"sixteen 32K and one 64K", sixteenAndOne, sixteenPlaces, 0x98000},
      {"two 32K", {32 * K, 32 * K}, {0x8000, 0x10000}, 0x18000},
      {"32K and 64K", {64 * K, 32 * K}, {0x8000, 0x10000}, 0x20000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.RemoveAll();
    for (size_t i = 0; i < c.added.size(); ++i) Add("g" + std::to_string(i) + ".gb", c.added[i]);
    ASSERT_EQ(list.Count(), c.added.size());
    PageImageResult result = BuildPageImage(list, false);
    ExpectImage(result, c.places, ListedContents(), c.length, Menu());
  }
  EXPECT_TRUE(host.boxes.empty());
}

// Games whose length is not a power of two are padded with 0xFF to the size their
// header declares, or to the next power of two from 32K, so that the listing,
// stepping by header sizes, and the menu, looking at 16K bank starts, find each.
// Where the listing would step past a game's place, the game moves to the next
// place it visits.
struct PaddedGame {
  int64_t length;
  int sizeCode;  // -1: as MakeRom gives for the length
};
struct PaddedCase {
  const char* name;
  std::vector<PaddedGame> added;
  std::vector<int64_t> places, placed;  // in list order
  int64_t length;
};

TEST_F(PageImageTest, OddLengthsArePaddedAndPlacedWhereTheListingLooks) {
  std::vector<PaddedGame> sixteen(16, {32 * K, -1});
  sixteen.push_back({64 * K, -1});
  sixteen.push_back({64 * K, -1});
  sixteen.push_back({1 * M, -1});
  std::vector<int64_t> sixteenPlaces, sixteenPlaced(16, 32 * K);
  for (int64_t i = 1; i <= 16; ++i) sixteenPlaces.push_back(i * 0x8000);
  // The 1M game's multiple 0x100000 is not on the listing's 64K steps from 0x98000.
  sixteenPlaces.insert(sixteenPlaces.end(), {0x88000, 0x98000, 0xA8000});
  sixteenPlaced.insert(sixteenPlaced.end(), {64 * K, 64 * K, 1 * M});

  const PaddedCase cases[] = {
      {"two 40K declaring 64K", {{40 * K, -1}, {40 * K, -1}}, {0x10000, 0x20000}, {64 * K, 64 * K}, 0x30000},
      {"32K + 1 declaring 32K: the next power of two",
       {{32 * K + 1, 0}, {32 * K, -1}},
       {0x8000, 0x10000},
       {32 * K, 64 * K},
       0x20000},
      {"20K declaring 32K", {{20 * K, 0}, {20 * K, 0}}, {0x8000, 0x10000}, {32 * K, 32 * K}, 0x18000},
      {"40K declaring 2M", {{40 * K, 6}, {32 * K, -1}}, {0x8000, 0x200000}, {32 * K, 2 * M}, 0x400000},
      {"sixteen 32K, two 64K and 1M", sixteen, sixteenPlaces, sixteenPlaced, 0x1A8000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.RemoveAll();
    for (size_t i = 0; i < c.added.size(); ++i) {
      const std::string path = dir / ("odd" + std::to_string(i) + ".gb");
      Bytes rom = MakeRom("ODD" + std::to_string(i), static_cast<uint32_t>(c.added[i].length),
                          static_cast<uint8_t>(++seed), c.added[i].sizeCode);
      WriteFile(path, rom);
      ASSERT_EQ(AddTo(list, path, host), AddResult::Added);
    }
    std::vector<int64_t> listedRoom;
    for (const auto& item : list.Items()) listedRoom.push_back(item.placedSize);
    EXPECT_EQ(listedRoom, c.placed) << "the burn list counts the room each takes";
    PageImageResult result = BuildPageImage(list, false);
    ExpectImage(result, c.places, ListedContents(), c.length, Menu(), c.placed);
  }
  EXPECT_TRUE(host.boxes.empty());
}

TEST_F(PageImageTest, ColorChangesTwoHeaderBytesOfTheCopyOnly) {
  Add("a.gb", 32 * K);
  Add("b.gb", 32 * K);
  const Bytes shipped = Menu();
  ASSERT_EQ(shipped.size(), 0x8000u);
  Bytes colored = shipped;
  colored[0x143] = 0x80;
  colored[0x14D] = 0x29;

  for (const bool color : {true, false}) {
    SCOPED_TRACE(color ? "Color" : "no Color");
    PageImageResult result = BuildPageImage(list, color);
    ExpectImage(result, {0x8000, 0x10000}, ListedContents(), 0x18000, color ? colored : shipped);
    EXPECT_EQ(Menu(), shipped);
  }
}

TEST_F(PageImageTest, EachGameIsTakenUpToItsListedSizeFromWhatIsThereNow) {
  const std::string grown = Add("grown.gb", 32 * K);
  const std::string patched = Add("patched.gb", 64 * K);
  const std::string shrunk = Add("shrunk.gb", 128 * K);
  const std::string deleted = Add("deleted.gb", 256 * K);
  const Bytes grownRom = ReadFile(grown);
  Bytes patchedRom = ReadFile(patched);

  Bytes longer = grownRom;
  longer.resize(longer.size() + 100, 0x55);
  WriteFile(grown, longer);
  // Changes 0x150 and lengthens the copy past the listed 64K: cut off at 64K.
  WriteFile(dir / "patched.ips", {'P',  'A',  'T',  'C',  'H',  0x00, 0x01, 0x50, 0x00, 0x01, 0xEE,
                                  0x01, 0x00, 0x00, 0x00, 0x02, 0x77, 0x77, 'E',  'O',  'F'});
  Bytes shrunkRom = ReadFile(shrunk);
  shrunkRom.resize(0x5000);
  WriteFile(shrunk, shrunkRom);
  std::filesystem::remove(deleted);

  Bytes patchedCopy = patchedRom;
  patchedCopy[0x150] = 0xEE;
  patchedCopy.insert(patchedCopy.end(), {0x77, 0x77});
  // grown, cut to its listed 32K, at 0x8000. The patched copy whole (a patch that
  // came after the listing too): 0x10002 bytes, more than its header's 64K, so it
  // takes 128K at 0x20000. The shrunk 0x5000 bytes take the 128K their header
  // declares, at 0x40000; the deleted file adds nothing at the end 0x60000.
  PageImageResult result = BuildPageImage(list, false);
  ExpectImage(result, {0x8000, 0x20000, 0x40000, 0x60000}, {grownRom, patchedCopy, shrunkRom, Bytes()},
              0x60000, Menu(), {0x8000, 0x20000, 0x20000, 0});
  EXPECT_EQ(ReadFile(patched), patchedRom);
}

TEST_F(PageImageTest, DeletedFileLeavesTheFollowingGamesPlacedAsIfUnlisted) {
  Add("a.gb", 32 * K);
  const std::string gone = Add("b.gb", 32 * K);
  Add("c.gb", 32 * K);
  std::filesystem::remove(gone);  // listed second (newest first among equal sizes)
  ASSERT_EQ(list[1].path, gone);
  auto contents = ListedContents();
  PageImageResult result = BuildPageImage(list, false);
  ExpectImage(result, {0x8000, 0x10000, 0x10000}, contents, 0x18000, Menu());
}

TEST_F(PageImageTest, ImagePastFourMegabytesIsRefusedAndDeleted) {
  Add("small.gb", 32 * K);
  Add("big.gb", 2 * M);
  ASSERT_EQ(list.Count(), 2u);
  // A patch put beside it after it was listed makes it a byte longer than its
  // header's 2M: it takes 4M, at 0x400000, and the image would end at 0x800000.
  WriteFile(dir / "big.ips", {'P', 'A', 'T', 'C', 'H', 0x20, 0x00, 0x00, 0x00, 0x01, 0xAB, 'E', 'O', 'F'});
  const PageImageResult result = BuildPageImage(list, false);
  EXPECT_EQ(result.status, PageImageStatus::TooLarge);
  EXPECT_EQ(result.message,
            "The games do not fit in one page: the image would end at 0x800000, past the page "
            "end 0x400000.");
  EXPECT_EQ(result.item, dir / "big.gb");
  EXPECT_FALSE(result.file);
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(PageImageTest, PatchErrorDiscardsTheImageAndEveryCopy) {
  Add("good.gb", 32 * K);
  const std::string bad = Add("bad.gb", 64 * K);
  WriteFile(dir / "good.ips", {'P', 'A', 'T', 'C', 'H', 0x00, 0x01, 0x50, 0x00, 0x01, 0xEE, 'E', 'O', 'F'});
  WriteFile(dir / "bad.ips", {'P', 'A', 'T', 'C', 'X', 'E', 'O', 'F'});
  const PageImageResult result = BuildPageImage(list, false);
  EXPECT_EQ(result.status, PageImageStatus::PatchError);
  EXPECT_EQ(result.message, "IPS Patch error!");
  EXPECT_EQ(result.item, bad);
  EXPECT_FALSE(result.file);
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(PageImageTest, MissingMenuIsCreateFileError) {
  Add("a.gb", 32 * K);
  Add("b.gb", 32 * K);
  const PageImageResult result = BuildPageImage(list, false, "NO_SUCH_MENU");
  EXPECT_EQ(result.status, PageImageStatus::MenuMissing);
  EXPECT_EQ(result.message, "Create file error!");
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(PageImageTest, FullDiskIsFileOpenErrorAndTheImageIsDeleted) {
  Add("a.gb", 32 * K);
  Add("b.gb", 32 * K);
  struct Case {
    const char* name;
    rlim_t room;
    bool resourceBox;  // the menu itself could not be saved
  } cases[] = {
      {"full while saving the menu", 0x4000, true},
      {"full while adding the games", 0x10000, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageImageResult result;
    {
      DiskFullAfter full(c.room);
      result = BuildPageImage(list, false);
    }
    EXPECT_EQ(result.status, PageImageStatus::FileOpenError);
    EXPECT_EQ(result.message, "File open error!");
    EXPECT_FALSE(result.file);
    EXPECT_TRUE(TempFilesLeft().empty());
    ASSERT_EQ(result.notices.size(), c.resourceBox ? 1u : 0u);
    if (c.resourceBox) {
      EXPECT_EQ(result.notices[0].caption, "资源错误");
      EXPECT_EQ(result.notices[0].icon, MsgIcon::Error);
    }
  }
}

}  // namespace
}  // namespace cartivo::testing
