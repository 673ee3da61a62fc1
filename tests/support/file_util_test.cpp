/*
 * Holds the file helpers to real files in a temporary folder: sizes by name and by open handle,
 * reading into a buffer, comparing, deleting with retries, and closing a stream whose bytes cannot
 * be flushed. Pattern supplies the contents, so a wrong length or offset shows as wrong bytes and
 * not just a wrong count. The read and compare tests run as tables, with missing files and folders
 * as rows beside the ordinary ones. Failures are told by return values such as -1, false or an
 * empty buffer.
 */
#include "support/file_util.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/rom_builder.h"

namespace cartivo {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The step of 31 is odd, so 256 bytes pass before a value returns, and i >> 9 moves each 512-byte
// block on by one. With seed 0, byte 0 is 0 but byte 512 is 1, so data from the wrong block does
// not compare equal.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 0) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed + (i >> 9));
  return bytes;
}

TEST(FileSizeByName, MissingEmptySizedAndNeverAPattern) {
  TempDir dir;
  WriteFile(dir / "empty.gb", {});
  WriteFile(dir / "a.gb", Pattern(100));
  WriteFile(dir / "b.gb", Pattern(300));
  // As a pattern, "Game [a].gb" would match this file. The sizes all differ, so a wrong answer of
  // 200 would tell which file gave it.
  WriteFile(dir / "Game a.gb", Pattern(200));
  WriteFile(dir / "Cart [b].gb", Pattern(50));
  EXPECT_EQ(FileSizeByName(dir / "missing.gb"), -1);
  EXPECT_EQ(FileSizeByName(dir / "empty.gb"), 0);
  EXPECT_EQ(FileSizeByName(dir / "b.gb"), 300);
  // The path is the name, not a pattern: no other file answers for a missing one.
  EXPECT_EQ(FileSizeByName(dir / "Game [a].gb"), -1);
  EXPECT_EQ(FileSizeByName(dir / "?.gb"), -1);
  EXPECT_EQ(FileSizeByName(dir / "*.gb"), -1);
  EXPECT_EQ(FileSizeByName(dir / "Cart [b].gb"), 50);
}

TEST(FileSizeOfHandle, LeavesThePositionAlone) {
  TempDir dir;
  WriteFile(dir / "f", Pattern(1000));
  FileHandle file(dir / "f", "rb");
  ASSERT_TRUE(file);
  // 123 is neither the start nor the end, so a helper that seeks to measure and then merely
  // rewinds would be caught.
  ASSERT_EQ(std::fseek(file.get(), 123, SEEK_SET), 0);
  EXPECT_EQ(FileSizeOfHandle(file.get()), 1000);
  EXPECT_EQ(std::ftell(file.get()), 123);
}

TEST(ReadFileToBuffer, Table) {
  TempDir dir;
  const auto hundred = Pattern(100);
  WriteFile(dir / "hundred", hundred);
  WriteFile(dir / "empty", {});
  std::filesystem::create_directory(dir / "folder");
  struct Case {
    std::string name;
    int64_t sizeIn;
    int64_t sizeOut;
  } const cases[] = {
      {"hundred", -1, 100},   // the whole file
      {"hundred", 512, 100},  // more than there is: what was read
      {"hundred", 40, 40},    // the first 40 bytes
      {"hundred", 0, 0},     {"hundred", -7, 0}, {"empty", -1, 0},
      {"empty", 512, 0},     {"missing", -1, 0}, {"folder", -1, 0},
  };
  for (const auto& c : cases) {
    // The size goes in as the limit and comes back as the count read, so a copy keeps the table's
    // value for the messages.
    int64_t size = c.sizeIn;
    const auto bytes = ReadFileToBuffer(dir / c.name, size);
    EXPECT_EQ(size, c.sizeOut) << c.name << " " << c.sizeIn;
    // This must stop the test on a mismatch: std::equal below walks as many bytes of hundred as
    // the buffer holds, and a longer buffer would run past its end.
    ASSERT_EQ(static_cast<int64_t>(bytes.size()), c.sizeOut) << c.name << " " << c.sizeIn;
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), hundred.begin())) << c.name;
  }
}

TEST(CompareFiles, EqualDifferentAndUnreadable) {
  TempDir dir;
  // 200,000 bytes are three 64 KiB chunks (196,608) and 3,392 more, so the change in the last byte
  // falls in a short final chunk.
  const auto base = Pattern(200'000);
  auto at70000 = base;
  at70000[70'000] ^= 0x01;
  auto atLast = base;
  atLast[199'999] ^= 0x80;
  auto atFirst = base;
  atFirst[0] ^= 0xFF;
  WriteFile(dir / "base", base);
  WriteFile(dir / "same", base);
  WriteFile(dir / "at70000", at70000);
  WriteFile(dir / "atLast", atLast);
  WriteFile(dir / "atFirst", atFirst);
  WriteFile(dir / "shorter", std::vector<uint8_t>(base.begin(), base.end() - 1));
  WriteFile(dir / "empty1", {});
  WriteFile(dir / "empty2", {});
  std::filesystem::create_directory(dir / "folder1");
  std::filesystem::create_directory(dir / "folder2");
  struct Case {
    const char* a;
    const char* b;
    bool equal;
    int32_t diff;
  } const cases[] = {
      {"base", "same", true, -1},
      {"base", "at70000", false, 70'000},  // in the second 64 KiB chunk
      {"base", "atLast", false, 199'999},
      {"base", "atFirst", false, 0},
      {"base", "shorter", false, -1},  // sizes differ: no index
      {"empty1", "empty2", true, -1},
      {"base", "missing", false, -1},
      {"missing", "base", false, -1},
      {"folder1", "folder2", false, -1},  // nothing readable is never "equal"
  };
  for (const auto& c : cases) {
    // No row expects 12345, so a call that leaves diff unwritten fails, even where the files are
    // equal and -1 is due.
    int32_t diff = 12345;
    EXPECT_EQ(CompareFiles(dir / c.a, dir / c.b, diff), c.equal) << c.a << " vs " << c.b;
    EXPECT_EQ(diff, c.diff) << c.a << " vs " << c.b;
  }
}

TEST(FirstDifference, IndexOrMinusOne) {
  const uint8_t a[] = {1, 2, 3, 4};
  const uint8_t b[] = {1, 2, 9, 4};
  EXPECT_EQ(FirstDifference(a, b, 4), 2);
  // The first difference is at index 2, and a length of 2 ends just before it.
  EXPECT_EQ(FirstDifference(a, b, 2), -1);
  EXPECT_EQ(FirstDifference(a, a, 4), -1);
  EXPECT_EQ(FirstDifference(a, b, 0), -1);
}

TEST(DeleteFileRetry, RemovesOrReportsWhatStays) {
  TempDir dir;
  // What counts is that the name is gone afterwards, so a file that was never there is a success.
  EXPECT_TRUE(DeleteFileRetry(dir / "missing", 0));
  EXPECT_TRUE(DeleteFileRetry(dir / "missing", 1'000'000));  // returns at once, no waiting

  WriteFile(dir / "file", Pattern(10));
  EXPECT_TRUE(DeleteFileRetry(dir / "file", 3));
  EXPECT_FALSE(FileExists(dir / "file"));

  // A folder is not deleted as a file: the rounds run out and the answer is false.
  std::filesystem::create_directory(dir / "folder");
  EXPECT_FALSE(DeleteFileRetry(dir / "folder", 2));
  EXPECT_TRUE(FileExists(dir / "folder"));
}

TEST(FileHandle, FullDiskIsAFailedClose) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/full on Windows";
#endif
  // Opening this device works, but writes to it fail for want of space, so Close is where the loss
  // must show.
  FileHandle file("/dev/full", "wb");
  ASSERT_TRUE(file);
  const auto bytes = Pattern(100);
  // The bytes sit in the stream's buffer; the disk refuses them when it is flushed.
  (void)WriteAll(file.get(), bytes.data(), bytes.size());
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(WriteAll(nullptr, bytes.data(), bytes.size()));
}

}  // namespace
}  // namespace cartivo
