// The port test window's model: what the buttons show for the registers, what a
// click sends, and the Auto read interval.
#include <gtest/gtest.h>

#include "common/port_frames.h"
#include "common/sim_fixture.h"
#include "link/port_test.h"

namespace cartivo::testing {
namespace {

// Each test drives the model against a simulated card. Frames sent while connecting are dropped in
// SetUp, so Frames()[0] is the first one the test itself causes.
class PortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(card.Connect());
    card.sim->ClearFrames();
  }
  std::vector<Command> Commands() const {
    std::vector<Command> out;
    for (const auto& f : card.sim->Frames()) out.push_back(f.command);
    return out;
  }
  SimCard card;
  PortTestModel model;
};

// Digits are weighed by 16 even when they lie past F: G counts as 0x17, so 1G is 16 + 23 = 39 =
// 0x27. A closing h in either case adds nothing, and an empty text is zero.
TEST(PortFields, TextsBecomeTheLowByteOfHexTextToValue) {
  struct Case {
    const char* text;
    uint8_t value;
  } const cases[] = {
      {"ff", 0xFF}, {"Fh", 0x0F}, {"H", 0x00},  {"", 0x00},
      {"G", 0x17},  {"1G", 0x27}, {"7f", 0x7F}, {"00", 0x00},
  };
  for (const auto& c : cases) {
    PortTestModel model;
    model.fields.fill("00");
    model.fields[5] = c.text;
    EXPECT_EQ(model.FieldRegisters()[5], c.value) << '"' << c.text << '"';
  }
}

TEST(PortButtons, ARegisterReadShowsArrowsValuesAndGroups) {
  PortTestModel model;
  // Registers 0 to 3 hold the directions of P0 to P3 and registers 4 to 7 their values, one bit
  // per pin. A set direction bit is an input.
  model.ShowRegisters({0xFF, 0x00, 0xA5, 0x01, 0x80, 0x00, 0xFF, 0x3E});
  EXPECT_EQ(model.fields, (std::array<std::string, 8>{"FF", "00", "A5", "01", "80", "00", "FF", "3E"}));
  // Left of the controller an input points right; right of it an input points left.
  EXPECT_EQ(model.DirectionCaption(0, 7), "->");
  EXPECT_EQ(model.DirectionCaption(1, 0), "<-");
  EXPECT_EQ(model.DirectionCaption(2, 7), "<-");  // A5: bit 7 set
  EXPECT_EQ(model.DirectionCaption(2, 6), "->");
  EXPECT_EQ(model.DirectionCaption(3, 0), "<-");
  EXPECT_EQ(model.DirectionCaption(3, 5), "->");
  EXPECT_EQ(model.ValueCaption(0, 7), "1");
  // A value button is down for 0 and up for 1: P0's value is 0x80, so pin 7 is up and pin 6 is
  // down.
  EXPECT_FALSE(model.ValueDown(0, 7));
  EXPECT_EQ(model.ValueCaption(0, 6), "0");
  EXPECT_TRUE(model.ValueDown(0, 6));
  EXPECT_EQ(model.ValueCaption(3, 0), "0");
  EXPECT_EQ(model.ValueCaption(3, 5), "1");
  EXPECT_EQ(model.GroupCaption(0), "->");   // FF
  EXPECT_EQ(model.GroupCaption(1), "<-");   // 00
  EXPECT_EQ(model.GroupCaption(2), "<->");  // A5
  // A group shows a single arrow only when its eight direction bits agree. 0x12 mixes both, which
  // gives the double arrow.
  model.ShowRegisters({0x12, 0xFF, 0xFF, 0, 0, 0, 0, 0});
  EXPECT_EQ(model.GroupCaption(0), "<->");
  EXPECT_EQ(model.GroupCaption(2), "<-");
  model.ShowRegisters({0, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(model.GroupCaption(2), "->");
}

// A value click on P1 pin 3 lands in register 4 + 1 = 5 as 1 << 3 = 0x08.
TEST_F(PortTest, OnePinClickWritesThenReadsTwiceAndShowsTheAnswer) {
  ASSERT_TRUE(ReadPortRegisters(card.session, model));  // as the window does when shown
  card.sim->ClearFrames();
  // The click changes only the model; the frames come from the rebuild that follows.
  model.ClickValue(1, 3);
  ASSERT_TRUE(RebuildPortRegisters(card.session, model));
  EXPECT_EQ(Commands(), (std::vector<Command>{Command::WritePorts, Command::ReadPorts, Command::ReadPorts}));
  const PortRegisters sent = SentRegisters(card.sim->Frames()[0]);
  // The simulated controller starts at zero; P3's missing pins always go out as 1.
  EXPECT_EQ(sent, (PortRegisters{0x00, 0x00, 0x00, 0xC0, 0x00, 0x08, 0x00, 0xC0}));
  EXPECT_EQ(card.sim->Ports(), sent);
  EXPECT_EQ(model.fields[5], "08");
  EXPECT_EQ(model.ValueCaption(1, 3), "1");
  // Nobody touched P3, yet its field shows C0, because bits 6 and 7 are sent as 1 and then read
  // back.
  EXPECT_EQ(model.fields[3], "C0");
}

TEST_F(PortTest, GroupClickSetsAllEightPinsAndTheFieldBeforeTheWrite) {
  // 0x5A has both kinds of bits, so the click starts from a mixed group and must settle on one
  // direction for all pins.
  model.ShowRegisters({0x5A, 0x00, 0x00, 0x00, 0, 0, 0, 0});
  ASSERT_EQ(model.GroupCaption(0), "<->");
  model.ClickGroup(0);
  for (int pin = 0; pin < 8; ++pin) EXPECT_EQ(model.DirectionCaption(0, pin), "->");
  // Called here without a session, so the field can be checked before any frame is sent.
  model.BuildFromButtons();
  EXPECT_EQ(model.fields[0], "FF");
  ASSERT_TRUE(RebuildPortRegisters(card.session, model));
  EXPECT_EQ(SentRegisters(card.sim->Frames()[0])[0], 0xFF);
  EXPECT_EQ(model.GroupCaption(0), "->");
  // Clicked again it turns every pin the other way; P2's arrows point the other way round.
  model.ClickGroup(0);
  // P0 goes from FF to 00 and P2 from 00 to FF. Both then show the same arrow, from opposite bits.
  model.ClickGroup(2);
  EXPECT_EQ(model.GroupCaption(2), "<-");
  ASSERT_TRUE(RebuildPortRegisters(card.session, model));
  EXPECT_EQ(card.sim->Ports()[0], 0x00);
  EXPECT_EQ(card.sim->Ports()[2], 0xFF);
  EXPECT_EQ(model.DirectionCaption(0, 0), "<-");
  EXPECT_EQ(model.DirectionCaption(2, 0), "<-");
}

// The typed texts are parsed on the way out, and after the write and its one read the fields stand
// as two upper-case digits: "a" becomes 0A.
TEST_F(PortTest, WriteButtonSendsTheFieldsAsTyped) {
  model.fields = {"ff", "Fh", "H", "", "G", "1", "a", "0"};
  ASSERT_TRUE(WritePortRegisters(card.session, model));
  EXPECT_EQ(Commands(), (std::vector<Command>{Command::WritePorts, Command::ReadPorts}));
  EXPECT_EQ(SentRegisters(card.sim->Frames()[0]),
            (PortRegisters{0xFF, 0x0F, 0x00, 0x00, 0x17, 0x01, 0x0A, 0x00}));
  EXPECT_EQ(model.fields, (std::array<std::string, 8>{"FF", "0F", "00", "00", "17", "01", "0A", "00"}));
}

TEST_F(PortTest, FailedReadShowsZerosAndReportsTheError) {
  // Starting from all ones makes sure that the zeros below come from the failed read and not from
  // an untouched model.
  model.ShowRegisters({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
  card.session.CloseLink();
  EXPECT_FALSE(ReadPortRegisters(card.session, model));
  EXPECT_EQ(model.fields, (std::array<std::string, 8>{"00", "00", "00", "00", "00", "00", "00", "00"}));
  // An all-zero direction register means outputs, which point left on P0 and right on P2.
  EXPECT_EQ(model.DirectionCaption(0, 0), "<-");
  EXPECT_EQ(model.DirectionCaption(2, 0), "->");
  EXPECT_EQ(model.ValueCaption(2, 0), "0");
  EXPECT_EQ(card.host.status[kPanelOperation], "Error Code: 19");
}

// The whole text must be a positive decimal number: "12x" is not taken as 12. Zero is the result
// for no interval, so a typed 0 and a negative number end up the same as an empty field.
TEST(AutoRead, IntervalIsANumberOfMillisecondsOrNothing) {
  EXPECT_EQ(AutoReadInterval("1000"), 1000);
  EXPECT_EQ(AutoReadInterval("1"), 1);
  for (const char* none : {"0", "", "abc", "12x", "-5", " "}) EXPECT_EQ(AutoReadInterval(none), 0) << none;
}

}  // namespace
}  // namespace cartivo::testing
