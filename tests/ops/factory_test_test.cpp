// The factory test pass over the simulated adapter: the frames of each step, the
// label texts and colours, the read-back file and Stop at each step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "common/sim_fixture.h"
#include "ops/factory_test.h"
#include "ops/flows.h"

namespace cartivo::testing {
namespace {

// The window's test button caption: a click on it runs the full pass; another writes only.
constexpr const char* kTestCaption = "Test";

namespace fs = std::filesystem;

// Each byte depends only on its index, so a shorter pattern is the start of a longer one. The i /
// 251 term shifts the sequence as it goes, so the data does not simply repeat. For i = 0x1234
// (4660) the sum is 32620 + 18 = 32638, and 32638 % 253 is 1.
std::vector<uint8_t> Pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) % 253);
  return bytes;
}

// Fixture for the passes: the work folder is handed over through the environment and lies under
// the card's own folder, and the frame record starts empty once the card is connected, so the
// counts in the tests cover only what the test itself causes.
class FactoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnv("CARTIVO_WORK_DIR", card.dir / "work");
    ASSERT_TRUE(card.Connect());
    card.sim->ClearFrames();
    // Only the path is set here; a test must write the file before it runs a pass.
    testFile = card.dir / "test.bin";
  }
  void TearDown() override { UnsetEnv("CARTIVO_WORK_DIR"); }

  // Appends to labels without clearing it, so a test that runs several passes and checks the label
  // list must clear it in between.
  Verdict Run(TestMode mode, const std::string& caption = kTestCaption) {
    TestPass pass;
    pass.mode = mode;
    pass.testFile = testFile;
    // The comparison is by content, since caption is a std::string; a caption other than
    // kTestCaption leaves out the read-back.
    pass.writeOnly = caption != kTestCaption;
    return RunTestPass(card.session, pass, [this](const Verdict& v) { labels.push_back(v); });
  }
  std::vector<std::string> LabelTexts() const {
    std::vector<std::string> texts;
    for (const auto& v : labels) texts.push_back(v.text);
    return texts;
  }
  // A Stop click as the window delivers it: the cancel token, set between two blocks.
  void StopWhen(std::function<bool()> condition) {
    // A Stop left from an earlier case would cancel the next pass at once, so the token is reset
    // before the new condition is installed.
    card.stop.Reset();
    // The callback stays installed until onEvents is replaced. It holds a copy of the condition,
    // but whatever the condition captured by reference must outlive it.
    card.host.onEvents = [this, condition] {
      if (!card.stop.Cancelled() && condition()) card.stop.Cancel();
    };
  }

  SimCard card;
  std::string testFile;
  // Every verdict reported to the callback, progress texts included, in the order received.
  std::vector<Verdict> labels;
};

TEST_F(FactoryTest, RomPassFormatsPageOneWritesAndReadsBackFromZero) {
  const auto bytes = Pattern(65536);
  WriteFile(testFile, bytes);
  const Verdict verdict = Run(TestMode::Rom);

  EXPECT_EQ(verdict, (Verdict{"OK", VerdictColour::Green}));
  EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"Writting...", "Reading...", "Checking...", "OK"}));
  const auto writes = card.FramesOf(Command::WriteFlash);
  // 128 format frames come first, then 65536 / 32 = 2048 data frames.
  ASSERT_EQ(writes.size(), 128u + 2048u);
  // One frame per 32K slot; the last, at 127 * 0x8000 + 0x130 = 0x3F8130, still lies within the
  // first 4 MiB.
  for (uint32_t k = 0; k < 128; ++k) EXPECT_EQ(writes[k].address, 0x130 + k * 0x8000);
  // From address 0 up, the header blocks of each 16K bank held back to the end
  // and sent from the last bank down.
  std::vector<uint32_t> order;
  // Three blocks are left out in each of the four banks, so 2036 of the 2048 addresses go out in
  // plain ascending order.
  for (uint32_t a = 0; a < 65536; a += 32) {
    if (a % 0x4000 != 0x100 && a % 0x4000 != 0x120 && a % 0x4000 != 0x140) order.push_back(a);
  }
  // bank is unsigned, so a test for bank >= 0 would never end the loop; it breaks after bank 0
  // instead, before the subtraction can wrap.
  for (uint32_t bank = 0xC000;; bank -= 0x4000) {
    // The block at 0x120, which covers 0x130, ends each bank. The held-back frames therefore start
    // 0xC100, 0xC140, 0xC120, and the very last frame of the pass is 0x120.
    order.insert(order.end(), {bank + 0x100, bank + 0x140, bank + 0x120});
    if (bank == 0) break;
  }
  for (uint32_t k = 0; k < 2048; ++k) {
    // An assertion rather than an expectation: one frame out of place would shift all that follow
    // and report each of them.
    ASSERT_EQ(writes[128 + k].address, order[k]);
    ASSERT_EQ(writes[128 + k].length, 32u);
  }
  const auto reads = card.FramesOf(Command::ReadFlash);
  ASSERT_EQ(reads.size(), 16u);
  for (uint32_t k = 0; k < 16; ++k) {
    EXPECT_EQ(reads[k].address, 4096 * k);
    EXPECT_EQ(reads[k].length, 4096u);
  }
  EXPECT_EQ(ReadFile(card.dir / "work/GBTestROM.gb"), bytes);
}

TEST_F(FactoryTest, OneWrongByteGivesItsOffsetInRed) {
  WriteFile(testFile, Pattern(65536));
  card.sim->Faults().wrongByteAddress = 0x1234;
  // The complement differs from the true byte whatever that is: the pattern holds 1 here, so the
  // card returns 0xFE and the comparison must stop at this offset.
  card.sim->Faults().wrongByteValue = static_cast<uint8_t>(~Pattern(65536)[0x1234]);
  EXPECT_EQ(Run(TestMode::Rom), (Verdict{"FAILED in 00001234", VerdictColour::Red}));
  EXPECT_EQ(labels.size(), 4u);  // Writting..., Reading..., Checking..., the verdict
}

TEST_F(FactoryTest, PageTwoSelectedPassAddressesTheChipFromZeroAndKeepsItsBase) {
  // The index counts from zero, so 1 selects the second page, whose base is 0x400000.
  SelectPage(card.session, 1);
  card.sim->ClearFrames();
  WriteFile(testFile, Pattern(0x2000));
  EXPECT_EQ(Run(TestMode::Rom).text, "OK");
  const auto writes = card.FramesOf(Command::WriteFlash);
  // 128 format frames, then 0x2000 / 32 = 256 data frames.
  ASSERT_EQ(writes.size(), 128u + 256u);
  EXPECT_EQ(writes.front().address, 0x130u);  // page 1's headers
  EXPECT_EQ(writes[127].address, 0x130u + 127 * 0x8000);
  EXPECT_EQ(writes[128].address, 0u);
  EXPECT_EQ(card.FramesOf(Command::ReadFlash).front().address, 0u);
  // The pass worked from chip address 0, so the session must have its selected page back
  // afterwards, or later operations would address the wrong one.
  EXPECT_EQ(card.session.PageBase, 0x400000);
  EXPECT_EQ(card.session.PageIndex, 1);
}

TEST_F(FactoryTest, WriteOnlyButtonEndsGreenWithoutReadingBack) {
  WriteFile(testFile, Pattern(4096));
  EXPECT_EQ(Run(TestMode::Rom, "&Write"), (Verdict{"OK", VerdictColour::Green}));
  EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"Writting...", "OK"}));
  // The format is still sent in a write-only pass: 128 frames, then 4096 / 32 = 128 of data.
  EXPECT_EQ(card.FramesOf(Command::WriteFlash).size(), 128u + 128u);
  EXPECT_TRUE(card.FramesOf(Command::ReadFlash).empty());
  EXPECT_FALSE(fs::exists(card.dir / "work/GBTestROM.gb"));
}

// The same Stop reads differently by step: a broken write is labelled as a failure at offset 0
// however far it got, while a broken read-back has a text and colour of its own.
TEST_F(FactoryTest, StopAtEachStepGivesItsVerdict) {
  struct Case {
    const char* name;
    const char* caption;
    Command stopAfter;  // Stop once a frame of this command went out
    Verdict verdict;
  } const cases[] = {
      {"during the write", kTestCaption, Command::WriteFlash, {"FAILED in 00000000", VerdictColour::Red}},
      {"during the read-back", kTestCaption, Command::ReadFlash, {"CANCLED", VerdictColour::Black}},
      {"during a write-only pass", "&Write", Command::WriteFlash, {"FAILED in 00000000", VerdictColour::Red}},
  };
  WriteFile(testFile, Pattern(65536));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    card.sim->ClearFrames();
    labels.clear();
    const Command command = c.stopAfter;
    // Past the format's 128 frames when stopping a write.
    const size_t after = command == Command::WriteFlash ? 128 + 100 : 3;
    // Both locals are captured by reference, which holds only because the callback is removed
    // before this iteration ends.
    StopWhen([&] { return card.FramesOf(command).size() >= after; });
    EXPECT_EQ(Run(TestMode::Rom, c.caption), c.verdict);
    card.host.onEvents = nullptr;
    const size_t writes = card.FramesOf(Command::WriteFlash).size();
    const size_t reads = card.FramesOf(Command::ReadFlash).size();
    if (command == Command::WriteFlash) {
      // Only an upper bound: the write must break off before its last frame, while the exact frame
      // is left open.
      EXPECT_LT(writes, 128u + 2048u);
      EXPECT_EQ(reads, 0u);
    } else {
      EXPECT_EQ(writes, 128u + 2048u);
      EXPECT_EQ(reads, after);  // the read ends at its next poll
    }
  }
}

TEST_F(FactoryTest, SramPassWritesTheSaveRamSizeButReadsBackTheWholeFile) {
  // 200000 bytes is more than the save RAM's 0x20000 (131072), so the write is cut short while the
  // read-back is not. The pattern holds 0 at offset 0 and 142 at 0x20000, so the repeated start
  // shows up as a difference at exactly that offset.
  const auto bytes = Pattern(200000);
  WriteFile(testFile, bytes);
  const Verdict verdict = Run(TestMode::Sram);
  const auto writes = card.FramesOf(Command::WriteSave);
  ASSERT_EQ(writes.size(), 0x20000u / 32);
  EXPECT_EQ(writes.back().address, 0x20000u - 32);
  EXPECT_TRUE(card.FramesOf(Command::WriteFlash).empty());  // no format for save RAM
  const auto reads = card.FramesOf(Command::ReadSave);
  // 48 full blocks of 4096 cover 196608 bytes; a 49th, shorter one takes the remaining 3392.
  ASSERT_EQ(reads.size(), 49u);
  EXPECT_EQ(reads.back().address, 48u * 4096);
  EXPECT_EQ(reads.back().length, 200000u - 48 * 4096);
  // Past 0x20000 the save RAM returns its start again, not the rest of the file.
  EXPECT_EQ(verdict, (Verdict{"FAILED in 00020000", VerdictColour::Red}));
  EXPECT_EQ(fs::file_size(card.dir / "work/GBTestSRAM.sav"), 200000u);
}

TEST_F(FactoryTest, FailuresOfTheLinkAndOfFilesAreNeverOk) {
  // 8192 bytes make 256 write frames and two read blocks, so the frame allowance set below runs
  // out after the first block and the second one fails.
  WriteFile(testFile, Pattern(8192));
  // The card is unplugged during the read-back: a block cannot be read.
  card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + 128 + 256 + 1 + 1;
  EXPECT_EQ(Run(TestMode::Rom), (Verdict{"CANCLED", VerdictColour::Black}));
  // The whole status history is searched, because a later status may have replaced the error text
  // by the time the pass returns.
  bool errorShown = false;
  for (const auto& text : card.host.statusHistory[kPanelOperation])
    errorShown |= text.starts_with("Error Code: ");
  EXPECT_TRUE(errorShown);

  // The read-back file cannot be created: no comparison with whatever lies there.
  ASSERT_TRUE(card.Connect());
  labels.clear();
  // An earlier pass may have left a regular file here, and a directory cannot be created over it.
  fs::remove(card.dir / "work/GBTestROM.gb");
  // A directory with the read-back file's own name keeps that file from being created.
  fs::create_directories(card.dir / "work/GBTestROM.gb");
  EXPECT_EQ(Run(TestMode::Rom), (Verdict{"FAILED in FFFFFFFF", VerdictColour::Red}));
  EXPECT_EQ(LabelTexts().back(), "FAILED in FFFFFFFF");

  // A test file that cannot be opened fails the write.
  labels.clear();
  // The directory still blocks the read-back file, yet the verdict is that of the write, which
  // comes first.
  testFile = card.dir / "missing.bin";
  EXPECT_EQ(Run(TestMode::Rom), (Verdict{"FAILED in 00000000", VerdictColour::Red}));
}

TEST_F(FactoryTest, APassThatEndsWithoutTheCardsOwnVerdictSaysWhy) {
  // The label keeps the texts it always had; the fault tells whether the card was to blame.
  struct Case {
    const char* name;
    // Sets up the case's trouble; it is called after the loop has reset everything, so frame
    // counts taken in it start from a fresh connection.
    std::function<void()> arrange;
    Verdict verdict;
    TestFault fault;
    const char* cause;  // the start of what the engine said then
  };
  // Returns a function instead of setting the fault at once: FrameCount() must be read when the
  // case runs, since the cases before it send frames too.
  const auto unplugAfter = [this](int64_t frames) {
    return [this, frames] { card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + frames; };
  };
  const Case cases[] = {
      // 128 format frames, 256 write frames, the identification, then the read-back.
      {"adapter lost in the read-back",
       unplugAfter(128 + 256 + 1 + 1),
       {"CANCLED", VerdictColour::Black},
       TestFault::Adapter,
       "Error Code: 19"},
      {"adapter lost in the write",
       unplugAfter(128 + 100),
       {"FAILED in 00000000", VerdictColour::Red},
       TestFault::Adapter,
       "Error Code: 19"},
      {"read-back file cannot be made",
       [this] { fs::create_directories(card.dir / "work/GBTestROM.gb"); },
       {"FAILED in FFFFFFFF", VerdictColour::Red},
       TestFault::WorkFolder,
       "File create error!"},
      {"Ctrl-C in the write",
       [this] { card.host.stopAfterAsks = 5; },
       {"FAILED in 00000000", VerdictColour::Red},
       TestFault::Stopped,
       ""},
      {"Stop clicked in the read-back",
       [this] { StopWhen([this] { return card.FramesOf(Command::ReadFlash).size() >= 1; }); },
       {"CANCLED", VerdictColour::Black},
       TestFault::Stopped,
       ""},
      {"the card returns a wrong byte",
       [this] {
         card.sim->Faults().wrongByteAddress = 0x1234;
         card.sim->Faults().wrongByteValue = static_cast<uint8_t>(~Pattern(8192)[0x1234]);
       },
       {"FAILED in 00001234", VerdictColour::Red},
       TestFault::None,
       ""},
  };
  WriteFile(testFile, Pattern(8192));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case in which the read-back file cannot be made leaves a directory in its place, which
    // would fail the cases after it.
    fs::remove_all(card.dir / "work");
    // The stop settings, the callback and the token outlast a case, so each is put back before the
    // next one arranges its own.
    card.host.stopAfterAsks = -1;
    card.host.stopAsks = 0;
    card.host.onEvents = nullptr;
    card.stop.Reset();
    ASSERT_TRUE(card.Connect());
    card.sim->Faults() = {};
    card.sim->ClearFrames();
    c.arrange();
    // Mode and writeOnly keep their defaults; the cases count on a flash write followed by a
    // read-back.
    TestPass pass;
    pass.testFile = testFile;
    TestFaultInfo why;
    // Starting from a real fault lets the wrong-byte case show that None is stored and not just
    // left over.
    why.fault = TestFault::WorkFolder;  // overwritten by every pass
    EXPECT_EQ(RunTestPass(
                  card.session, pass, [](const Verdict&) {}, &why),
              c.verdict);
    EXPECT_EQ(why.fault, c.fault);
    // An empty cause means that the text is not checked for this case.
    if (*c.cause) {
      EXPECT_TRUE(why.cause.starts_with(c.cause)) << why.cause;
    }
  }
}

// Only TestPassProblem is called here, so the table checks the refusal by itself, and the empty
// frame record shows that asking sends nothing.
TEST_F(FactoryTest, APassIsRefusedBeforeAnythingIsSentWhenItCannotRun) {
  WriteFile(card.dir / "empty.bin", {});
  // One byte above the chip's 0x800000; the save file below is likewise one byte above 0x20000,
  // while fits.bin has exactly that size and must be accepted.
  WriteFile(card.dir / "chip+1.bin", std::vector<uint8_t>(0x800001, 0x11));
  WriteFile(card.dir / "save+1.bin", std::vector<uint8_t>(0x20001, 0x22));
  WriteFile(card.dir / "fits.bin", Pattern(0x20000));
  // A regular file used as the parent of a work folder, so that the folder cannot be created.
  WriteFile(card.dir / "plain-file", {1});
  // A folder under a file: the system's own words for it differ.
#ifdef _WIN32
  const char* const kUnderAFile = "cannot take the read-back file (";
#else
  const char* const kUnderAFile = "cannot take the read-back file (Not a directory)";
#endif
  struct Case {
    const char* file;
    TestMode mode;
    const char* caption;
    const char* workDir;  // under the card's folder
    const char* says;     // "" when the pass may run
  } const cases[] = {
      {"missing.bin", TestMode::Rom, kTestCaption, "work", "no such file."},
      {"empty.bin", TestMode::Rom, kTestCaption, "work", "is empty (0 bytes); nothing was written."},
      {"empty.bin", TestMode::Sram, "&Write", "work", "is empty (0 bytes); nothing was written."},
      {"chip+1.bin", TestMode::Rom, kTestCaption, "work",
       "holds 8388609 bytes, more than the chip's 8388608"},
      {"save+1.bin", TestMode::Sram, kTestCaption, "work",
       "holds 131073 bytes, more than the save RAM's 131072"},
      {"fits.bin", TestMode::Sram, kTestCaption, "work", ""},
      {"fits.bin", TestMode::Rom, kTestCaption, "plain-file/work", kUnderAFile},
      {"fits.bin", TestMode::Rom, "&Write", "plain-file/work", ""},  // nothing is read back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.workDir);
    // Replaces the folder set in SetUp for this case; TearDown removes the variable whatever its
    // last value.
    SetEnv("CARTIVO_WORK_DIR", card.dir / c.workDir);
    card.sim->ClearFrames();
    TestPass pass;
    pass.mode = c.mode;
    pass.testFile = card.dir / c.file;
    pass.writeOnly = std::string(c.caption) != kTestCaption;
    const std::string problem = TestPassProblem(card.session, pass);
    // Only a part of the message is compared, as the full text may carry more around it.
    if (*c.says) {
      EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    } else {
      EXPECT_EQ(problem, "");
    }
    EXPECT_TRUE(card.sim->Frames().empty());
  }
}

TEST_F(FactoryTest, BlankFormatsTheWholeChipAndNeedsALinkToSayOk) {
  // The second page is selected to show that blanking ignores the selection: its frames still
  // start at the bottom of the chip.
  SelectPage(card.session, 1);
  card.sim->ClearFrames();
  EXPECT_EQ(BlankTestCard(card.session, [this](const Verdict& v) { labels.push_back(v); }),
            (Verdict{"OK", VerdictColour::Green}));
  EXPECT_EQ(LabelTexts(), (std::vector<std::string>{"Blanking...", "OK"}));
  const auto writes = card.FramesOf(Command::WriteFlash);
  // One frame for each 32K of the 8 MiB chip, 0x800000 / 0x8000 = 256, the last at 0x7F8130.
  ASSERT_EQ(writes.size(), 256u);
  EXPECT_EQ(writes.front().address, 0x130u);
  EXPECT_EQ(writes.back().address, 0x130u + 255 * 0x8000);

  // Without a link the progress label still appears first, and the verdict must then be red rather
  // than OK.
  card.session.CloseLink();
  labels.clear();
  EXPECT_EQ(BlankTestCard(card.session, [this](const Verdict& v) { labels.push_back(v); }),
            (Verdict{"FAILED in 00000000", VerdictColour::Red}));
  EXPECT_EQ(labels.front().text, "Blanking...");
}

TEST_F(FactoryTest, BlankWithAFrameLostPartWayIsAFailure) {
  card.sim->ClearFrames();
  // The limit is relative to the current count, so exactly 100 of the 256 format frames get
  // through before the card is gone.
  card.sim->Faults().unplugAfterFrames = card.sim->FrameCount() + 100;
  EXPECT_EQ(BlankTestCard(card.session, [this](const Verdict& v) { labels.push_back(v); }),
            (Verdict{"FAILED in 00000000", VerdictColour::Red}));
  EXPECT_EQ(card.FramesOf(Command::WriteFlash).size(), 100u);
}

}  // namespace
}  // namespace cartivo::testing
