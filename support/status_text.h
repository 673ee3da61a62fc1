// The status bar's texts, made from the engines' events: the one place that
// knows the words ("Now writting...", "Read complete.  Time used: ", "Error Code: ").
#pragma once

#include <string>

#include "support/engine_events.h"

namespace cartivo {

inline constexpr const char* kIpsPatchErrorText = "IPS Patch error!";

// The words of the stage, its time and, once bytes moved, the speed:
// "Now writting... Estimate remain time: 00:00:03.000  (512 KiB/s)" while it runs,
// "Write complete.  Time used: 00:00:08.000, 498 KiB/s" at its end.
std::string ProgressText(const ProgressEvent& event);
// Bytes per second as "512 KiB/s" ("7.5 KiB/s" below 10); "" when nothing moved
// or no time passed, so that no made-up figure is shown.
std::string SpeedText(int64_t bytes, double days);
std::string FailureText(const Failure& failure);
// The stage as a word for a progress line: "Writing", "Reading", ...
std::string StageName(Stage stage);
// What covers the card list while `work` runs: "Now loading...", "Now formatting...".
std::string CardWorkText(CardWork work);
// The connection panel: whether an adapter answers with a known chip.
std::string DeviceText(bool chipKnown);

}  // namespace cartivo
