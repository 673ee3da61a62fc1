// Known-good dump lists: which entry a file's checksums match, and what a DAT
// that cannot be used says. Every DAT here is written by the test.
#include "support/dat_index.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "common/rom_builder.h"

namespace cartivo {
namespace {

using ::testing::HasSubstr;
using testing::MakeRom;
using testing::TempDir;
using testing::WriteFile;
using Bytes = std::vector<uint8_t>;

// One-shot checksums, independent of the program's streamed ones.
std::string CrcHex(const Bytes& b, bool upper = false) {
  char text[9];
  std::snprintf(text, sizeof text, upper ? "%08lX" : "%08lx",
                crc32(0L, b.data(), static_cast<uInt>(b.size())));
  return text;
}

std::string Sha1Hex(const Bytes& b) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(b.data(), b.size(), out, &length, EVP_sha1(), nullptr);
  std::string text;
  char two[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02x", out[i]);
    text += two;
  }
  return text;
}

Digests DigestsOf(const Bytes& b) { return {static_cast<int64_t>(b.size()), CrcHex(b), Sha1Hex(b), ""}; }

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string Rom(const std::string& game, const Bytes& b, const std::string& extra = "") {
  return "  <game name=\"" + game + "\">\n    <description>" + game + "</description>\n" +
         "    <rom name=\"" + game + ".gb\" size=\"" + std::to_string(b.size()) + "\" crc=\"" +
         CrcHex(b, true) + "\" md5=\"00000000000000000000000000000000\" sha1=\"" + Sha1Hex(b) + "\"" + extra +
         "/>\n  </game>\n";
}

std::string Datafile(const std::string& games) {
  return "<?xml version=\"1.0\"?>\n"
         "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
         "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
         "<datafile>\n  <header>\n    <name>Nintendo - Game Boy</name>\n  </header>\n" +
         games + "</datafile>\n";
}

const Bytes kTetris = MakeRom("TETRIS", 0x8000, 1);
const Bytes kZelda = MakeRom("ZELDA", 0x80000, 2);
const Bytes kKirby = MakeRom("KIRBY", 0x40000, 3);
const Bytes kMario = MakeRom("MARIO", 0x10000, 4);
const Bytes kWario = MakeRom("WARIO", 0x10000, 5);

TEST(DatIndex, MatchesBySizeCrcAndSha1AsFarAsTheEntryGivesThem) {
  TempDir dir;
  const std::string games =
      Rom("Tetris (World) (Rev 1)", kTetris) +
      // The same ROM a second time (another set lists it too): the first entry answers.
      Rom("Tetris (World) (Rev 1) [copy]", kTetris) +
      // Lower-case CRC32, no SHA-1, in a MAME-style <machine>.
      "  <machine name=\"Kirby's Dream Land (USA, Europe)\">\n    <rom name=\"k.gb\" size=\"" +
      std::to_string(kKirby.size()) + "\" crc=\"" + CrcHex(kKirby) + "\"/>\n  </machine>\n" +
      // Only a SHA-1.
      "  <game name=\"Super Mario Land (World)\">\n    <rom name=\"m.gb\" size=\"" +
      std::to_string(kMario.size()) + "\" sha1=\"" + Sha1Hex(kMario) + "\"/>\n  </game>\n" +
      // The right CRC32 and size, the wrong SHA-1: not this ROM.
      "  <game name=\"Zelda (bad SHA-1)\">\n    <rom name=\"z.gb\" size=\"" + std::to_string(kZelda.size()) +
      "\" crc=\"" + CrcHex(kZelda) + "\" sha1=\"0000000000000000000000000000000000000000\"/>\n  </game>\n" +
      // The right CRC32, another size.
      "  <game name=\"Wario (other size)\">\n    <rom name=\"w.gb\" size=\"123\" crc=\"" + CrcHex(kWario) +
      "\"/>\n  </game>\n" +
      // A ROM nobody has dumped: no checksums, matches nothing.
      "  <game name=\"Undumped\">\n    <rom name=\"u.gb\" size=\"32768\" status=\"nodump\"/>\n  </game>\n";
  WriteText(dir / "gb.dat", Datafile(games));
  DatIndex dat;
  std::string error;
  ASSERT_TRUE(dat.Load(dir / "gb.dat", error)) << error;
  EXPECT_EQ(dat.Size(), 6u);

  struct Case {
    const char* what;
    Digests digests;
    const char* match;  // nullptr: none
  };
  const Case cases[] = {
      {"CRC32, size and SHA-1", DigestsOf(kTetris), "Tetris (World) (Rev 1)"},
      {"CRC32 and size, lower-case in the list", DigestsOf(kKirby), "Kirby's Dream Land (USA, Europe)"},
      {"SHA-1 and size only", DigestsOf(kMario), "Super Mario Land (World)"},
      // As a CRC32 collision would look: the size and CRC32 agree, the SHA-1 does not.
      {"a CRC32 whose SHA-1 differs", DigestsOf(kZelda), nullptr},
      {"a CRC32 of another size", DigestsOf(kWario), nullptr},
      {"one byte more", DigestsOf(Bytes(kTetris.begin(), kTetris.end() - 1)), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DatEntry* entry = dat.Find(c.digests);
    if (c.match == nullptr) {
      EXPECT_EQ(entry, nullptr) << entry->name;
      std::string crc = c.digests.crc32;
      for (char& ch : crc) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      EXPECT_EQ(DatVerdict(dat, c.digests), "not in the DAT (CRC32 " + crc + ")");
    } else {
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->name, c.match);
      EXPECT_EQ(DatVerdict(dat, c.digests), std::string("matches: ") + c.match);
    }
  }

  // A file on disk is read through for its checksums; one that cannot be read says so.
  WriteFile(dir / "tetris.gb", kTetris);
  EXPECT_EQ(DatVerdict(dat, dir / "tetris.gb"), "matches: Tetris (World) (Rev 1)");
  EXPECT_EQ(DatVerdict(dat, dir / "missing.gb"),
            "cannot be checked against the DAT (" + (dir / "missing.gb") + ": No such file or directory)");
}

TEST(DatIndex, NamesFromTheListCannotDriveATerminal) {
  TempDir dir;
  // &#27; is ESC, &#x9B; the one-character CSI, &amp; an ordinary ampersand.
  WriteText(dir / "gb.dat", Datafile(Rom("Evil&#27;[2J&#x9B;31m &amp; Co", kTetris)));
  DatIndex dat;
  std::string error;
  ASSERT_TRUE(dat.Load(dir / "gb.dat", error)) << error;
  EXPECT_EQ(DatVerdict(dat, DigestsOf(kTetris)), "matches: Evil?[2J?31m & Co");
}

TEST(DatIndex, ADatThatCannotBeUsedSaysWhyAndWhere) {
  TempDir dir;
  const std::string good = Rom("Tetris", kTetris);
  struct Case {
    const char* name;
    std::string text;   // written as the file; "" with `folder` or `missing`
    std::string error;  // the message, after `The DAT file "PATH" `
  };
  const Case cases[] = {
      {"mismatch.dat",
       "<datafile>\n<game name=\"a\">\n<rom name=\"a\" crc=\"12345678\"/>\n</gam>\n</datafile>\n",
       "is broken at line 4: Start-end tags mismatch"},
      // Cut inside its last game: the file ends on line 10, with <game> and <datafile> open.
      {"truncated.dat", Datafile(good).substr(0, Datafile(good).size() - 20),
       "is broken at line 10: Start-end tags mismatch"},
      {"empty.dat", "", "is broken at line 1: No document element found"},
      {"bad-crc.dat",
       Datafile(good + "  <game name=\"B\">\n    <rom name=\"b\" size=\"1\" crc=\"12G45678\"/>\n  </game>\n"),
       "is broken at line 12: the CRC32 \"12G45678\" of ROM \"B\" is not 8 hexadecimal digits"},
      {"bad-sha1.dat",
       Datafile(good + "  <game name=\"C\">\n    <rom name=\"c\" size=\"1\" sha1=\"abc\"/>\n  </game>\n"),
       "is broken at line 12: the SHA-1 \"abc\" of ROM \"C\" is not 40 hexadecimal digits"},
      {"bad-size.dat",
       Datafile(good +
                "  <game name=\"D\">\n    <rom name=\"d\" size=\"-5\" crc=\"00000001\"/>\n  </game>\n"),
       "is broken at line 12: the size \"-5\" of ROM \"D\" is not a number of bytes"},
      {"other.xml", "<?xml version=\"1.0\"?>\n\n<softwarelist name=\"gameboy\">\n</softwarelist>\n",
       "is not a Logiqx DAT: its first element, at line 3, is <softwarelist>, not <datafile>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / c.name;
    WriteText(path, c.text);
    DatIndex dat;
    std::string error;
    EXPECT_FALSE(dat.Load(path, error));
    EXPECT_EQ(error, "The DAT file \"" + path + "\" " + c.error);
  }

  DatIndex dat;
  std::string error;
  EXPECT_FALSE(dat.Load(dir / "missing.dat", error));
  EXPECT_EQ(error, "The DAT file \"" + (dir / "missing.dat") + "\" cannot be read: no such file");
  std::filesystem::create_directory(dir / "folder.dat");
  EXPECT_FALSE(dat.Load(dir / "folder.dat", error));
  EXPECT_THAT(error, HasSubstr("cannot be read: not a regular file"));

  // A failed load leaves nothing of an earlier list behind to match against.
  WriteText(dir / "good.dat", Datafile(good));
  ASSERT_TRUE(dat.Load(dir / "good.dat", error)) << error;
  ASSERT_NE(dat.Find(DigestsOf(kTetris)), nullptr);
  EXPECT_FALSE(dat.Load(dir / "bad-crc.dat", error));
  EXPECT_EQ(dat.Find(DigestsOf(kTetris)), nullptr);
}

}  // namespace
}  // namespace cartivo
