// The status bar's texts, made from the engines' events: the one place that
// knows the words ("Now writting...", "Read complete.  Time used: ", "Error Code: ").
#pragma once

#include <string>

#include "support/engine_events.h"

namespace cartivo {

inline constexpr const char* kIpsPatchErrorText = "IPS Patch error!";

std::string ProgressText(const ProgressEvent& event);
std::string FailureText(const Failure& failure);
// The stage as a word for a progress line: "Writing", "Reading", ...
std::string StageName(Stage stage);
// The connection panel: whether an adapter answers with a known chip.
std::string DeviceText(bool chipKnown);

}  // namespace cartivo
