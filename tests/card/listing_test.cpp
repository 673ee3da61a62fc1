// The card listing over the simulated adapter: the rows, the summary and the
// exact offsets the scan reads.
#include "card/listing.h"
#include "card/card_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include "card/identify.h"
#include "common/sim_fixture.h"
#include "support/link_errors.h"
#include "support/operation_host.h"
#include "support/resources.h"

namespace cartivo {
namespace {

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using testing::MakeRom;
using testing::MenuResourceBytes;
using testing::Placed;
using testing::SimCard;

// The four fields of a card row that the tests compare. The defaulted equality lets the matchers
// compare whole rows, and a field added here is compared without further code.
struct Row {
  std::string title;
  // In megabits or kilobits, as on the card: 0x8000 bytes are 256K.
  std::string sizeText;
  // Counted from the start of the page, not of the chip.
  int32_t offset;
  int32_t size;
  bool operator==(const Row&) const = default;
};
// Copies the session's rows in their order, so a later scan cannot change what was taken.
std::vector<Row> RowsOf(const Session& s) {
  std::vector<Row> rows;
  for (const auto& r : s.cardRows) rows.push_back({r.title, r.sizeText, r.offset, r.size});
  return rows;
}
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row;
// without it a failed match would print raw bytes.
void PrintTo(const Row& r, std::ostream* os) {
  *os << "{" << r.title << ", " << r.sizeText << ", " << r.offset << ", " << r.size << "}";
}

// Page-relative offsets of the 512-byte header reads, checked for their length.
std::vector<uint32_t> ScanOffsets(const SimCard& card, uint32_t pageBase = 0) {
  // Takes in the flash reads recorded since the frames were last cleared, those of the connection
  // included. The id query is filtered out. An address below pageBase would wrap to a huge offset
  // and fail the comparison.
  std::vector<uint32_t> offsets;
  for (const auto& f : card.FramesOf(Command::ReadFlash)) {
    // EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(f.length, 512u);
    offsets.push_back(f.address - pageBase);
  }
  return offsets;
}

// The page of the worked example: menu, a 32 KiB, a 64 KiB and a 1 MiB game.
std::vector<Placed> WorkedExample(uint32_t base) {
  // Each game stands at a multiple of its own size, so the growing step of the scan lands on it.
  // The base moves the whole layout to another page.
  return {{base + 0x0, MenuResourceBytes()},
          {base + 0x8000, MakeRom("SMALL", 0x8000, 1)},
          {base + 0x10000, MakeRom("MEDIUM", 0x10000, 2)},
          {base + 0x100000, MakeRom("LARGE", 0x100000, 3)}};
}

// The step starts at 32 KiB and becomes the size of the game last found. SMALL keeps it at 0x8000,
// MEDIUM raises it to 0x10000, and LARGE raises it to 0x100000. That gives 3 + 14 + 3 = 20 reads.
std::vector<uint32_t> WorkedExampleOffsets() {
  std::vector<uint32_t> offsets = {0x0, 0x8000, 0x10000};
  // Empty slots are passed by MEDIUM's 64 KiB until LARGE is reached.
  for (uint32_t at = 0x20000; at <= 0xF0000; at += 0x10000) offsets.push_back(at);  // 14 slots
  // LARGE itself, then the two empty slots at 0x200000 and 0x300000; 0x400000 is the page end.
  for (uint32_t at = 0x100000; at < 0x400000; at += 0x100000) offsets.push_back(at);
  return offsets;
}

TEST(ScanPage, WorkedExample) {
  SimCard card(0x800000, WorkedExample(0));
  ASSERT_TRUE(card.Connect());
  EXPECT_THAT(RowsOf(card.session), ElementsAreArray<Row>({
                                        {"SMALL", "256K", 0x8000, 0x8000},
                                        {"MEDIUM", "512K", 0x10000, 0x10000},
                                        {"LARGE", "8M", 0x100000, 0x100000},
                                    }));
  // The menu is no game but its room counts: 0x8000 + 0x8000 + 0x10000 + 0x100000 = 0x120000
  // bytes, which is 9 megabits of 32.
  EXPECT_EQ(CardInfoCaption(card.session), " Card Information [3 Game(s) Total, Size: 9M, Free: 23M] ");
  const auto offsets = ScanOffsets(card);
  EXPECT_EQ(offsets.size(), 20u);
  EXPECT_THAT(offsets, ElementsAreArray(WorkedExampleOffsets()));
  EXPECT_EQ(card.host.status[kPanelOperation], "");
  EXPECT_THAT(card.host.busyPanelHistory, ElementsAreArray({"Now loading..."}));
  EXPECT_EQ(card.host.busyPanel, "");  // hidden again
}

TEST(ScanPage, SecondPageReadsFromItsBaseAndKeepsRelativeOffsets) {
  SimCard card(0x800000, WorkedExample(0x400000));
  card.session.PageIndex = 1;
  ASSERT_TRUE(card.Connect());
  ASSERT_EQ(card.session.PageBase, 0x400000);
  const auto reads = card.FramesOf(Command::ReadFlash);
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads[0].address, 0x400000u);
  EXPECT_THAT(ScanOffsets(card, 0x400000), ElementsAreArray(WorkedExampleOffsets()));
  EXPECT_THAT(RowsOf(card.session), ElementsAreArray<Row>({
                                        {"SMALL", "256K", 0x8000, 0x8000},
                                        {"MEDIUM", "512K", 0x10000, 0x10000},
                                        {"LARGE", "8M", 0x100000, 0x100000},
                                    }));
  // A second scan of the same page gives the same summary, and ScanPage returns it without the
  // caption around it.
  EXPECT_EQ(ScanPage(card.session), "[3 Game(s) Total, Size: 9M, Free: 23M]");

  // Page 1 of the same card is empty.
  SelectPage(card.session, 0);
  // The rows of the second page are gone: a new listing replaces them even when it finds nothing.
  EXPECT_THAT(card.session.cardRows, IsEmpty());
  EXPECT_EQ(CardInfoCaption(card.session), " Card Information [0 Game(s) Total, Size: 0K, Free: 32M] ");
}

TEST(ScanPage, Layouts) {
  struct Case {
    const char* what;
    std::vector<Placed> contents;
    std::vector<Row> rows;
    const char* summary;
    // Header reads the walk needs. With nothing above 32 KiB found it is 0x400000 / 0x8000 = 128.
    // 3 + 62 is three reads up to the 64 KiB game at 0x10000, then 62 steps of 64 KiB from 0x20000
    // to 0x3F0000.
    size_t reads;
  };
  // Carries the menu's title, but the changed byte at 0x130 spoils the signature, so the header
  // counts as neither menu nor game.
  auto noSignature = MakeRom("ZA16D", 0x8000);
  noSignature[0x130] = 0x00;
  const Case cases[] = {
      {"erased page", {}, {}, "[0 Game(s) Total, Size: 0K, Free: 32M]", 128},
      {"menu only", {{0, MenuResourceBytes()}}, {}, "[0 Game(s) Total, Size: 256K, Free: 31M]", 128},
      {"one 4 MiB game alone",
       {{0, MakeRom("HUGE", 0x400000)}},
       {{"HUGE", "32M", 0, 0x400000}},
       "[1 Game(s) Total, Size: 32M, Free: 0K]",
       1},
      {"menu title in small letters is a game",
       {{0, MakeRom("za16d", 0x8000)}},
       {{"za16d", "256K", 0, 0x8000}},
       "[1 Game(s) Total, Size: 256K, Free: 31M]",
       128},
      {"menu title and a blank is a game",
       {{0, MakeRom("ZA16D ", 0x8000)}},
       {{"ZA16D ", "256K", 0, 0x8000}},
       "[1 Game(s) Total, Size: 256K, Free: 31M]",
       128},
      {"menu title without the signature is nothing",
       {{0, noSignature}},
       {},
       "[0 Game(s) Total, Size: 0K, Free: 32M]",
       128},
      {"a 4 MiB game behind the menu reaches past the page",
       {{0, MenuResourceBytes()}, {0x8000, MakeRom("TOOBIG", 0x400000)}},
       {{"TOOBIG", "32M", 0x8000, 0x400000}},
       "[1 Game(s) Total, Size: 32M, Free: -256K]",
       2},
      {"games without a menu, found on the slot grid",
       {{0x8000, MakeRom("A", 0x8000)}, {0x10000, MakeRom("B", 0x10000)}},
       {{"A", "256K", 0x8000, 0x8000}, {"B", "512K", 0x10000, 0x10000}},
       "[2 Game(s) Total, Size: 768K, Free: 31M]",
       3 + 62},
      // Size codes above 0x07 have no size: such a header is no game, and the
      // scan goes on by the current step.
      {"size code above 0x07",
       {{0, MenuResourceBytes()},
        {0x8000, MakeRom("ODD", 0x8000, 1, 0x08)},
        {0x10000, MakeRom("NEXT", 0x10000)}},
       {{"NEXT", "512K", 0x10000, 0x10000}},
       "[1 Game(s) Total, Size: 768K, Free: 31M]",
       3 + 62},
      {"size code 0x52 after a game",
       {{0, MakeRom("FIRST", 0x10000)},
        {0x10000, MakeRom("ODD", 0x10000, 1, 0x52)},
        {0x20000, MakeRom("THIRD", 0x10000)}},
       {{"FIRST", "512K", 0, 0x10000}, {"THIRD", "512K", 0x20000, 0x10000}},
       "[2 Game(s) Total, Size: 1M, Free: 31M]",
       64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The card has two pages, but the remembered index is 0, so only the first is scanned and
    // counted.
    SimCard card(0x800000, c.contents);
    ASSERT_TRUE(card.Connect());
    EXPECT_THAT(RowsOf(card.session), ElementsAreArray(c.rows));
    EXPECT_EQ(CardInfoCaption(card.session), std::string(" Card Information ") + c.summary + " ");
    EXPECT_EQ(card.FramesOf(Command::ReadFlash).size(), c.reads);
  }
}

// A Color game's title that fills all 15 places ends before the colour flag,
// whatever follows it; an older game's 16th letter stays part of its title.
TEST(ScanPage, LongTitleStopsBeforeTheColourFlag) {
  // The title starts at 0x134, so its 15 letters end at 0x142, just before the flag at 0x143.
  auto color = MakeRom("ABCDEFGHIJKLMNO", 0x8000);
  color[0x143] = 0x80;
  // Printable characters behind the flag would show up in the title if it were read too far.
  color[0x144] = '0';
  color[0x145] = '1';
  auto colorOnly = MakeRom("PQRSTUVWXYZABCD", 0x8000, 2);
  colorOnly[0x143] = 0xC0;
  auto sixteen = MakeRom("SIXTEEN LETTERS", 0x8000, 3);
  // A letter is below 0x80, so this byte is no colour flag and belongs to the title.
  sixteen[0x143] = 'S';
  SimCard card(0x800000, {{0x8000, color}, {0x10000, colorOnly}, {0x18000, sixteen}});
  ASSERT_TRUE(card.Connect());
  ASSERT_EQ(card.session.cardRows.size(), 3u);
  EXPECT_EQ(card.session.cardRows[0].title, "ABCDEFGHIJKLMNO");
  EXPECT_EQ(card.session.cardRows[1].title, "PQRSTUVWXYZABCD");
  EXPECT_EQ(card.session.cardRows[2].title, "SIXTEEN LETTERSS");
}

// Faults injected part-way through the walk of the worked example.
TEST(ScanPage, FailedReadEndsTheScanWithZeroGamesKeepingRows) {
  struct Case {
    const char* what;
    // A plain function pointer, which lambdas without captures convert to. The frame is a
    // parameter because it is known only once the card is connected.
    void (*inject)(SimFaults&, int64_t frame);
    int error;
    // The two faults differ by one entry: a frame that never arrives is not recorded, one answered
    // too briefly is.
    std::vector<uint32_t> reads;  // what reached the adapter
  } const cases[] = {
      // The fifth frame never arrives.
      {"adapter gone",
       [](SimFaults& f, int64_t at) { f.unplugAfterFrames = at; },
       LinkErrorNumber(LinkFailure::Gone),
       {0x0, 0x8000, 0x10000, 0x20000}},
      // The fifth frame arrives and is answered by half of its bytes.
      {"short reply",
       [](SimFaults& f, int64_t at) { f.shortReplyAtFrame = at; },
       5,
       {0x0, 0x8000, 0x10000, 0x20000, 0x30000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SimCard card(0x800000, WorkedExample(0));
    ASSERT_TRUE(card.Connect());
    // The connection has already listed the card without a fault; only the next scan is to be
    // seen.
    card.sim->ClearFrames();
    // The fifth read (at 0x30000) fails: two games have been found by then.
    c.inject(card.sim->Faults(), card.sim->FrameCount() + 4);
    ShowGameInfo(card.session);
    // A broken scan reports zero games and a free page, although rows were found. The summary
    // alone therefore cannot tell an empty page from a failed read; CardListError can.
    EXPECT_EQ(CardInfoCaption(card.session), " Card Information [0 Game(s) Total, Size: 0K, Free: 32M] ");
    EXPECT_EQ(card.host.status[kPanelOperation], "Error Code: " + std::to_string(c.error));
    // LARGE, listed by the connection, is missing: the list was cleared first and then filled up
    // to the failure.
    EXPECT_THAT(RowsOf(card.session), ElementsAreArray<Row>({
                                          {"SMALL", "256K", 0x8000, 0x8000},
                                          {"MEDIUM", "512K", 0x10000, 0x10000},
                                      }));
    // The walk stopped at once: no read after the failed one.
    EXPECT_THAT(ScanOffsets(card), ElementsAreArray(c.reads));
    // The session knows the listing is not the page's whole content.
    EXPECT_EQ(CardListError(card.session), "Error Code: " + std::to_string(c.error));
    // The panel is hidden on the failing path too.
    EXPECT_EQ(card.host.busyPanel, "");
  }
}

TEST(ScanPage, AStopRequestEndsTheWalkAsAnUnfinishedListing) {
  SimCard card(0x800000, WorkedExample(0));
  ASSERT_TRUE(card.Connect());
  EXPECT_EQ(CardListError(card.session), "");  // a whole listing
  card.sim->ClearFrames();
  // The first three asks are answered with no and the fourth with stop. One ask comes before each
  // read, so three headers are read.
  card.host.stopAfterAsks = 3;  // Ctrl-C while the fourth slot is due
  ShowGameInfo(card.session);
  EXPECT_THAT(ScanOffsets(card), ElementsAreArray<uint32_t>({0x0, 0x8000, 0x10000}));
  // A stop is told apart from a link error by this text, while the summary falls to zero just the
  // same.
  EXPECT_EQ(CardListError(card.session), "Stopped");
  EXPECT_EQ(CardSummary(card.session), "[0 Game(s) Total, Size: 0K, Free: 32M]");
}

TEST(ScanPage, ReplyThatNeverComesFailsAfterTheTimeOut) {
  SimCard card(0x800000, WorkedExample(0));
  ASSERT_TRUE(card.Connect());
  card.sim->ClearFrames();
  // Shortened only after connecting, and far below the 10 second delay, so the scan gives up long
  // before the reply is due.
  card.session.replyTimeoutMs = 50;
  card.sim->Faults().replyDelay = std::chrono::milliseconds(10'000);
  ShowGameInfo(card.session);
  EXPECT_EQ(CardInfoCaption(card.session), " Card Information [0 Game(s) Total, Size: 0K, Free: 32M] ");
  EXPECT_EQ(card.host.status[kPanelOperation],
            "Error Code: " + std::to_string(LinkErrorNumber(LinkFailure::TimedOut)));
  // The read is not repeated after the time-out.
  EXPECT_EQ(card.FramesOf(Command::ReadFlash).size(), 1u);
  // The rows of the connection's listing were cleared before the first read failed.
  EXPECT_THAT(card.session.cardRows, IsEmpty());
}

TEST(ScanPage, WrongByteInTheSignatureHidesTheGame) {
  SimCard card(0x800000, WorkedExample(0));
  ASSERT_TRUE(card.Connect());
  // The fault changes one byte of MEDIUM's header as it is read. Set after Connect, it leaves the
  // first listing whole.
  card.sim->Faults().wrongByteAddress = 0x10000 + 0x131;
  ShowGameInfo(card.session);
  // MEDIUM is not seen, so the scan keeps the 32 KiB step up to LARGE.
  EXPECT_THAT(RowsOf(card.session), ElementsAreArray<Row>({
                                        {"SMALL", "256K", 0x8000, 0x8000},
                                        {"LARGE", "8M", 0x100000, 0x100000},
                                    }));
}

TEST(ShowGameInfo, CaptionWithoutALinkKeepsTheRows) {
  SimCard card(0x800000, WorkedExample(0));
  ASSERT_TRUE(card.Connect());
  card.session.CloseLink();
  // Needed before ShowGameInfo: it notices the closed link and marks the chip as not known, so the
  // old summary is dropped.
  IdentifyChip(card.session);
  ShowGameInfo(card.session);
  EXPECT_EQ(CardInfoCaption(card.session), " Card Information ");
  // No scan takes place, so the list is not cleared either.
  EXPECT_EQ(card.session.cardRows.size(), 3u);
}

TEST(ShowGameInfo, PumpsEventsWhileScanning) {
  SimCard card(0x800000, WorkedExample(0));
  ASSERT_TRUE(card.Connect());
  // Connecting has listed the card once and pumped events too, so the count starts anew.
  card.host.eventPumps = 0;
  ShowGameInfo(card.session);
  // After showing the panel, after clearing the list, after each of the three games.
  EXPECT_EQ(card.host.eventPumps, 5);
}

TEST(SummaryText, Form) {
  // The second argument is the used room in bytes; the text turns it into bits, with M from one
  // megabit up.
  EXPECT_EQ(SummaryText(0, 0), "[0 Game(s) Total, Size: 0K, Free: 32M]");
  // 0x110000 bytes are 8.5 megabits: the size is rounded to 9M, while the free 23.5 is cut to 23M.
  EXPECT_EQ(SummaryText(2, 0x8000 + 0x8000 + 0x100000), "[2 Game(s) Total, Size: 9M, Free: 23M]");
  // 0x18000 bytes are 768 kilobits, still below 1M and so shown in K; the free 31.25 is cut to
  // 31M.
  EXPECT_EQ(SummaryText(1, 0x8000 + 0x10000), "[1 Game(s) Total, Size: 768K, Free: 31M]");
}

}  // namespace
}  // namespace cartivo
