/*
 * Tests applying an IPS patch that lies beside a ROM. The helpers build patches byte by byte; each
 * test writes ROM and patch into its own folder, calls ApplyIpsPatch and looks at three things:
 * the result, the path and the temporary files. On success the path passed in is replaced by that
 * of a patched copy; otherwise it stays and no temporary file may remain. The ROM itself must not
 * change. Tests that get a copy delete it, because the next test starts by requiring an empty
 * temporary folder.
 */
#include "burn/ips.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "burn/burn_test_util.h"
#include "common/rom_builder.h"
#include "support/file_util.h"

namespace cartivo::testing {
namespace {

using Bytes = std::vector<uint8_t>;

// The length stops before the terminating zero, which would otherwise end up as a byte of the
// patch.
Bytes Text(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

// Offset in three bytes and length in two, high byte first, then the data: offset 0x150 with 12 34
// gives 00 01 50 00 02 12 34. The data must hold 1 to 0xFFFF bytes, as length zero marks a run.
Bytes Record(uint32_t offset, const Bytes& data) {
  // Sized up front: GCC 12 at -O3 misreads an insert into a five-byte vector as out of bounds.
  Bytes r(5 + data.size());
  r[0] = uint8_t(offset >> 16);
  r[1] = uint8_t(offset >> 8);
  r[2] = uint8_t(offset);
  r[3] = uint8_t(data.size() >> 8);
  r[4] = uint8_t(data.size());
  std::copy(data.begin(), data.end(), r.begin() + 5);
  return r;
}

// The two zero bytes where a length would stand mark a run; count and value follow. Offset 0x200,
// 16 times 0xFF, gives 00 02 00 00 00 00 10 FF.
Bytes RunRecord(uint32_t offset, uint16_t count, uint8_t value) {
  return {uint8_t(offset >> 16),
          uint8_t(offset >> 8),
          uint8_t(offset),
          0,
          0,
          uint8_t(count >> 8),
          uint8_t(count),
          value};
}

// "PATCH", the pieces, then "EOF".
Bytes Patch(const std::vector<Bytes>& pieces, bool withEnd = true) {
  Bytes p = Text("PATCH");
  for (const auto& piece : pieces) p.insert(p.end(), piece.begin(), piece.end());
  // Without the end mark a test can cut a patch off at any byte.
  if (withEnd) {
    const Bytes end = Text("EOF");
    p.insert(p.end(), end.begin(), end.end());
  }
  return p;
}

// Bytes expected in the copy from `offset` on; whatever no change covers must equal the ROM, or
// zero past its end.
struct Change {
  uint32_t offset;
  Bytes bytes;
};

class IpsTest : public ::testing::Test {
 protected:
  // A file left by an earlier test would make the checks for leftovers blame the wrong one.
  void SetUp() override { ASSERT_TRUE(TempFilesLeft().empty()); }
  void MakeRomFile(uint32_t size) {
    rom = MakeRom("PUZZLE", size);
    WriteFile(romPath, rom);
  }

  // Stands before the two paths, which are initialised from it in order of declaration.
  TempDir dir;
  // The second dot shows that only the last extension is exchanged for the patch's.
  const std::string romPath = dir / "puzzle.beta.gb";
  const std::string patchPath = dir / "puzzle.beta.ips";
  Bytes rom;
};

struct GoodCase {
  const char* name;
  uint32_t romSize;
  Bytes patch;
  uint32_t copySize;
  std::vector<Change> changes;
};

TEST_F(IpsTest, AppliesRecordsToACopyAndLeavesTheRomAlone) {
  // A record at 0x100000 in a ROM of 0x80000 bytes makes the copy 0x100002 long, with zeros in the
  // gap. In the order case 1 2 3 goes to 0x10, then a run of one 9 to 0x11, so 1 9 3 remains; the
  // other order would leave 1 2 3.
  const GoodCase cases[] = {
      {"plain record", 0x8000, Patch({Record(0x150, {0x12, 0x34})}), 0x8000, {{0x150, {0x12, 0x34}}}},
      {"run-length record", 0x8000, Patch({RunRecord(0x200, 16, 0xFF)}), 0x8000, {{0x200, Bytes(16, 0xFF)}}},
      {"record beyond the end lengthens with zeros",
       0x80000,
       Patch({Record(0x100000, {0xAB, 0xCD})}),
       0x100002,
       {{0x100000, {0xAB, 0xCD}}}},
      {"run beyond the end lengthens with zeros",
       0x8000,
       Patch({RunRecord(0x9000, 4, 0x77)}),
       0x9004,
       {{0x9000, Bytes(4, 0x77)}}},
      {"records apply in order",
       0x8000,
       Patch({Record(0x10, {1, 2, 3}), RunRecord(0x11, 1, 9)}),
       0x8000,
       {{0x10, {1, 9, 3}}}},
      {"no records still gives a copy", 0x8000, Patch({}), 0x8000, {}},
      {"bytes after EOF are ignored",
       0x8000,
       [] {
         Bytes p = Patch({Record(0x20, {5})});
         // A whole, valid record after the end mark: if it were applied, the byte at 0x30 would
         // differ from the ROM.
         const Bytes tail = Record(0x30, {6});
         p.insert(p.end(), tail.begin(), tail.end());
         return p;
       }(),
       0x8000,
       {{0x20, {5}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRomFile(c.romSize);
    WriteFile(patchPath, c.patch);
    Bytes expected = rom;
    // Zeros fill the part past the ROM's end before the changes go in.
    expected.resize(c.copySize, 0);
    for (const auto& change : c.changes) {
      std::copy(change.bytes.begin(), change.bytes.end(), expected.begin() + change.offset);
    }

    std::string path = romPath;
    ASSERT_EQ(ApplyIpsPatch(path), IpsResult::Patched);
    EXPECT_NE(path, romPath);
    // Exactly one temporary file, the copy itself, so no working file is left beside it.
    EXPECT_EQ(TempFilesLeft(), std::vector<std::string>{path});
    EXPECT_TRUE(ReadFile(path) == expected) << "the copy differs from the ROM with the changes";
    EXPECT_EQ(ReadFile(romPath), rom);
    // Needed before the next round, which again expects its copy to be the only file.
    EXPECT_TRUE(DeleteFileRetry(path, 10));
  }
}

struct BrokenCase {
  const char* name;
  Bytes patch;
};

TEST_F(IpsTest, BrokenPatchIsAnErrorAndLeavesNothingBehind) {
  // The record that runs past the end declares 0x0010 = 16 bytes, but only four and the three of
  // "EOF" follow. The cut run has one byte of its count and no value. A patch without "EOF" fails
  // even though its records are whole.
  const BrokenCase cases[] = {
      {"wrong header",
       [] {
         Bytes p = Patch({Record(0x150, {0x12})});
         // Turns "PATCH" into "PATCX"; the record behind it is sound, so only the header can cause
         // the error.
         p[4] = 'X';
         return p;
       }()},
      {"shorter than the header", Text("PAT")},
      {"empty file", {}},
      {"record fields cut short", Patch({{0x00, 0x01, 0x50, 0x00}}, false)},
      {"record data runs past the end", Patch({{0x00, 0x01, 0x50, 0x00, 0x10, 1, 2, 3, 4}})},
      {"run fields cut short", Patch({{0x00, 0x02, 0x00, 0x00, 0x00, 0x00}}, false)},
      {"whole records but no EOF", Patch({Record(0x150, {1, 2})}, false)},
      {"EOF cut short",
       [] {
         Bytes p = Patch({Record(0x150, {1, 2})}, false);
         p.push_back('E');
         p.push_back('O');
         return p;
       }()},
  };
  MakeRomFile(0x8000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(patchPath, c.patch);
    std::string path = romPath;
    EXPECT_EQ(ApplyIpsPatch(path), IpsResult::PatchError);
    // The caller's path must still name the ROM after a failure, not a copy that is gone.
    EXPECT_EQ(path, romPath);
    EXPECT_TRUE(TempFilesLeft().empty());
    EXPECT_EQ(ReadFile(romPath), rom);
  }
}

TEST_F(IpsTest, PatchThatCannotBeAppliedForWantOfFiles) {
  MakeRomFile(0x8000);
  std::filesystem::create_directory(patchPath);  // something named like the patch, not a file
  std::string path = romPath;
  EXPECT_EQ(ApplyIpsPatch(path), IpsResult::PatchError);
  // The folder has to go first, as the patch file written next takes the same name.
  std::filesystem::remove(patchPath);

  WriteFile(patchPath, Patch({Record(0x150, {1})}));
  std::filesystem::remove(romPath);  // the ROM went away: there is nothing to copy
  EXPECT_EQ(ApplyIpsPatch(path), IpsResult::PatchError);
  EXPECT_EQ(path, romPath);
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(IpsTest, NoPatchFileMeansTheRomIsUsedAsItIs) {
  MakeRomFile(0x8000);
  // This is the name that cutting at the first dot would give; it must not be taken for the ROM's
  // patch.
  WriteFile(dir / "puzzle.ips", Patch({Record(0x150, {1})}));  // another bare name
  std::string path = romPath;
  EXPECT_EQ(ApplyIpsPatch(path), IpsResult::NoPatch);
  EXPECT_EQ(path, romPath);
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(IpsTest, PatchPathIsTheRomsFolderAndBareName) {
  EXPECT_EQ(IpsPathFor("/roms/puzzle.gb"), "/roms/puzzle.ips");
  EXPECT_EQ(IpsPathFor("/roms/puzzle.beta.gbc"), "/roms/puzzle.beta.ips");
  EXPECT_EQ(IpsPathFor("/roms/noext"), "/roms/noext.ips");
  EXPECT_EQ(IpsPathFor("puzzle.gb"), "puzzle.ips");
}

TEST_F(IpsTest, PathWithoutFolderLooksInTheCurrentFolder) {
  MakeRomFile(0x8000);
  WriteFile(patchPath, Patch({Record(0x150, {0x12})}));
  const auto previous = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  std::string path = "puzzle.beta.gb";
  const IpsResult result = ApplyIpsPatch(path);
  // The current folder belongs to the whole process, so it is put back before the assertion, which
  // leaves the test when it fails.
  std::filesystem::current_path(previous);
  ASSERT_EQ(result, IpsResult::Patched);
  EXPECT_EQ(ReadFile(path)[0x150], 0x12);
  DeleteFileRetry(path, 10);
}

TEST_F(IpsTest, ReadOnlyRomGivesAWritableCopy) {
  MakeRomFile(0x8000);
  // A copy that took over the ROM's rights would be read-only too, and could not be opened for
  // patching by an ordinary user.
  ASSERT_EQ(::chmod(romPath.c_str(), 0444), 0);
  WriteFile(patchPath, Patch({Record(0x150, {0x12, 0x34})}));
  std::string path = romPath;
  ASSERT_EQ(ApplyIpsPatch(path), IpsResult::Patched);
  struct stat copy {};
  ASSERT_EQ(::stat(path.c_str(), &copy), 0);
  EXPECT_NE(copy.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(ReadFile(path)[0x151], 0x34);
  struct stat original {};
  ASSERT_EQ(::stat(romPath.c_str(), &original), 0);
  EXPECT_EQ(original.st_mode & 0777, 0444u);
  EXPECT_EQ(ReadFile(romPath), rom);
  DeleteFileRetry(path, 10);
}

TEST_F(IpsTest, FullDiskIsAnErrorAndTheCopyIsDeleted) {
  MakeRomFile(0x8000);
  // The 32K copy stays below the 64K limit set further down, and the record at 0x40000 goes beyond
  // it, so the failure comes while patching, when a copy already exists.
  WriteFile(patchPath, Patch({Record(0x40000, {1, 2, 3})}));
  std::string path = romPath;
  IpsResult result;
  {
    // The block ends the limit before the checks run, so they work with normal file rules again.
    DiskFullAfter full(0x10000);
    result = ApplyIpsPatch(path);
  }
  EXPECT_EQ(result, IpsResult::PatchError);
  EXPECT_EQ(path, romPath);
  EXPECT_TRUE(TempFilesLeft().empty());
  EXPECT_EQ(ReadFile(romPath), rom);
}

TEST_F(IpsTest, ThePatchIsFoundWhateverTheCaseOfItsExtension) {
  for (const char* name : {"puzzle.beta.IPS", "puzzle.beta.Ips", "puzzle.beta.iPs"}) {
    SCOPED_TRACE(name);
    MakeRomFile(0x8000);
    WriteFile(dir / name, Patch({Record(0x150, {0x12})}));
    std::string path = romPath;
    ASSERT_EQ(ApplyIpsPatch(path), IpsResult::Patched);
    EXPECT_EQ(ReadFile(path)[0x150], 0x12);
    DeleteFileRetry(path, 10);
    // Otherwise the next spelling would lie beside this one, and two candidates are an error.
    std::filesystem::remove(dir / name);
  }
}

TEST_F(IpsTest, TwoCandidatePatchesAreAPatchErrorNamingBoth) {
  MakeRomFile(0x8000);
  WriteFile(patchPath, Patch({Record(0x150, {0x12})}));
  // Needs a file system that tells upper from lower case; elsewhere this would overwrite the first
  // patch and leave one candidate.
  WriteFile(dir / "puzzle.beta.IPS", Patch({Record(0x150, {0x34})}));
  std::string path = romPath;
  std::string why;
  EXPECT_EQ(ApplyIpsPatch(path, &why), IpsResult::PatchError);
  EXPECT_EQ(path, romPath);
  EXPECT_NE(why.find("puzzle.beta.IPS"), std::string::npos) << why;
  EXPECT_NE(why.find("puzzle.beta.ips"), std::string::npos) << why;
  EXPECT_TRUE(TempFilesLeft().empty());
}

TEST_F(IpsTest, ThePatchErrorSaysWhatIsWrong) {
  struct Case {
    Bytes patch;
    const char* says;
  } const cases[] = {
      {Text("PATXH"), "does not begin with \"PATCH\""},
      {Patch({{0x00, 0x01, 0x50, 0x00, 0x09, 1, 2}}, false), "runs past the end of the patch"},
      {Patch({{0x00, 0x01}}, false), "is cut short"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    MakeRomFile(0x8000);
    WriteFile(patchPath, c.patch);
    std::string path = romPath;
    std::string why;
    EXPECT_EQ(ApplyIpsPatch(path, &why), IpsResult::PatchError);
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    // The message must also name the patch file, so the user knows which one to look at.
    EXPECT_NE(why.find(patchPath), std::string::npos) << why;
  }
}

}  // namespace
}  // namespace cartivo::testing
