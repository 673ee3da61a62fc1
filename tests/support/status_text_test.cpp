// The status texts come from typed events in one place, word for word as the
// window has always shown them.
#include <gtest/gtest.h>

#include "support/status_text.h"

namespace cartivo::testing {
namespace {

// Event times are fractions of a day, so the rows multiply by this to be readable: 10 * kSecond
// prints as 00:00:10.000.
constexpr double kSecond = 1.0 / 86'400.0;
// The rows' speeds are in units of 1024 bytes: 5 * kMiB in 10 seconds is 5120 KiB / 10 = 512
// KiB/s.
constexpr int64_t kMiB = 1 << 20;

// The phase picks the shape of the text: Start gives the bare words, Running adds the estimate,
// and Complete gives the time used. A speed joins the last two only when both bytes and elapsed
// time are above zero. Block counts, where given, take the place of the speed, even when all 32
// blocks stayed and no bytes moved. FormatSlots is the exception: its Running text is just the
// count done, without the total.
TEST(StatusText, ProgressEventsMakeTheWindowsWords) {
  struct Case {
    // The values after stage and phase are the amount done, the total, the time elapsed, the time
    // remaining, then the unchanged blocks and all blocks. Speed uses the elapsed time, not the
    // remaining one: 3 * 1024 bytes in 0.4 s is 7.5 KiB/s, though 1.2 s remain. Rows that stop
    // after six values leave the block counts at their defaults, and no block text appears.
    ProgressEvent event;
    // Compared character for character, spelling and spacing included: the writing text has one
    // space before "Estimate", the other stages two.
    const char* text;
  } const cases[] = {
      {{Stage::Writing, Phase::Start, 0, 0, 0, 0}, "Now writting..."},
      {{Stage::Writing, Phase::Running, 0, 100, 0, 0}, "Now writting... Estimate remain time: Unknow"},
      // The speed follows the time: bytes moved over the time the stage has run.
      {{Stage::Writing, Phase::Running, 5 * kMiB, 10 * kMiB, 10 * kSecond, 10 * kSecond},
       "Now writting... Estimate remain time: 00:00:10.000  (512 KiB/s)"},
      {{Stage::Writing, Phase::Complete, 4 * kMiB, 4 * kMiB, 8 * kSecond, 0},
       "Write complete.  Time used: 00:00:08.000, 512 KiB/s"},
      {{Stage::Writing, Phase::Complete, 100, 100, 61.5 * kSecond, 0},
       "Write complete.  Time used: 00:01:01.500, 0.0 KiB/s"},
      // Only the difference went out: how much stayed, in place of a speed.
      {{Stage::Writing, Phase::Complete, 18 * kMiB / 10, 18 * kMiB / 10, 4.12 * kSecond, 0, 14, 32},
       "Write complete.  Time used: 00:00:04.120, 14 of 32 blocks unchanged"},
      {{Stage::Writing, Phase::Complete, 0, 0, 0.5 * kSecond, 0, 32, 32},
       "Write complete.  Time used: 00:00:00.500, 32 of 32 blocks unchanged"},
      {{Stage::Reading, Phase::Start, 0, 100, 0, 0}, "Now reading..."},
      {{Stage::Reading, Phase::Running, 3 * 1024, 12 * 1024, 0.4 * kSecond, 1.2 * kSecond},
       "Now reading...  Estimate remain time: 00:00:01.200  (7.5 KiB/s)"},
      {{Stage::Reading, Phase::Complete, kMiB, kMiB, 2 * kSecond, 0},
       "Read complete.  Time used: 00:00:02.000, 512 KiB/s"},
      // No time measured (a stage over in no time) or nothing moved: no speed is made up.
      {{Stage::Reading, Phase::Complete, kMiB, kMiB, 0, 0}, "Read complete.  Time used: 00:00:00.000"},
      {{Stage::Writing, Phase::Complete, 0, 0, 2 * kSecond, 0}, "Write complete.  Time used: 00:00:02.000"},
      {{Stage::Verifying, Phase::Start, 0, 100, 0, 0}, "Now verifying..."},
      {{Stage::Verifying, Phase::Running, 0, 100, 0, 0}, "Now verifying...  Estimate remain time: Unknow"},
      {{Stage::Verifying, Phase::Complete, 100, 100, 0, 0}, "Verify complete.  Time used: 00:00:00.000"},
      {{Stage::Checking, Phase::Running, 0, 100, 0, 0}, "Now checking...  Estimate remain time: Unknow"},
      {{Stage::Erasing, Phase::Running, 0, 100, 0, 0}, "Now formatting...  Estimate remain time: Unknow"},
      {{Stage::Erasing, Phase::Complete, 100, 100, 0, 0}, "Erase complete.  Time used: 00:00:00.000"},
      {{Stage::Erasing, Phase::Running, 2 * kMiB, 4 * kMiB, 4 * kSecond, 4 * kSecond},
       "Now formatting...  Estimate remain time: 00:00:04.000  (512 KiB/s)"},
      {{Stage::FormatSlots, Phase::Running, 7, 128, 0, 0}, "7"},
  };
  // EXPECT rather than ASSERT, so one wrong text does not hide the rows after it.
  for (const auto& c : cases) {
    EXPECT_EQ(ProgressText(c.event), c.text);
  }
}

// A default Failure gives an empty text, so it can stand for "nothing went wrong".
TEST(StatusText, FailuresMakeTheWindowsWords) {
  struct Case {
    // The values after the kind are a position, a total, an error code and a detail. The position
    // prints as eight padded hex digits for Check and Verify (0x1f as 0000001F), as unpadded hex
    // for Erase (0x20000 as 20000), and in decimal for the slot. Erase shows the error code in
    // place of its own words once that code is not zero, while ReadFailed leaves its 110 out of
    // the text.
    Failure failure;
    // FileOpen and SourceOpen put the brackets round a detail themselves and drop them when it is
    // empty. FileCreate, FileWrite and Patch pass the detail on as given, so there the brackets
    // must already be in it.
    const char* text;
  } const cases[] = {
      {{}, ""},
      {{FailKind::Transport, -1, 0, 19, ""}, "Error Code: 19"},
      {{FailKind::ReadStopped, -1, 0, 0, "the old file \"a.gb\" was kept."},
       "Read stopped: the old file \"a.gb\" was kept."},
      {{FailKind::ReadFailed, -1, 0, 110, "no file was written (\"a.gb\")."},
       "Read failed: no file was written (\"a.gb\")."},
      {{FailKind::FileCreate, -1, 0, 0, "(x: Permission denied)"},
       "File create error! (x: Permission denied)"},
      {{FailKind::FileWrite, -1, 0, 0, "(x: No space left on device); the old file \"x\" was kept."},
       "File write error! (x: No space left on device); the old file \"x\" was kept."},
      {{FailKind::FileOpen, -1, 0, 0, ""}, "Open file error!"},
      {{FailKind::FileOpen, -1, 0, 0, "x: no such file"}, "Open file error! (x: no such file)"},
      {{FailKind::SourceOpen, -1, 0, 0, ""}, "File open error!"},
      {{FailKind::SourceOpen, -1, 0, 0, "why"}, "File open error! (why)"},
      {{FailKind::FileRead, -1, 0, 0, ""}, "File read error!"},
      {{FailKind::PageImage, -1, 0, 0, ""}, "Create file error!"},
      {{FailKind::Patch, -1, 0, 0, "(truncated)"}, "IPS Patch error! (truncated)"},
      {{FailKind::Check, 0x1f, 0, 0, ""}, "Check error! 0000001F"},
      {{FailKind::Verify, 0x8000, 0, 0, ""}, "Verify error! 00008000"},
      {{FailKind::FormatStopped, 3, 128, 0, ""},
       "Format stopped before slot 3 of 128; the games from there on are still listed."},
      {{FailKind::Erase, 0, 0, 0, ""}, "Address: 0, Erase error!"},
      {{FailKind::Erase, 0x20000, 0, 110, ""}, "Address: 20000, Error Code: 110"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FailureText(c.failure), c.text);
  }
}

}  // namespace
}  // namespace cartivo::testing
