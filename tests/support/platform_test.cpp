// The platform layer's promises, held on every system the same way: this file
// runs on Linux and, cross-built, under wine on Windows.
#include "support/platform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/rom_builder.h"

namespace cartivo {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// The range stops before the string's terminator, so "first" gives five bytes and no trailing
// zero.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Gives bare names from this one folder, without descending. The iterator's order is unspecified,
// so callers rely only on the count or on a sole entry.
std::vector<fs::path> Entries(const fs::path& folder) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename());
  return found;
}

TEST(Platform, ExclusiveCreateRefusesWhatIsThereAndKeepsIt) {
  TempDir dir;
  const fs::path path = dir.path() / "taken.gb";
  {
    // The inner scope ends the first File before the second attempt, so the refusal comes from the
    // name being taken and not from a handle still open.
    platform::SysError error;
    platform::File file = platform::CreateExclusive(path, platform::NewFileRights::Default, &error);
    ASSERT_TRUE(file) << error.text;
    // False means the bytes were written: the result is true on failure, the other way round from
    // the File tests beside it.
    EXPECT_FALSE(platform::WriteAll(file, Bytes("first")));
  }
  platform::SysError error;
  EXPECT_FALSE(platform::CreateExclusive(path, platform::NewFileRights::Default, &error));
  EXPECT_EQ(error.code, EEXIST);
  // The system's own number differs between platforms, so it only has to be set; code is the one
  // to compare.
  EXPECT_NE(error.native, 0);
  EXPECT_FALSE(error.text.empty());
  EXPECT_EQ(ReadFile(path), Bytes("first"));

  // A folder of that name is refused as well.
  fs::create_directory(dir.path() / "folder");
  EXPECT_FALSE(platform::CreateExclusive(dir.path() / "folder", platform::NewFileRights::Default, &error));
  EXPECT_EQ(error.code, EEXIST);
}

// The codes callers compare against are errno values on every system.
TEST(Platform, FailuresCarryErrnoValues) {
  TempDir dir;
  platform::SysError error;
  EXPECT_FALSE(platform::OpenExisting(dir.path() / "missing.gb", platform::Access::Read, &error));
  EXPECT_EQ(error.code, ENOENT);
  // Here the folder is missing, not just the file. Windows has separate codes for the two, and
  // both must arrive as ENOENT.
  EXPECT_FALSE(platform::OpenExisting(dir.path() / "no" / "such.gb", platform::Access::Read, &error));
  EXPECT_EQ(error.code, ENOENT);
  // Creating a file does not make its missing parent folders.
  EXPECT_FALSE(
      platform::CreateExclusive(dir.path() / "no" / "such.gb", platform::NewFileRights::Default, &error));
  EXPECT_EQ(error.code, ENOENT);
}

TEST(Platform, ReplaceFilePutsTheNewFileInTheOldOnesPlace) {
  TempDir dir;
  const fs::path from = dir.path() / ".new.partial";
  const fs::path to = dir.path() / "game.gb";
  WriteFile(from, Bytes("new bytes"));
  WriteFile(to, Bytes("old"));
  // ReplaceFile returns the error itself, so false is success. The target had three bytes and must
  // now hold exactly the nine new ones.
  EXPECT_FALSE(platform::ReplaceFile(from, to));
  EXPECT_EQ(ReadFile(to), Bytes("new bytes"));
  EXPECT_FALSE(fs::exists(from));
  // Onto a name that is free, too.
  WriteFile(from, Bytes("again"));
  EXPECT_FALSE(platform::ReplaceFile(from, dir.path() / "fresh.gb"));
  EXPECT_EQ(ReadFile(dir.path() / "fresh.gb"), Bytes("again"));
  // A missing source is a failure that names itself, and the target stays.
  const platform::SysError error = platform::ReplaceFile(dir.path() / "gone", to);
  EXPECT_EQ(error.code, ENOENT);
  EXPECT_EQ(ReadFile(to), Bytes("new bytes"));
}

TEST(Platform, UniqueNamesAreNewAndUnguessable) {
  TempDir dir;
  const std::string pattern = platform::Utf8Of(dir.path() / ".x.partial-XXXXXX");
  std::set<std::string> names;
  for (int i = 0; i < 8; ++i) {
    // CreateUnique writes the chosen name back into its argument, so each round starts from a
    // fresh copy of the pattern.
    std::string name = pattern;
    platform::SysError error;
    platform::File file = platform::CreateUnique(name, &error);
    ASSERT_TRUE(file) << error.text;
    EXPECT_EQ(name.size(), pattern.size());
    // Only the six trailing X characters may change; the folder and the prefix before them stay as
    // given.
    EXPECT_EQ(name.substr(0, pattern.size() - 6), pattern.substr(0, pattern.size() - 6));
    EXPECT_NE(name.substr(pattern.size() - 6), "XXXXXX");
    EXPECT_TRUE(fs::is_regular_file(platform::PathFromUtf8(name)));
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 8u);
  // The folder call fills in its name the same way, so the check below looks for the rewritten
  // name.
  std::string folder = platform::Utf8Of(dir.path() / "work-XXXXXX");
  ASSERT_TRUE(platform::CreateUniqueFolder(folder));
  EXPECT_TRUE(fs::is_directory(platform::PathFromUtf8(folder)));
}

TEST(Platform, AnonymousTempFileVanishesWithItsHandle) {
  TempDir dir;
  {
    platform::SysError error;
    platform::File file = platform::AnonymousTempFile(dir.path(), &error);
    ASSERT_TRUE(file) << error.text;
    // The move hands the file over to the stream, so the fclose below is what ends it.
    std::FILE* stream = platform::ToStdio(std::move(file), "w+b");
    ASSERT_NE(stream, nullptr);
    // Binary: a line end stays one byte.
    ASSERT_EQ(std::fwrite("page\nimage", 1, 10, stream), 10u);
    // C requires a reposition between writing and reading on one stream; it also brings the read
    // back to the first byte.
    std::rewind(stream);
    // Ten bytes are read into eleven zeroed ones, so the text stays terminated for the string
    // comparison.
    char back[11] = {};
    EXPECT_EQ(std::fread(back, 1, 10, stream), 10u);
    EXPECT_STREQ(back, "page\nimage");
    std::fclose(stream);
  }
  EXPECT_THAT(Entries(dir.path()), ::testing::IsEmpty());
}

TEST(Platform, LockRefusesASecondHolderUntilTheFirstCloses) {
  TempDir dir;
  const fs::path image = dir.path() / "card.img";
  WriteFile(image, std::vector<uint8_t>(4096, 0xFF));
  // Two separate opens of one image stand in for two programs: the lock has to hold between
  // handles, even within one process.
  platform::File first = platform::OpenExisting(image, platform::Access::ReadWrite);
  platform::File second = platform::OpenExisting(image, platform::Access::ReadWrite);
  ASSERT_TRUE(first);
  ASSERT_TRUE(second);
  EXPECT_EQ(platform::LockExclusive(first), platform::LockResult::Locked);
  EXPECT_EQ(platform::LockExclusive(second), platform::LockResult::InUse);
  // The locked image can still be read by others (a check of what a test wrote).
  EXPECT_EQ(ReadFile(image).size(), 4096u);
  first.Close();
  // The handle that was refused earlier can be used to try again; it need not be reopened.
  EXPECT_EQ(platform::LockExclusive(second), platform::LockResult::Locked);
}

TEST(Platform, AMappingWritesThroughToTheFile) {
  TempDir dir;
  const fs::path image = dir.path() / "card.img";
  WriteFile(image, std::vector<uint8_t>(8192, 0xFF));
  {
    // The mapping is declared after the file and so goes first. Both are gone before the file is
    // read back, which makes the check one of what reached the file.
    platform::File file = platform::OpenExisting(image, platform::Access::ReadWrite);
    ASSERT_TRUE(file);
    EXPECT_EQ(platform::SizeOf(file), 8192);
    EXPECT_EQ(platform::KindOf(file), platform::FileKind::Regular);
    platform::SysError error;
    platform::Mapping mapping = platform::Mapping::OfFile(file, 8192, true, &error);
    ASSERT_TRUE(mapping) << error.text;
    std::memcpy(mapping.data() + 0x1000, "GAME", 4);
    // 8191 is the last byte of the 8192 mapped, so the mapping must reach right to the end. Byte
    // 0, never written, must still be 0xFF.
    mapping.data()[8191] = 0x42;
  }
  const std::vector<uint8_t> bytes = ReadFile(image);
  ASSERT_EQ(bytes.size(), 8192u);
  EXPECT_EQ(std::string(bytes.begin() + 0x1000, bytes.begin() + 0x1004), "GAME");
  EXPECT_EQ(bytes[8191], 0x42);
  EXPECT_EQ(bytes[0], 0xFF);

  platform::Mapping memory = platform::Mapping::Anonymous(65536);
  ASSERT_TRUE(memory);
  // Writing the last of the 65536 bytes shows that the full length can be used.
  memory.data()[65535] = 1;
  EXPECT_EQ(memory.size(), 65536u);
}

// Names with letters beyond ASCII go to the system and come back unchanged,
// whatever the system's code page.
TEST(Platform, Utf8NamesReachTheSystemUnchanged) {
  TempDir dir;
  const std::string name =
      "Pok\xC3\xA9mon \xE3\x83\x9D\xE3\x82\xB1\xE3\x83\xA2\xE3\x83\xB3.gb";  // Pokémon ポケモン.gb
  // The path is joined as UTF-8 text and turned into a system path only by PathFromUtf8, so no
  // code page takes part.
  const std::string path = platform::Utf8Of(dir.path()) + "/" + name;
  {
    platform::File file =
        platform::CreateExclusive(platform::PathFromUtf8(path), platform::NewFileRights::Default);
    ASSERT_TRUE(file);
    EXPECT_FALSE(platform::WriteAll(file, Bytes("rom")));
  }
  ASSERT_EQ(Entries(dir.path()).size(), 1u);
  // A garbled name could still make a file and pass the count above, so the name itself is
  // compared byte for byte.
  EXPECT_EQ(platform::Utf8Of(Entries(dir.path()).front()), name);
  EXPECT_EQ(platform::SizeAt(platform::PathFromUtf8(path)), 3);
  std::FILE* stream = platform::OpenStdio(path, "rb");
  ASSERT_NE(stream, nullptr);
  std::fclose(stream);
  // The signal-safe removal takes the same UTF-8 text.
  platform::RemoveFileNow(path.c_str());
  EXPECT_THAT(Entries(dir.path()), ::testing::IsEmpty());
}

TEST(Platform, RemoveFileRemovesFilesOnly) {
  TempDir dir;
  WriteFile(dir.path() / "a.gb", Bytes("a"));
  fs::create_directory(dir.path() / "sub");
  EXPECT_TRUE(platform::RemoveFile(dir.path() / "a.gb"));
  EXPECT_FALSE(fs::exists(dir.path() / "a.gb"));
  // A file already gone is false here, whereas DeleteFileRetry counts it as success.
  EXPECT_FALSE(platform::RemoveFile(dir.path() / "a.gb"));
  // The folder is empty, so a plain std::filesystem::remove would have taken it; this call must
  // not.
  EXPECT_FALSE(platform::RemoveFile(dir.path() / "sub"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "sub"));
}

TEST(Platform, SameFileTellsThisFileFromACopy) {
  TempDir dir;
  WriteFile(dir.path() / "one.img", Bytes("same"));
  // Equal contents and equal sizes leave only the file's identity to tell the two apart.
  WriteFile(dir.path() / "two.img", Bytes("same"));
  platform::File file = platform::OpenExisting(dir.path() / "one.img", platform::Access::Read);
  ASSERT_TRUE(file);
  EXPECT_TRUE(platform::SameFile(file, dir.path() / "one.img"));
  EXPECT_FALSE(platform::SameFile(file, dir.path() / "two.img"));
  EXPECT_FALSE(platform::SameFile(file, dir.path() / "none.img"));
}

TEST(Platform, LocalTimeAgreesWithItsOffset) {
  const std::time_t when = 1700000000;  // 2023-11-14 22:13:20 UTC
  const std::tm local = platform::LocalTime(when);
  const std::int64_t offset = platform::LocalOffsetSeconds(when);
  // Local times run up to 14 hours ahead of UTC, which bounds the offset either way.
  EXPECT_LE(std::abs(offset), 14 * 3600);
  // The local wall clock less the offset is the UTC moment.
  const std::int64_t localSeconds = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  const std::int64_t utcSeconds = 22 * 3600 + 13 * 60 + 20;
  // Only the time of day is compared, since the local date may differ. At UTC+9 the clock reads
  // 07:13:20, or 26000 s; less 32400 and 80000 that is -86400, a whole day, giving 0. Adding 86400
  // before the second remainder keeps a negative difference in range.
  EXPECT_EQ(((localSeconds - offset - utcSeconds) % 86400 + 86400) % 86400, 0);
}

TEST(Platform, PlacesAndNamesAreKnown) {
  // These answers depend on the machine, so the test asks only that they are usable: a folder that
  // can be written, a program file that exists, names that are not empty.
  EXPECT_TRUE(fs::is_directory(platform::TempFolder()));
  EXPECT_TRUE(platform::CanWriteIn(platform::TempFolder()));
  const fs::path program = platform::ProgramPath();
  EXPECT_TRUE(fs::is_regular_file(program)) << platform::Utf8Of(program);
  EXPECT_FALSE(platform::SystemName().empty());
  EXPECT_FALSE(platform::UserTag().empty());
}

}  // namespace
}  // namespace cartivo
