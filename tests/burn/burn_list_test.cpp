/*
 * Pins down the list of games to be written together into 4M of room: its order, the room it
 * counts and its answer to files it turns away. The fixture gives each test a temporary folder, a
 * host that records message boxes and an empty list. Tests write ROM files, pass their paths to
 * AddTo, then read the list and the boxes. Those that add games in a loop empty the list before
 * each round. A game takes the next power of two from 32K up, and two or more games share a 32K
 * menu.
 */
#include "burn/burn_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "common/recording_host.h"
#include "common/rom_builder.h"

namespace cartivo::testing {
namespace {

// Sizes here are in bytes, while captions and size texts count bits: 32K of bytes reads as "256K"
// and 4M as "32M".
constexpr int64_t K = 1024;
constexpr int64_t M = 1024 * 1024;

class BurnListTest : public ::testing::Test {
 protected:
  // A ROM file of `size` bytes; only its header matters to the list, so the
  // rest is left sparse.
  std::string Rom(const std::string& name, int64_t size) {
    const std::string path = dir / name;
    // At most 0x200 bytes are built, which covers the header (it ends at 0x150) and keeps large
    // cases cheap.
    WriteFile(path, MakeRom(name, static_cast<uint32_t>(std::min<int64_t>(size, 0x200))));
    // Sets the real length: a longer file reads as zeros past the built part, and a shorter one is
    // cut.
    std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
    return path;
  }
  // Adds files of these sizes, named f0, f1, ...; returns their paths.
  std::vector<std::string> AddAll(const std::vector<int64_t>& sizes) {
    std::vector<std::string> paths;
    for (size_t i = 0; i < sizes.size(); ++i) {
      // Names start again at f0 on each call, so a second call without RemoveAll between them
      // would rewrite files that are still listed.
      paths.push_back(Rom("f" + std::to_string(i), sizes[i]));
      EXPECT_EQ(AddTo(list, paths.back(), host), AddResult::Added) << "size " << sizes[i];
    }
    // Index i here is the i-th size added, not a position in the list, which sorts its items.
    return paths;
  }
  // Paths as the list holds them, top first, for comparing the whole order in one step.
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const auto& item : list.Items()) out.push_back(item.path);
    return out;
  }

  TempDir dir;
  RecordingHost host;
  BurnList list;
};

struct OrderCase {
  const char* name;
  std::vector<int64_t> added;         // sizes in the order they are added
  std::vector<size_t> expectedOrder;  // indices into `added`, top of the list first
};

TEST_F(BurnListTest, KeepsItemsSmallestFirstWithNewestOfEqualSizeOnTop) {
  // In the last case the two 32K games come first, the later one (index 4) above index 1, then 64K
  // (3), then the two 256K games, again the later (2) above the earlier (0).
  const OrderCase cases[] = {
      {"mixed sizes", {1 * M, 32 * K, 256 * K}, {1, 2, 0}},
      {"equal sizes: newest first", {32 * K, 32 * K, 32 * K}, {2, 1, 0}},
      {"equal among others", {256 * K, 32 * K, 256 * K, 64 * K, 32 * K}, {4, 1, 3, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives for the whole test, so games of the previous case would otherwise mix into
    // this order.
    list.RemoveAll();
    const auto paths = AddAll(c.added);
    std::vector<std::string> expected;
    for (size_t i : c.expectedOrder) expected.push_back(paths[i]);
    EXPECT_EQ(Paths(), expected);
  }
}

// `listed` is added first and must fit; `next` is the size of the one file whose acceptance is
// being tested.
struct SpaceCase {
  const char* name;
  std::vector<int64_t> listed;
  int64_t next;
  bool fits;
};

TEST_F(BurnListTest, SpaceCheckCountsTheMenuOnceForANonEmptyList) {
  // The menu is reserved as soon as one game is listed, since the next makes two. So 2M beside 2M
  // needs 4M + 32K and fails. The six games from 32K to 1M take 2016K, with the menu 2048K, and
  // leave exactly 2M. Those from 64K to 2M take 4032K, with the menu 4064K, and leave 32K; one
  // byte more would need a 64K slot.
  const SpaceCase cases[] = {
      {"empty list takes a whole page", {}, 4 * M, true},
      {"empty list, one byte too many", {}, 4 * M + 1, false},
      {"full page takes nothing more", {4 * M}, 1, false},
      {"2M beside 2M", {2 * M}, 2 * M, false},
      {"1M beside 2M", {2 * M}, 1 * M, true},
      // Games are counted by the room they take: a byte over 1M takes 2M.
      {"one item: a byte over 1M is padded past the room", {2 * M}, 1 * M + 1, false},
      {"two items", {1 * M, 1 * M}, 1 * M, true},
      {"two items: a byte over 1M", {1 * M, 1 * M}, 1 * M + 1, false},
      // The menu and the games may fill the page to its last byte.
      {"the last 2M of a page", {32 * K, 64 * K, 128 * K, 256 * K, 512 * K, 1 * M}, 2 * M, true},
      {"the last 32K of a page", {64 * K, 128 * K, 256 * K, 512 * K, 1 * M, 2 * M}, 32 * K, true},
      {"a byte past the page's end", {64 * K, 128 * K, 256 * K, 512 * K, 1 * M, 2 * M}, 32 * K + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.RemoveAll();
    AddAll(c.listed);
    // Boxes pile up over the cases; clearing them makes the count below speak of this one file
    // only.
    host.boxes.clear();
    const std::string path = Rom("next", c.next);
    const AddResult result = AddTo(list, path, host);
    if (c.fits) {
      EXPECT_EQ(result, AddResult::Added);
      EXPECT_TRUE(host.boxes.empty());
      EXPECT_EQ(list.Count(), c.listed.size() + 1);
    } else {
      EXPECT_EQ(result, AddResult::NoSpace);
      // A refusal must leave the games already listed as they were.
      EXPECT_EQ(list.Count(), c.listed.size());
      // An assertion rather than an expectation, as the lines below index the first box.
      ASSERT_EQ(host.boxes.size(), 1u);
      EXPECT_EQ(host.boxes[0].text, "ROM space not enough! \"" + path + "\" was not added.");
      EXPECT_EQ(host.boxes[0].caption, "Error");
      EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);
    }
  }
}

TEST_F(BurnListTest, RoomForTheNextCountsTheMenuOnceForANonEmptyList) {
  // An empty list offers the whole 4M, because a single game needs no menu. With one 40K game the
  // answer is 4096K - 64K - 32K = 4000K: its slot and the menu are both taken off.
  const std::pair<std::vector<int64_t>, int64_t> cases[] = {
      {{}, 4 * M},
      {{2 * M}, 2 * M - 32 * K},
      {{1 * M, 1 * M}, 2 * M - 32 * K},
      {{32 * K, 64 * K, 128 * K, 256 * K, 512 * K, 1 * M}, 2 * M},
      {{40 * K}, 4 * M - 64 * K - 32 * K},  // 40K takes 64K
  };
  for (const auto& [listed, room] : cases) {
    list.RemoveAll();
    AddAll(listed);
    EXPECT_EQ(list.RoomForNext(), room) << listed.size() << " listed";
  }
}

TEST_F(BurnListTest, RefusedFileDoesNotStopASmallerOneAfterIt) {
  // With 2M listed and the menu reserved, 2M - 32K is left: too little for "big", plenty for
  // "small", which then sorts above f0.
  AddAll({2 * M});
  EXPECT_EQ(AddTo(list, Rom("big", 2 * M), host), AddResult::NoSpace);
  EXPECT_EQ(AddTo(list, Rom("small", 512 * K), host), AddResult::Added);
  EXPECT_EQ(Paths(), (std::vector<std::string>{dir / "small", dir / "f0"}));
}

// `total` is in bytes and includes the menu from two games on; the caption shows the rest of the
// 4M in bits.
struct CaptionCase {
  std::vector<int64_t> listed;
  int64_t total;
  const char* caption;
};

TEST_F(BurnListTest, TotalAndFreeCaption) {
  // The caption drops fractions. Two 1M games and the menu leave 2016K bytes, which is 15.75M in
  // bits, shown as 15M; 512K with 40K leaves 3488K, 27.25M, shown as 27M. A single game is counted
  // without the menu here, although RoomForNext already sets it aside.
  const CaptionCase cases[] = {
      {{}, 0, " Ready to burn (Size: 32M, Free: 32M) "},
      {{1 * M}, 1 * M, " Ready to burn (Size: 32M, Free: 24M) "},
      {{1 * M, 1 * M}, 2 * M + 32 * K, " Ready to burn (Size: 32M, Free: 15M) "},
      {{4 * M}, 4 * M, " Ready to burn (Size: 32M, Free: 0K) "},
      // Counted by the room they take: the next power of two from 32K.
      {{4 * M - 131071}, 4 * M, " Ready to burn (Size: 32M, Free: 0K) "},
      {{40 * K}, 64 * K, " Ready to burn (Size: 32M, Free: 31M) "},
      {{512 * K, 40 * K}, 512 * K + 64 * K + 32 * K, " Ready to burn (Size: 32M, Free: 27M) "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    list.RemoveAll();
    AddAll(c.listed);
    EXPECT_EQ(list.ListTotal(), c.total);
    EXPECT_EQ(list.FreeCaption(), c.caption);
  }
}

TEST_F(BurnListTest, ItemCarriesHeaderTitleAndSizeText) {
  const std::string game = dir / "puzzle.gb";
  WriteFile(game, MakeRom("PUZZLE", 0x8000));
  const std::string tiny = dir / "tiny.gb";
  // 200 bytes end before the title field at 0x134, so the title must come out empty and not as a
  // row of 'A'.
  WriteFile(tiny, std::vector<uint8_t>(200, 0x41));
  ASSERT_EQ(AddTo(list, game, host), AddResult::Added);
  ASSERT_EQ(AddTo(list, tiny, host), AddResult::Added);
  ASSERT_EQ(list.Count(), 2u);
  // The tiny file is on top by either rule: it is shorter, and it was added later than a game that
  // takes the same 32K slot.
  EXPECT_EQ(list[0].path, tiny);
  EXPECT_EQ(list[0].title, "");
  // 200 bytes are 1600 bits, about 1.56K, which is shown as 2K.
  EXPECT_EQ(list[0].sizeText, "2K");
  EXPECT_EQ(list[0].size, 200);
  EXPECT_EQ(list[0].placedSize, 0x8000);
  EXPECT_EQ(list[1].title, "PUZZLE");
  EXPECT_EQ(list[1].sizeText, "256K");
  EXPECT_EQ(list[1].size, 0x8000);
  EXPECT_EQ(list[1].placedSize, 0x8000);
}

// A patch beside the game is part of what is written: its size and the room it
// takes are the patched copy's (title from the file itself). A patch that cannot
// be applied leaves the file's own figures; the write reports it.
struct PatchedCase {
  const char* name;
  // Length of the game on disk, before any patch; `size` and `placed` below are what the list must
  // show after it.
  int64_t length;
  std::vector<uint8_t> patch;  // empty: none
  int64_t size, placed;
  const char* sizeText;
  const char* note;  // what Write says of it; "" for nothing
};

TEST_F(BurnListTest, PatchedCopyGivesTheSizeAndTheRoom) {
  // Wraps raw record bytes in the "PATCH" and "EOF" marks. A record is a three-byte offset and a
  // two-byte length, high byte first, then the data; length zero means a run, with a two-byte
  // count and one value.
  auto ips = [](const std::vector<uint8_t>& records) {
    std::string patch = "PATCH";
    for (const uint8_t b : records) patch.push_back(static_cast<char>(b));
    patch += "EOF";
    return std::vector<uint8_t>(patch.begin(), patch.end());
  };
  // The second patch writes two bytes at 0x8000, so 32K becomes 32770 bytes and moves to a 64K
  // slot. The third sets the size code at 0x148 to 5 (32K << 5 = 1M) and puts a run of one byte at
  // 0xFFFFF, which makes the length exactly 1M, so there is nothing to note. The broken one stops
  // after a single byte of a record, and the file's own figures stay.
  const PatchedCase cases[] = {
      {"no patch", 32 * K, {}, 32 * K, 32 * K, "256K", ""},
      {"two bytes past the end", 32 * K, ips({0x00, 0x80, 0x00, 0x00, 0x02, 0x11, 0x22}), 32 * K + 2, 64 * K,
       "256K",
       "its IPS patch makes the game 32770 bytes, longer than the 32768 its header declares (size code "
       "0x00): it is written whole, but the card lists it as 256K and reads back only its first 32768 bytes"},
      {"a run to 1M that also declares 1M", 512 * K,
       ips({0x00, 0x01, 0x48, 0x00, 0x01, 0x05, 0x0F, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x01, 0x00}), 1 * M,
       1 * M, "8M", ""},
      {"inside the file", 64 * K, ips({0x00, 0x01, 0x50, 0x00, 0x01, 0x99}), 64 * K, 64 * K, "512K", ""},
      // Longer than its header without a patch: the header checks say so, not this.
      {"broken", 32 * K + 1, {'P', 'A', 'T', 'C', 'H', 0x00}, 32 * K + 1, 64 * K, "256K", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.RemoveAll();
    const std::string path = dir / "game.gb";
    WriteFile(path, MakeRom("PATCHME", static_cast<uint32_t>(c.length), 3));
    // The patch of the previous case would still lie beside the game and be applied to a case that
    // has none.
    std::filesystem::remove(dir / "game.ips");
    // No patch means no file at all; an empty file would be a broken patch instead.
    if (!c.patch.empty()) WriteFile(dir / "game.ips", c.patch);
    ASSERT_EQ(AddTo(list, path, host), AddResult::Added);
    EXPECT_EQ(list[0].title, "PATCHME");
    EXPECT_EQ(list[0].size, c.size);
    EXPECT_EQ(list[0].placedSize, c.placed);
    EXPECT_EQ(list[0].sizeText, c.sizeText);
    EXPECT_EQ(list[0].patchNote, c.note);
    // One game alone has no menu, so the total is just its slot.
    EXPECT_EQ(list.ListTotal(), c.placed);
  }
}

// The card listing knows the size codes 0x00..0x07 only: a game with any other
// would be written, verified and never listed nor read. Such a game is refused,
// naming the file and the code, whether its own header or its patch gives the code.
TEST_F(BurnListTest, AGameWithASizeCodeTheListingDoesNotKnowIsRefused) {
  // 0x08 and 0x52 to 0x54 do stand for ROM sizes in the header check, yet the list must refuse
  // them, because its limit is what the card listing can read.
  struct Case {
    const char* name;
    int code;
    bool signature;  // false: no header the listing would see
    bool byPatch;    // the code comes from the IPS patch beside it
    bool refused;
  } const cases[] = {
      {"0x52", 0x52, true, false, true},
      {"0x53", 0x53, true, false, true},
      {"0x54", 0x54, true, false, true},
      {"0x08", 0x08, true, false, true},
      {"0x52 from its patch", 0x52, true, true, true},
      {"0x07", 0x07, true, false, false},
      {"0x00", 0x00, true, false, false},
      {"0x52 without a signature", 0x52, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    list.RemoveAll();
    host.boxes.clear();
    const std::string path = dir / "odd.gb";
    // When the patch is to bring the code, the file itself starts with 0x00, which is accepted, so
    // a refusal can only come from the patched copy.
    auto rom = MakeRom("ODD", 0x8000, 5, c.byPatch ? 0x00 : c.code);
    // 0x133 is the last byte of the logo in the header; one wrong byte there means there is no
    // header, and the odd code no longer counts.
    if (!c.signature) rom[0x133] = 0x00;
    WriteFile(path, rom);
    std::filesystem::remove(dir / "odd.ips");
    if (c.byPatch) {
      // One record: offset 0x000148, the size code, length 1, then the code.
      WriteFile(dir / "odd.ips", {'P', 'A', 'T', 'C', 'H', 0x00, 0x01, 0x48, 0x00, 0x01,
                                  static_cast<uint8_t>(c.code), 'E', 'O', 'F'});
    }
    const AddResult result = AddTo(list, path, host);
    if (!c.refused) {
      EXPECT_EQ(result, AddResult::Added);
      EXPECT_TRUE(host.boxes.empty());
      continue;
    }
    EXPECT_EQ(result, AddResult::Unlisted);
    EXPECT_TRUE(list.Empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    char code[8];
    // Two upper-case digits, as the message prints them: 8 gives "0x08".
    std::snprintf(code, sizeof code, "0x%02X", c.code);
    EXPECT_EQ(host.boxes[0].text, "Cannot add \"" + path + "\": its size code " + code +
                                      " is not one the card listing knows (0x00 to 0x07): written, the game "
                                      "could be neither listed nor read back.");
    EXPECT_EQ(host.boxes[0].caption, "Error");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);
  }
}

TEST_F(BurnListTest, RemoveTakesTheChosenItemsAndTheMenuWithTheSecondLast) {
  // Added smallest first, so here the indices of `paths` and of the list agree.
  const auto paths = AddAll({32 * K, 64 * K, 128 * K, 1 * M});
  // The indices refer to the list as it stands before the call: 3 is the 1M game and 0 the 32K
  // one. Taking them out one after another without care for order would shift the rest.
  list.Remove({3, 0, 3, 42});  // any order, a repeat and one past the end
  EXPECT_EQ(Paths(), (std::vector<std::string>{paths[1], paths[2]}));
  // Two games are left, 64K and 128K, so the menu still counts.
  EXPECT_EQ(list.ListTotal(), 192 * K + 32 * K);
  list.Remove({0});
  EXPECT_EQ(list.ListTotal(), 128 * K);  // one game is written alone: no menu
  // 4096K - 128K = 3968K bytes, which is exactly 31M in bits.
  EXPECT_EQ(list.FreeCaption(), " Ready to burn (Size: 32M, Free: 31M) ");
  list.RemoveAll();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.FreeCaption(), " Ready to burn (Size: 32M, Free: 32M) ");
}

TEST_F(BurnListTest, PathThatIsNotAReadableFileIsSkippedWithAMessage) {
  std::filesystem::create_directory(dir / "folder.gb");
  const std::string fifo = dir / "pipe.gb";
  // Nothing writes to this pipe, so opening it for reading would wait without end; the kind of
  // file has to be known before the open.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    const char* reason;
  } cases[] = {
      {dir / "folder.gb", "it is not a file."},
      {dir / "missing.gb", "the file does not exist."},
      {fifo, "it is not a file."},  // must not block on opening it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    host.boxes.clear();
    EXPECT_EQ(AddTo(list, c.path, host), AddResult::Unreadable);
    EXPECT_TRUE(list.Empty());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].text, "Cannot add \"" + c.path + "\": " + c.reason);
    EXPECT_EQ(host.boxes[0].caption, "Error");
    EXPECT_EQ(host.boxes[0].icon, MsgIcon::Error);
  }
  // The refusals before it must leave the list able to take a good file.
  EXPECT_EQ(AddTo(list, Rom("good.gb", 32 * K), host), AddResult::Added);
}

TEST_F(BurnListTest, EmptyFileIsRefusedWithAMessageAndTheNextStillAdded) {
  const std::string empty = dir / "empty.gb";
  WriteFile(empty, {});
  // An empty file has a result of its own, apart from Unreadable, since it exists and can be
  // opened.
  EXPECT_EQ(AddTo(list, empty, host), AddResult::Empty);
  EXPECT_TRUE(list.Empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Cannot add \"" + empty + "\": the file is empty (0 bytes).");
  EXPECT_EQ(host.boxes[0].caption, "Error");
  EXPECT_EQ(AddTo(list, Rom("good.gb", 32 * K), host), AddResult::Added);
}

TEST_F(BurnListTest, FileThatCannotBeOpenedIsSkippedWithAMessage) {
  // Root passes the permission check, so the open below would succeed and the test would fail for
  // no fault of the list.
  if (::geteuid() == 0) GTEST_SKIP() << "root opens files whatever their rights";
  const std::string locked = Rom("locked.gb", 32 * K);
  // Taking all rights from the file does not hinder its removal later, which depends on the rights
  // of the folder.
  ASSERT_EQ(::chmod(locked.c_str(), 0), 0);
  EXPECT_EQ(AddTo(list, locked, host), AddResult::Unreadable);
  EXPECT_TRUE(list.Empty());
  ASSERT_EQ(host.boxes.size(), 1u);
  EXPECT_EQ(host.boxes[0].text, "Cannot add \"" + locked + "\": the file cannot be opened.");
}

}  // namespace
}  // namespace cartivo::testing
