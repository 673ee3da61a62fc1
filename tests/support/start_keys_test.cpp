// The start switches and the typed key sequence of the hidden panels.
#include <gtest/gtest.h>

#include "support/key_sequence.h"
#include "support/start_mode.h"

namespace cartivo {
namespace {

TEST(StartSwitch, OnlyTheFirstParameterCountsInAnyCase) {
  struct Case {
    std::vector<std::string> args;
    StartMode mode;
  } const cases[] = {
      {{}, {}},
      {{"/rom"}, {true, false, false}},
      {{"/ROM"}, {true, false, false}},
      {{"/Sram"}, {false, true, false}},
      {{"/ALLTEST"}, {false, false, true}},
      {{"/rom", "/sram"}, {true, false, false}},
      {{"x", "/rom"}, {}},
      {{"/romx"}, {}},
      {{"rom"}, {}},
      {{""}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseStartSwitch(c.args), c.mode) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

int Matches(KeySequenceMatcher& m, const std::string& typed) {
  int shown = 0;
  for (char c : typed) shown += m.Feed(c);
  return shown;
}

TEST(KeySequence, MatchesOnlyWhenTypedCleanly) {
  struct Case {
    const char* typed;
    int shown;
  } const cases[] = {
      {"qumvap", 1},       {"qumxqumvap", 1},  // a wrong character, then the sequence
      {"qqumvap", 0},       // the doubled first character breaks the match and is not a new start
      {"QUMVAP", 0},        // case matters
      {"qumvapqumvap", 2},  // the position starts over after a match
      {"qum\x1bvap", 1},    // Escape neither counts nor resets
      {"qumva", 0},        {"xqumvap", 1},
  };
  for (const auto& c : cases) {
    KeySequenceMatcher m;
    EXPECT_EQ(Matches(m, c.typed), c.shown) << c.typed;
  }
}

TEST(KeySequence, PositionAndOtherSequences) {
  KeySequenceMatcher m;
  Matches(m, "qum");
  EXPECT_EQ(m.Position(), 4u);
  m.Feed('x');
  EXPECT_EQ(m.Position(), 1u);
  KeySequenceMatcher ab("ab");
  EXPECT_EQ(Matches(ab, "aab"), 0);
  EXPECT_EQ(Matches(ab, "ab"), 1);
  KeySequenceMatcher empty("");
  EXPECT_EQ(Matches(empty, "qumvap"), 0);
}

}  // namespace
}  // namespace cartivo
