#include "support/text_util.h"

#include <gtest/gtest.h>

namespace cartivo {
namespace {

TEST(HexTextToValue, Table) {
  struct Case {
    const char* text;
    int64_t value;
  } const cases[] = {
      {"", 0},
      {"1fH", 31},
      {"1fh", 31},
      {"1F", 31},
      {"ff", 255},
      {"H", 0},                     // nothing left after the suffix
      {"FFFFFFFF", 0xFFFFFFFFLL},   // eight digits, 64-bit sum, no sign
      {"FFFFFFFFh", 0xFFFFFFFFLL},  // the suffix does not count toward the eight
      {"123456789", 0},             // nine digits
      {"123456789H", 0},
      {"400000", 0x400000},
      {"G", 'G' - 48},  // other characters count their code minus 48
      {"1G", 16 + 23},
      {" 1", (' ' - 48) * 16 + 1},
  };
  for (const auto& c : cases) EXPECT_EQ(HexTextToValue(c.text), c.value) << '"' << c.text << '"';
}

TEST(HexTrimmed, Table) {
  EXPECT_EQ(HexTrimmed(255), "FF");
  EXPECT_EQ(HexTrimmed(0), "");
  EXPECT_EQ(HexTrimmed(-1), "FFFFFFFF");
  EXPECT_EQ(HexTrimmed(0x20000), "20000");
  EXPECT_EQ(HexTrimmed(0x0ABC), "ABC");
}

TEST(HexPadded, FourDigitsUpperCase) {
  EXPECT_EQ(HexPadded(0x8917, 4), "8917");
  EXPECT_EQ(HexPadded(0, 4), "0000");
  EXPECT_EQ(HexPadded(0xab, 4), "00AB");
}

TEST(AddBackslash, AppendsTheSeparatorOnce) {
  EXPECT_EQ(kPathSeparator, '/');
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("/x"), "/x/");
  EXPECT_EQ(AddBackslash("/x/"), "/x/");
  EXPECT_EQ(AddBackslash("/"), "/");
  EXPECT_EQ(AddBackslash("x"), "x/");
}

TEST(BareFileName, Table) {
  struct Case {
    const char* path;
    const char* bare;
  } const cases[] = {
      {"/roms/puzzle.beta.gb", "puzzle.beta"},
      {"puzzle.gb", "puzzle"},
      {"/roms/puzzle", "puzzle"},
      {"/roms.d/puzzle", "puzzle"},  // a dot in the folder is not an extension
      {"/roms/puzzle.", "puzzle"},
      {"/roms/", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BareFileName(c.path), c.bare) << c.path;
}

TEST(LeftRightPart, TakeAtMostTheText) {
  EXPECT_EQ(LeftPart("abcdef", 2), "ab");
  EXPECT_EQ(LeftPart("ab", 5), "ab");
  EXPECT_EQ(RightPart("abcdef", 2), "ef");
  EXPECT_EQ(RightPart("ab", 5), "ab");
  EXPECT_EQ(RightPart("abc", 0), "");
}

TEST(ByteOrder, BigEndianAndLittleEndian) {
  EXPECT_EQ(ToBigEndian32(0x11223344u), 0x44332211u);
  for (uint32_t v : {0u, 1u, 0x400000u, 0xDEADBEEFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(ToBigEndian32(ToBigEndian32(v)), v);
  }
  const uint8_t signature[4] = {0xBB, 0xB9, 0x33, 0x3E};
  EXPECT_EQ(ReadLongLE(signature), 0x3E33B9BBu);
  EXPECT_EQ(ChooseValue(true, 1, 2), 1);
  EXPECT_EQ(ChooseValue(false, std::string("gb"), std::string("sav")), "sav");
}

TEST(TitleText, Latin1AndJson) {
  EXPECT_EQ(Latin1ToUtf8("PUZZLE"), "PUZZLE");
  EXPECT_EQ(Latin1ToUtf8("A\x80\xE9"), "A\xC2\x80\xC3\xA9");
  EXPECT_EQ(JsonQuote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\n\\u0001\"");
}

TEST(TitleText, ControlCharactersNeverReachATerminal) {
  struct Case {
    std::string title;
    std::string shown;
  } const cases[] = {
      {"PUZZLE", "PUZZLE"},
      {"\x1B[2JWIPE", "?[2JWIPE"},  // ESC: a terminal sequence
      {"BELL\x07", "BELL?"},
      {"TWO\nLINES\r", "TWO?LINES?"},
      {"DEL\x7F", "DEL?"},
      {"CSI\x9B"
       "31m",
       "CSI?31m"},                 // the one-byte C1 introducer
      {"CAF\xC9", "CAF\xC3\x89"},  // a Latin-1 letter stays a letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(DisplayTitle(c.title), c.shown);
  }
  // JSON keeps the title exact, but escaped where a terminal would act on it.
  EXPECT_EQ(JsonQuote(Latin1ToUtf8("A\x9B\x7F\x1B")), "\"A\\u009b\\u007f\\u001b\"");
}

TEST(TitleText, JsonStaysJsonWhateverTheBytes) {
  // Paths come from the file system in any encoding: a byte that does not start a
  // valid UTF-8 character is escaped as U+FFFD; valid characters pass as they are.
  struct Case {
    const char* what;
    std::string text;
    std::string json;
  } const cases[] = {
      {"valid two- to four-byte characters", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE",
       "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE\""},
      {"a Latin-1 byte", "caf\xE9.gb", "\"caf\\ufffd.gb\""},
      {"a stray continuation byte", "a\x80z", "\"a\\ufffdz\""},
      {"a sequence cut short at the end", "ab\xE2\x82", "\"ab\\ufffd\\ufffd\""},
      {"an overlong slash", "\xC0\xAF", "\"\\ufffd\\ufffd\""},
      {"an encoded surrogate", "\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
      {"bytes that are never UTF-8", "\xFF\xFE", "\"\\ufffd\\ufffd\""},
      {"a C1 control stays escaped as itself", "\xC2\x9B", "\"\\u009b\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonQuote(c.text), c.json) << c.what;
}

TEST(TitleText, CutsWithinAByteCountOnCharacterBoundaries) {
  struct Case {
    std::string latin1;
    size_t maxBytes;
    std::string utf8;
  } const cases[] = {
      {"PUZZLE", 10, "PUZZLE"},
      {"PUZZLE", 3, "PUZ"},
      {"\xE9\xE9\xE9", 5, "\xC3\xA9\xC3\xA9"},  // a third 2-byte character would not fit
      {"A\xE9", 2, "A"},                        // never half a character
      {"A\xE9", 3, "A\xC3\xA9"},
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Latin1ToUtf8Within(c.latin1, c.maxBytes), c.utf8) << c.latin1;
  EXPECT_EQ(ReplaceTitleControls(std::string("A\x00\x1F\x7F\x80\x9F\xA0", 7), '_'), "A_____\xA0");
}

}  // namespace
}  // namespace cartivo

namespace cartivo {
namespace {

TEST(IsYesAnswer, CaseAndBlanksDoNotMatter) {
  for (const char* yes : {"y", "Y", "yes", "YES", "Yes", " y", "y ", "\tyes\n", "  YES  "}) {
    EXPECT_TRUE(IsYesAnswer(yes)) << '"' << yes << '"';
  }
  for (const char* no : {"", " ", "n", "no", "NO", "yess", "ye", "y es", "yes!", "ok", "1"}) {
    EXPECT_FALSE(IsYesAnswer(no)) << '"' << no << '"';
  }
}

}  // namespace
}  // namespace cartivo
