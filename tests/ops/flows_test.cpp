// The button flows over the simulated adapter: the questions asked, what is sent
// and what the card list, the files and the status show afterwards.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

#include "burn/burn_list.h"
#include "card/card_text.h"
#include "common/sim_fixture.h"
#include "ops/flows.h"
#include "support/chips.h"
#include "support/digests.h"
#include "support/status_text.h"
#include "support/temp_file.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;

class FlowTest : public ::testing::Test {
 protected:
  void Start(const std::vector<Placed>& contents = {}) {
    card = std::make_unique<SimCard>(0x800000, contents);
    ASSERT_TRUE(card->Connect());
    card->sim->ClearFrames();
  }
  std::string AddRom(const std::string& name, const std::string& title, uint32_t size, uint8_t seed) {
    const std::string path = card->dir / name;
    WriteFile(path, MakeRom(title, size, seed));
    EXPECT_EQ(AddTo(list, path, card->host), AddResult::Added);
    return path;
  }
  std::unique_ptr<SimCard> card;
  BurnList list;
};

TEST_F(FlowTest, OneGameIsWrittenAloneAfterTheFormatAndThePageIsListedAgain) {
  Start();
  AddRom("big.gb", "BIG", 0x100000, 7);
  SelectPage(card->session, 1);
  card->sim->ClearFrames();
  // The full write: the page's format, then every frame of the game.
  ASSERT_EQ(WriteBurnList(card->session, list, false, true, true).ending, Ending::Done);
  const auto writes = card->FramesOf(Command::WriteFlash);
  ASSERT_EQ(writes.size(), 128u + 32768u);
  EXPECT_EQ(writes[128].address, 0x400000u);  // the game itself, no menu in front
  // Its header last: the block with the signature at 0x130 ends the write.
  EXPECT_EQ(writes.back().address, 0x400000u + 0x120);
  ASSERT_EQ(card->session.cardRows.size(), 1u);
  EXPECT_EQ(card->session.cardRows[0].title, "BIG");
  EXPECT_EQ(card->sim->LastPage(), 0x400000u);        // SetPage with the page base at the end
  EXPECT_EQ(card->host.status[kPanelOperation], "");  // the identification emptied it
}

TEST_F(FlowTest, TwoGamesGoBehindTheMenuAndTheImageIsGoneAfterwards) {
  Start();
  AddRom("a.gb", "ALPHA", 0x8000, 1);
  AddRom("b.gb", "BETA", 0x8000, 2);
  ASSERT_EQ(WriteBurnList(card->session, list, true).ending, Ending::Done);
  ASSERT_EQ(card->session.cardRows.size(), 2u);
  EXPECT_EQ(card->session.cardRows[0].offset, 0x8000);
  EXPECT_EQ(card->session.cardRows[1].offset, 0x10000);
  EXPECT_NE(CardInfoCaption(card->session).find("[2 Game(s) Total, Size: 768K, Free: 31M]"),
            std::string::npos);
  EXPECT_EQ(card->sim->Chip()[0x143], 0x80);  // Color
  EXPECT_EQ(card->sim->Chip()[0x14D], 0x29);
  // The image lived in this process's private temporary folder and was deleted.
  const std::string probe = NewTempFileName();
  ASSERT_FALSE(probe.empty());
  fs::remove(probe);
  EXPECT_TRUE(fs::is_empty(fs::path(probe).parent_path()));
}

// The front end asks before the write, with the flow's question; the flow asks nothing.
TEST_F(FlowTest, TheOverwriteQuestionNamesThePageOnlyWhenItListsGames) {
  Start({{0, MakeRom("OLD", 0x8000)}});
  AddRom("new.gb", "NEW", 0x8000, 3);
  const Question overwrite = OverwriteGamesQuestion(card->session);
  EXPECT_EQ(overwrite.text, "Are you sure to overwrite old games in \"Page NO. 1 (32M)\"?");
  EXPECT_EQ(overwrite.caption, "Write");
  EXPECT_EQ(overwrite.icon, MsgIcon::Question);
  const Outcome check = CheckBurnListWrite(card->session, list);
  EXPECT_TRUE(check);
  EXPECT_TRUE(check.notices.empty());
  ASSERT_TRUE(WriteBurnList(card->session, list, false));
  EXPECT_TRUE(card->host.boxes.empty());
  // The page now holds the new game; an empty page asks nothing.
  FormatOrErase(card->session, false, false);
  EXPECT_FALSE(OverwriteGamesQuestion(card->session).Asked());
}

TEST_F(FlowTest, AListingThatFailedIsNoBaseForAWrite) {
  // Old games on the page, but the listing broke off at its second read: nobody
  // was asked about overwriting them, so nothing may be written.
  Start({{0, MakeRom("OLD", 0x8000)}, {0x8000, MakeRom("OLDER", 0x8000)}});
  AddRom("new.gb", "NEW", 0x8000, 3);
  card->sim->Faults().shortReplyAtFrame = card->sim->FrameCount() + 1;
  SelectPage(card->session, 0);
  ASSERT_EQ(CardListError(card->session), "Error Code: 5");
  card->sim->ClearFrames();
  // The check a front end makes first refuses it, and so does the write itself.
  const Outcome check = CheckBurnListWrite(card->session, list);
  const Outcome written = WriteBurnList(card->session, list, false);
  for (const Outcome* outcome : {&check, &written}) {
    EXPECT_EQ(outcome->ending, Ending::Failed);
    ASSERT_EQ(outcome->notices.size(), 1u);
    EXPECT_EQ(outcome->notices[0].text,
              "The games of \"Page NO. 1 (32M)\" could not be listed (Error Code: 5); nothing was written.");
    EXPECT_EQ(outcome->notices[0].icon, MsgIcon::Error);
  }
  EXPECT_TRUE(card->sim->Frames().empty());
  EXPECT_EQ(card->sim->Chip()[0x134], 'O');
}

TEST_F(FlowTest, AdvancedWriteRefusesEmptyAndOversizedFilesBeforeAnyFrame) {
  Start();
  const std::string empty = card->dir / "empty.bin";
  const std::string huge = card->dir / "huge.bin";
  const std::string exact = card->dir / "exact.bin";
  WriteFile(empty, {});
  WriteFile(huge, std::vector<uint8_t>(0x800000 + 1, 0x55));  // one byte more than the chip
  WriteFile(exact, std::vector<uint8_t>(0x800000, 0xFF));
  const Outcome emptyWrite = AdvancedWrite(card->session, empty);
  const Outcome hugeWrite = AdvancedWrite(card->session, huge);
  EXPECT_FALSE(emptyWrite);
  EXPECT_FALSE(hugeWrite);
  EXPECT_TRUE(card->sim->Frames().empty());
  ASSERT_EQ(emptyWrite.notices.size(), 1u);
  ASSERT_EQ(hugeWrite.notices.size(), 1u);
  EXPECT_EQ(emptyWrite.notices[0].text, "\"" + empty + "\" is empty; nothing was written.");
  EXPECT_EQ(hugeWrite.notices[0].text,
            "\"" + huge + "\" holds 8388609 bytes, more than the chip's 8388608; nothing was written.");
  EXPECT_EQ(hugeWrite.notices[0].caption, "Error");
  card->sim->SetRecording(false);
  EXPECT_TRUE(AdvancedWrite(card->session, exact));  // the whole chip fits
}

TEST_F(FlowTest, SeveralGamesReadIntoAFolderKeepEveryTitleApart) {
  Start({{0x00000, MakeRom("PUZZLE", 0x8000, 1)},
         {0x08000, MakeRom("../EVIL", 0x8000, 2)},
         {0x10000, MakeRom("PUZZLE", 0x8000, 3)}});
  ASSERT_EQ(card->session.cardRows.size(), 3u);
  TempDir out;
  const Outcome read = ReadGames(card->session, {0, 1, 2}, out.path().string());
  ASSERT_TRUE(read);
  // Each file with the checksums of what it holds, in the order read.
  ASSERT_EQ(read.files.size(), 3u);
  EXPECT_EQ(std::filesystem::path(read.files[1].path), out.path() / "_.._EVIL.GB");  // either separator
  EXPECT_EQ(read.files[1].digests.size, 0x8000);
  StreamDigests evil;
  const auto evilBytes = MakeRom("../EVIL", 0x8000, 2);
  evil.Update(evilBytes);
  EXPECT_EQ(read.files[1].digests.sha256, evil.Result().sha256);
  EXPECT_EQ(ReadFile(out.path() / "PUZZLE.GB"), MakeRom("PUZZLE", 0x8000, 1));
  EXPECT_EQ(ReadFile(out.path() / "PUZZLE (2).GB"), MakeRom("PUZZLE", 0x8000, 3));
  EXPECT_EQ(ReadFile(out.path() / "_.._EVIL.GB"), MakeRom("../EVIL", 0x8000, 2));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(out.path())) files += entry.is_regular_file();
  EXPECT_EQ(files, 3u);
  EXPECT_FALSE(fs::exists(out.path().parent_path() / "EVIL.GB"));
}

TEST_F(FlowTest, StopDuringTheSecondGameLeavesItUnwrittenAndTheThirdUnread) {
  Start({{0x00000, MakeRom("ONE", 0x40000, 1)},
         {0x40000, MakeRom("TWO", 0x40000, 2)},
         {0x80000, MakeRom("THREE", 0x40000, 3)}});
  TempDir out;
  long blocks = 0;
  card->host.onEvents = [&] {
    if (++blocks == 2 * 64 + 20) card->stop.Cancel();
  };
  const Outcome read = ReadGames(card->session, {0, 1, 2}, out.path().string());
  EXPECT_EQ(read.ending, Ending::Stopped);
  EXPECT_EQ(read.failure.kind, FailKind::ReadStopped);
  ASSERT_EQ(read.files.size(), 1u);  // the first game only
  EXPECT_EQ(read.files[0].path, out.path().string() + "/ONE.GB");
  EXPECT_EQ(fs::file_size(out.path() / "ONE.GB"), 0x40000u);
  EXPECT_FALSE(fs::exists(out.path() / "TWO.GB"));  // nothing that looks like a game
  EXPECT_FALSE(fs::exists(out.path() / "THREE.GB"));
  EXPECT_EQ(std::distance(fs::directory_iterator(out.path()), fs::directory_iterator()), 1);
  // Said as it happened, and handed back for the front end to show again after
  // the identification that ends the operation.
  const std::string said = "Read stopped: no file was written (\"" + out.path().string() + "/TWO.GB\").";
  EXPECT_EQ(FailureText(read.failure), said);
  EXPECT_THAT(card->host.statusHistory[kPanelOperation], ::testing::Contains(said));
}

TEST_F(FlowTest, OneSelectedGameOnPageTwoReadsFromItsChipAddress) {
  const auto game = MakeRom("LATE", 0x100000, 5);
  Start({{0x500000, game}});
  SelectPage(card->session, 1);
  ASSERT_EQ(card->session.cardRows.size(), 1u);
  EXPECT_EQ(card->session.cardRows[0].offset, 0x100000);
  card->sim->ClearFrames();
  const std::string path = card->dir / "late.gb";
  ASSERT_TRUE(ReadGames(card->session, {0}, path));
  const auto reads = card->FramesOf(Command::ReadFlash);
  ASSERT_EQ(reads.size(), 256u);
  EXPECT_EQ(reads.front().address, 0x500000u);
  EXPECT_EQ(reads.back().address, 0x5FF000u);
  EXPECT_EQ(ReadFile(path), game);
}

TEST_F(FlowTest, AdvancedReadTakesTheChipFromZeroAndRestoresThePage) {
  Start({{0, MakeRom("FIRST", 0x8000, 9)}});
  SelectPage(card->session, 1);
  card->sim->ClearFrames();
  const std::string path = card->dir / "chip.bin";
  ASSERT_TRUE(AdvancedRead(card->session, 0, path));
  const auto reads = card->FramesOf(Command::ReadFlash);
  ASSERT_EQ(reads.size(), 8u);
  EXPECT_EQ(reads.front().address, 0u);
  EXPECT_EQ(ReadFile(path), MakeRom("FIRST", 0x8000, 9));
  EXPECT_EQ(card->session.PageBase, 0x400000);
}

TEST_F(FlowTest, FormatAndEraseQuestionsGoByModeAndScope) {
  Start();
  SelectPage(card->session, 1);
  struct Case {
    bool erase, whole;
    const char* text;
    const char* caption;
    MsgIcon icon;
  } cases[] = {
      {false, true, "Are you sure to format chip?", "Format", MsgIcon::Question},
      {false, false, "Are you sure to format \"Page NO. 2 (32M)\"?", "Format", MsgIcon::Question},
      {true, true, "Are you sure to erase chip?", "Erase", MsgIcon::Error},
      {true, false, "Are you sure to erase \"Page NO. 2 (32M)\"?", "Erase", MsgIcon::Error},
  };
  for (const auto& c : cases) {
    const Question question = FormatQuestion(card->session, c.erase, c.whole);
    EXPECT_EQ(question.text, c.text);
    EXPECT_EQ(question.caption, c.caption);
    EXPECT_EQ(question.icon, c.icon);
  }
  card->sim->ClearFrames();
  EXPECT_EQ(FormatOrErase(card->session, true, true).ending, Ending::Done);
  EXPECT_EQ(card->FramesOf(Command::EraseBlock).size(), 64u);
  EXPECT_EQ(card->FramesOf(Command::EraseBlock).front().address, 0u);
}

}  // namespace
}  // namespace cartivo::testing

namespace cartivo::testing {
namespace {

// A trimmed dump written alone over a page that held a larger game: it is padded
// with 0xFF to the size its header declares, so every erase block it occupies
// is erased, and it reads back as the file padded, not with the old game's
// bytes and the format's zeroed header slots behind its end.
TEST_F(FlowTest, AGameShorterThanItsHeaderIsPaddedWhenWrittenAlone) {
  Start({{0, MakeRom("OLD ONE", 0x100000, 4)}});
  const std::string path = card->dir / "trimmed.gb";
  auto rom = MakeRom("TRIMMED", 0x80000, 6);  // declares 512 KiB
  rom.resize(0x50000);                        // ends inside the third erase block
  WriteFile(path, rom);
  ASSERT_EQ(AddTo(list, path, card->host), AddResult::Added);
  card->sim->ClearFrames();
  ASSERT_EQ(WriteBurnList(card->session, list, false).ending, Ending::Done)
      << card->host.status[kPanelOperation];
  // The blocks past the file's end are erased by a frame of 0xFF at their first byte.
  std::vector<uint32_t> erasing;
  for (const auto& f : card->FramesOf(Command::WriteFlash)) {
    if (f.address >= 0x50000 && f.address % 0x20000 == 0) erasing.push_back(f.address);
  }
  EXPECT_EQ(erasing, (std::vector<uint32_t>{0x60000}));
  ASSERT_EQ(card->session.cardRows.size(), 1u);
  EXPECT_EQ(card->session.cardRows[0].title, "TRIMMED");
  EXPECT_EQ(card->session.cardRows[0].size, 0x80000);
  const std::string back = card->dir / "back.gb";
  ASSERT_TRUE(ReadGames(card->session, {0}, back));
  std::vector<uint8_t> expected = rom;
  expected.resize(0x80000, 0xFF);
  const std::vector<uint8_t> read = ReadFile(back);
  ASSERT_EQ(read.size(), expected.size());
  EXPECT_TRUE(read == expected) << "first difference at 0x" << std::hex
                                << (std::mismatch(read.begin(), read.end(), expected.begin()).first -
                                    read.begin());
  EXPECT_TRUE(ReadFile(path) == rom) << "the file itself is never changed";
}

// The menu and games that fill the page to its last byte: the burn list takes
// them, and they are written and listed.
TEST_F(FlowTest, ASetThatExactlyFillsThePageIsTakenAndWritten) {
  Start();
  const uint32_t sizes[] = {0x200000, 0x100000, 0x80000, 0x40000, 0x20000, 0x10000, 0x8000};
  for (size_t i = 0; i < std::size(sizes); ++i) {
    AddRom("g" + std::to_string(i) + ".gb", "GAME " + std::to_string(sizes[i] / 1024) + "K", sizes[i],
           static_cast<uint8_t>(i + 1));
  }
  ASSERT_EQ(list.Count(), std::size(sizes)) << (card->host.boxes.empty() ? "" : card->host.boxes.back().text);
  EXPECT_EQ(list.FreeCaption(), " Ready to burn (Size: 32M, Free: 0K) ");
  ASSERT_EQ(WriteBurnList(card->session, list, false).ending, Ending::Done)
      << card->host.status[kPanelOperation];
  const auto& rows = card->session.cardRows;
  ASSERT_EQ(rows.size(), std::size(sizes));
  EXPECT_EQ(rows.back().title, "GAME 2048K");
  EXPECT_EQ(rows.back().offset, 0x200000);
  EXPECT_EQ(CardSummary(card->session), "[7 Game(s) Total, Size: 32M, Free: 0K]");
}

// A patch that makes a game longer than its header declares: the write says,
// before anything is asked or sent, what the card will list and read of it.
TEST_F(FlowTest, AGameItsPatchMakesLongerThanItsHeaderIsToldOfAtTheWrite) {
  Start({{0, MakeRom("OLD", 0x8000)}});
  AddRom("short.gb", "SHORT", 0x8000, 2);
  WriteFile(card->dir / "long.gb", MakeRom("LONG", 0x8000, 3));
  WriteFile(card->dir / "long.ips",
            {'P', 'A', 'T', 'C', 'H', 0x00, 0x80, 0x00, 0x00, 0x02, 0x11, 0x22, 'E', 'O', 'F'});
  ASSERT_EQ(AddTo(list, card->dir / "long.gb", card->host), AddResult::Added);
  // The check comes before the question, and sends nothing.
  const Outcome check = CheckBurnListWrite(card->session, list);
  EXPECT_TRUE(check);
  ASSERT_EQ(check.notices.size(), 1u);
  EXPECT_EQ(
      check.notices[0].text,
      "\"" + (card->dir / "long.gb") +
          "\": its IPS patch makes the game 32770 bytes, longer than the 32768 its header declares (size "
          "code 0x00): it is written whole, but the card lists it as 256K and reads back only its first "
          "32768 bytes.");
  EXPECT_EQ(check.notices[0].caption, "Write");
  EXPECT_EQ(check.notices[0].icon, MsgIcon::Warning);
  EXPECT_TRUE(OverwriteGamesQuestion(card->session).Asked());
  EXPECT_TRUE(card->sim->Frames().empty());
}

// Games of odd lengths, and a game its patch makes longer, behind the menu: each
// is written whole, padded with 0xFF, and listed where it was placed with the
// size its header declares.
struct OddGame {
  const char* title;
  uint32_t length;
  int sizeCode;      // -1: as MakeRom gives for the length
  bool longerPatch;  // an IPS patch beside it declares 128K and adds two bytes
  int32_t offset;    // where the listing finds it
  int32_t listed;    // the size the listing shows
};

TEST_F(FlowTest, OddLengthsAndLongerPatchedGamesAreWrittenWholeAndListed) {
  Start();
  const OddGame games[] = {
      {"FORTY", 0xA000, -1, false, 0x20000, 0x10000},
      {"ODD", 0x8001, 0, false, 0x10000, 0x8000},
      {"PATCHED", 0x10000, -1, true, 0x40000, 0x20000},
      {"PLAIN", 0x8000, -1, false, 0x8000, 0x8000},
  };
  std::map<std::string, std::vector<uint8_t>> written;
  for (const auto& g : games) {
    const std::string path = card->dir / (std::string(g.title) + ".gb");
    auto rom = MakeRom(g.title, g.length, 9, g.sizeCode);
    WriteFile(path, rom);
    if (g.longerPatch) {
      WriteFile(card->dir / (std::string(g.title) + ".ips"),
                {'P',  'A',  'T',  'C',  'H',  0x00, 0x01, 0x48, 0x00, 0x01, 0x02,
                 0x01, 0x00, 0x00, 0x00, 0x02, 0x33, 0x44, 'E',  'O',  'F'});
      rom[0x148] = 0x02;
      rom.insert(rom.end(), {0x33, 0x44});
    }
    written[g.title] = rom;
    ASSERT_EQ(AddTo(list, path, card->host), AddResult::Added) << g.title;
  }
  ASSERT_EQ(WriteBurnList(card->session, list, false).ending, Ending::Done)
      << card->host.status[kPanelOperation];
  const auto& rows = card->session.cardRows;
  ASSERT_EQ(rows.size(), std::size(games));
  for (const auto& g : games) {
    SCOPED_TRACE(g.title);
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const CardRow& r) { return r.title == g.title; });
    ASSERT_NE(row, rows.end());
    EXPECT_EQ(row->offset, g.offset);
    EXPECT_EQ(row->size, g.listed);
    std::vector<uint8_t> expected = written[g.title];
    expected.resize(static_cast<size_t>(g.listed), 0xFF);  // padded, or cut where the header says it ends
    const auto chip =
        card->sim->Chip().subspan(static_cast<size_t>(row->offset), static_cast<size_t>(row->size));
    EXPECT_TRUE(std::equal(chip.begin(), chip.end(), expected.begin(), expected.end()));
  }
}

}  // namespace
}  // namespace cartivo::testing
