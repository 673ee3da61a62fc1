// What a read does to the file it replaces: nothing until the read is complete.
// A read that is stopped, loses the adapter, gets a short reply or fills the
// disk leaves the old file byte for byte and nothing else in its folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "burn/burn_test_util.h"
#include "common/sim_fixture.h"
#include "ops/read_engine.h"
#include "support/atomic_output.h"

namespace cartivo::testing {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Game() { return MakeRom("GAME", 0x20000, 3); }
// Shorter than the smallest read in these tests (0x8000 bytes), so a file that was truncated or
// partly overwritten cannot compare equal to it.
Bytes OldFile() { return Bytes(0x5000, 0xA5); }

// The iterator skips only "." and "..", so a hidden partial file left behind shows up in the set.
std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Output goes to a subfolder of the card's own, so its listing shows just what a test or a read
// put there.
class ReadOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(card.Connect());
    card.session.PageBase = 0;
    fs::create_directory(folder);
  }
  // The game sits at address 0, so a read of 0x20000 bytes from 0 must equal Game().
  SimCard card{0x400000, {{0, Game()}}};
  // Must stay below card: members are initialized in order of declaration, and this one uses
  // card.dir.
  std::string folder = card.dir / "out";
};

enum class Break { Stop, Unplug, ShortReply, DiskFull };

TEST_F(ReadOutputTest, AReadThatDoesNotFinishLeavesTheOldFileAndNothingElse) {
  struct Case {
    const char* name;
    Break ending;
    // Just the start of the status; its end depends on whether an old file was there and is
    // checked apart.
    const char* says;
  } const cases[] = {
      {"stopped at the fourth block", Break::Stop, "Read stopped: "},
      {"adapter gone at the sixth frame", Break::Unplug, "Read failed: "},
      {"short reply", Break::ShortReply, "Read failed: "},
      {"disk full", Break::DiskFull, "File write error! ("},
  };
  for (const auto& c : cases) {
    for (const bool old : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (old ? ", old file there" : ", no old file"));
      const std::string path = folder + "/GAME.gb";
      // The round before may have left its old file here; removing a missing file is no error.
      fs::remove(path);
      if (old) WriteFile(path, OldFile());
      ASSERT_TRUE(card.Connect());
      card.stop.Reset();
      card.session.PageBase = 0;
      long pumps = 0;
      // Pumps are counted in the Stop rounds only, and the cancel comes once, at the fourth. The
      // lambda holds references to this round's locals, so it is taken off the host before they go
      // out of scope.
      card.host.onEvents = [&] {
        if (c.ending == Break::Stop && ++pumps == 4) card.stop.Cancel();
      };
      // Counted from the present frame count, since earlier frames are in it too: five more pass
      // and the sixth finds no adapter.
      if (c.ending == Break::Unplug) card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + 5;
      if (c.ending == Break::ShortReply) card.sim->Faults().shortReplyAtFrame = card.sim->FrameCount() + 3;
      Outcome read;
      {
        // Held in its own scope so that it is gone before the folder is checked. 0x6000 is far
        // below the 0x20000 asked for, so the disk fills partway through the read.
        std::unique_ptr<DiskFullAfter> full;
        if (c.ending == Break::DiskFull) full = std::make_unique<DiskFullAfter>(0x6000);
        read = ReadToFile(card.session, 0, 0x20000, Command::ReadFlash, path);
      }
      card.host.onEvents = nullptr;
      // A stop is the user's; anything else failed. Either way no file was made.
      EXPECT_EQ(read.ending, c.ending == Break::Stop ? Ending::Stopped : Ending::Failed);
      EXPECT_TRUE(read.files.empty());
      if (old) {
        EXPECT_TRUE(ReadFile(path) == OldFile()) << "the old file was changed";
        EXPECT_EQ(FolderNames(folder), std::set<std::string>{"GAME.gb"});
      } else {
        // The streamed name is evaluated only when the check fails, so begin() is never
        // dereferenced on an empty set.
        EXPECT_TRUE(FolderNames(folder).empty()) << *FolderNames(folder).begin();
      }
      const std::string& status = card.host.status[kPanelOperation];
      EXPECT_TRUE(status.starts_with(c.says)) << status;
      EXPECT_TRUE(status.ends_with(old ? "the old file \"" + path + "\" was kept."
                                       : "no file was written (\"" + path + "\")."))
          << status;
    }
  }
}

TEST_F(ReadOutputTest, AFinishedReadReplacesTheFileKeepingItsModeAndItsLink) {
  const std::string real = folder + "/real.gb";
  const std::string link = folder + "/link.gb";
  WriteFile(real, OldFile());
  // 0640 is neither the hidden file's 0600 nor the usual 0644, so finding it afterwards proves the
  // mode was carried over.
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  fs::create_symlink(real, link);
  ASSERT_TRUE(ReadToFile(card.session, 0, 0x20000, Command::ReadFlash, link));
  // Looks at the link itself: a rename onto the link's path would have left a regular file there.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(ReadFile(real) == Game());
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(FolderNames(folder), (std::set<std::string>{"link.gb", "real.gb"}));

  // A new file gets the mode any new file gets, not the hidden file's 0600.
  const mode_t mask = ::umask(022);
  // With this mask a new file's usual 0666 becomes 0644, whatever mask the test was started with.
  ASSERT_TRUE(ReadToFile(card.session, 0, 0x8000, Command::ReadFlash, folder + "/new.gb"));
  ::umask(mask);
  ASSERT_EQ(::stat((folder + "/new.gb").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(ReadOutputTest, AFolderThatTakesNoNewFileKeepsTheOldOne) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  const std::string path = folder + "/GAME.gb";
  WriteFile(path, OldFile());
  // The old file itself stays writable, so a read that wrote straight into it would succeed and be
  // caught here.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  EXPECT_FALSE(ReadToFile(card.session, 0, 0x8000, Command::ReadFlash, path));
  ::chmod(folder.c_str(), 0755);
  EXPECT_EQ(card.host.status[kPanelOperation],
            "File create error! (" + path + ": Permission denied); the old file \"" + path + "\" was kept.");
  EXPECT_TRUE(ReadFile(path) == OldFile());
}

TEST_F(ReadOutputTest, TheHiddenFileStaysWithinTheNameLimit) {
  // The name is 253 bytes long; a leading dot leaves one byte of the 255 allowed, so the pattern
  // has to cut the name to add more.
  const std::string path = folder + "/" + std::string(250, 'g') + ".gb";
  EXPECT_EQ(fs::path(PartialNamePattern(path)).filename().string().size(), 255u);
  EXPECT_EQ(fs::path(PartialNamePattern(path)).filename().string().front(), '.');
  ASSERT_TRUE(ReadToFile(card.session, 0, 0x8000, Command::ReadFlash, path));
  EXPECT_EQ(ReadFile(path).size(), 0x8000u);
}

TEST_F(ReadOutputTest, TheAdaptersOwnFilesAreNeverReadOver) {
  const Bytes image = ReadFile(card.imagePath);
  const Bytes save = ReadFile(card.imagePath + ".sav");
  // Empties the record, so the check after the loop shows that the refused reads sent no read
  // frame at all.
  card.sim->ClearFrames();
  // Through another name for the same file, too.
  fs::create_hard_link(card.imagePath, card.dir / "other-name.bin");
  for (const std::string& path : {card.imagePath, card.imagePath + ".sav", card.dir / "other-name.bin"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(ReadToFile(card.session, 0, 0x10000, Command::ReadFlash, path));
    EXPECT_EQ(card.host.status[kPanelOperation],
              "File create error! (" + path + ": the adapter works on this file; choose another name)");
  }
  EXPECT_TRUE(card.FramesOf(Command::ReadFlash).empty());
  EXPECT_TRUE(ReadFile(card.imagePath) == image);
  EXPECT_TRUE(ReadFile(card.imagePath + ".sav") == save);
  // An ordinary name still works after the refusals, on the same connection.
  ASSERT_TRUE(ReadToFile(card.session, 0, 0x20000, Command::ReadFlash, folder + "/copy.gb"));
  EXPECT_TRUE(ReadFile(folder + "/copy.gb") == Game());
}

TEST_F(ReadOutputTest, APipeGetsTheDataAsItComes) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string path = "/proc/self/fd/" + std::to_string(fds[1]);
  EXPECT_TRUE(IsStreamOutput(path));
  EXPECT_FALSE(IsStreamOutput(card.imagePath));
  EXPECT_FALSE(IsStreamOutput(folder));
  // 0x8000 bytes fit in a Linux pipe's default 64 KiB buffer, so the read can finish before anyone
  // empties the pipe; a longer one would block here.
  ASSERT_TRUE(ReadToFile(card.session, 0, 0x8000, Command::ReadFlash, path));
  Bytes got(0x8000);
  ASSERT_EQ(::read(fds[0], got.data(), got.size()), 0x8000);
  const Bytes game = Game();
  EXPECT_TRUE(std::equal(got.begin(), got.end(), game.begin()));

  // Cut off: what went out cannot be taken back, and the message says so.
  card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + 3;
  EXPECT_FALSE(ReadToFile(card.session, 0, 0x8000, Command::ReadFlash, path));
  EXPECT_EQ(card.host.status[kPanelOperation],
            "Read failed: the data sent to \"" + path + "\" is incomplete.");
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace cartivo::testing
