#include "support/status_text.h"

#include <cstdio>

#include "support/space_time.h"
#include "support/text_util.h"

namespace cartivo {

namespace {

// One row per stage. The estimate and complete texts end in their own spacing, because the time is
// appended directly behind them.
struct StageWords {
  Stage stage;
  const char* name;
  const char* start;     // shown when the stage begins; "" when it shows nothing then
  const char* estimate;  // followed by the remaining time
  const char* complete;  // followed by the time used
};

// The window's own words, spelling and spacing included.
constexpr StageWords kStages[] = {
    {Stage::Writing, "Writing", "Now writting...",
     "Now writting... Estimate remain time: ", "Write complete.  Time used: "},
    {Stage::Reading, "Reading", "Now reading...",
     "Now reading...  Estimate remain time: ", "Read complete.  Time used: "},
    {Stage::Verifying, "Verifying", "Now verifying...",
     "Now verifying...  Estimate remain time: ", "Verify complete.  Time used: "},
    {Stage::Checking, "Checking", "",
     "Now checking...  Estimate remain time: ", "Check complete.  Time used: "},
    {Stage::Erasing, "Erasing", "",
     "Now formatting...  Estimate remain time: ", "Erase complete.  Time used: "},
    {Stage::FormatSlots, "Formatting", "", "", ""},
};

// A stage without a row gets the first row's words, so a new stage needs its own entry in kStages.
// The reference points into the static table and stays valid.
const StageWords& WordsOf(Stage stage) {
  for (const StageWords& words : kStages) {
    if (words.stage == stage) return words;
  }
  return kStages[0];
}

}  // namespace

std::string StageName(Stage stage) { return WordsOf(stage).name; }

std::string SpeedText(int64_t bytes, double days) {
  const double seconds = days * 86'400.0;
  // Written as !(seconds > 0) so that a NaN duration is turned away along with zero and negative
  // ones, before the division below.
  if (bytes <= 0 || !(seconds > 0)) return "";
  // For example, 1,572,864 bytes are 1536 KiB; over 3 seconds that gives 512 KiB/s.
  const double kib = static_cast<double>(bytes) / 1024.0 / seconds;
  char text[48];
  // The choice is made before rounding, so 9.96 still takes the one-decimal form and prints as
  // "10.0 KiB/s".
  if (kib < 10) {
    std::snprintf(text, sizeof text, "%.1f KiB/s", kib);
  } else {
    std::snprintf(text, sizeof text, "%.0f KiB/s", kib);
  }
  return text;
}

std::string ProgressText(const ProgressEvent& e) {
  const StageWords& words = WordsOf(e.stage);
  switch (e.phase) {
    case Phase::Start:
      return words.start;
    case Phase::Running: {
      // The format shows the slot it is at, nothing else.
      if (e.stage == Stage::FormatSlots) return std::to_string(e.done);
      if (e.done == 0) return std::string(words.estimate) + "Unknow";
      const std::string speed = SpeedText(e.done, e.elapsedDays);
      return std::string(words.estimate) + TimeText(e.remainDays) +
             (speed.empty() ? "" : "  (" + speed + ")");
    }
    case Phase::Complete: {
      // Only the difference went out: how much of the range it left alone says
      // more than a speed over the few bytes sent.
      if (e.unchangedBlocks >= 0) {
        return std::string(words.complete) + TimeText(e.elapsedDays) + ", " +
               std::to_string(e.unchangedBlocks) + " of " + std::to_string(e.blocks) + " blocks unchanged";
      }
      const std::string speed = SpeedText(e.done, e.elapsedDays);
      return std::string(words.complete) + TimeText(e.elapsedDays) + (speed.empty() ? "" : ", " + speed);
    }
  }
  return "";
}

std::string FailureText(const Failure& f) {
  // Keeps the low 32 bits of the address and pads them to eight digits: 0x1A2B becomes "00001A2B".
  const auto hex8 = [&] { return HexPadded(static_cast<uint32_t>(f.address), 8); };
  switch (f.kind) {
    case FailKind::None:
      return "";
    case FailKind::Transport:
      return "Error Code: " + std::to_string(f.cause);
    case FailKind::ReadStopped:
      return "Read stopped: " + f.detail;
    case FailKind::ReadFailed:
      return "Read failed: " + f.detail;
    case FailKind::FileCreate:
      return "File create error! " + f.detail;
    case FailKind::FileWrite:
      return "File write error! " + f.detail;
    case FailKind::FileOpen:
      // The parentheses appear only around a detail that exists, so an empty one leaves no "()"
      // behind.
      return f.detail.empty() ? std::string("Open file error!") : "Open file error! (" + f.detail + ")";
    case FailKind::SourceOpen:
      return f.detail.empty() ? std::string("File open error!") : "File open error! (" + f.detail + ")";
    case FailKind::FileRead:
      return "File read error!";
    case FailKind::PageImage:
      return "Create file error!";
    case FailKind::Patch:
      return std::string(kIpsPatchErrorText) + " " + f.detail;
    case FailKind::Check:
      return "Check error! " + hex8();
    case FailKind::Verify:
      return "Verify error! " + hex8();
    // For this kind the address field carries a slot number, hence decimal rather than hex.
    case FailKind::FormatStopped:
      return "Format stopped before slot " + std::to_string(f.address) + " of " + std::to_string(f.total) +
             "; the games from there on are still listed.";
    // Width 1 sets a minimum, not a limit: address 0x20000 with cause 5 reads "Address: 20000,
    // Error Code: 5". A cause of zero or below gives the plain erase error instead.
    case FailKind::Erase:
      // Address 0 is "0", not nothing: "Address: , Erase error!" would name no block.
      return "Address: " + HexPadded(static_cast<uint32_t>(f.address), 1) +
             (f.cause > 0 ? ", Error Code: " + std::to_string(f.cause) : std::string(", Erase error!"));
    case FailKind::ListStopped:
      return "Stopped";
    case FailKind::NotListed:
      return "The page was not listed.";
  }
  return "";
}

std::string CardWorkText(CardWork work) {
  switch (work) {
    case CardWork::Listing:
      return "Now loading...";
    case CardWork::Formatting:
      return "Now formatting...";
  }
  return "";
}

std::string DeviceText(bool chipKnown) { return chipKnown ? "Device Connected" : "Device Disconnected"; }

}  // namespace cartivo
