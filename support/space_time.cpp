#include "support/space_time.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "support/platform.h"

namespace cartivo {

namespace {
constexpr double kMsPerDay = 86'400'000.0;
}

double NowInDays() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // Local time: the UTC count shifted by the zone's offset. Only differences are used.
  const double utcMs = static_cast<double>(secs) * 1000.0 + static_cast<double>(ms);
  return (utcMs + static_cast<double>(platform::LocalOffsetSeconds(secs)) * 1000.0) / kMsPerDay;
}

std::string PadZero(int64_t number, int width) {
  std::string digits = std::to_string(number);
  if (static_cast<int>(digits.size()) < width) {
    digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  }
  return digits;
}

std::string TimeText(double days) {
  // Round half to even, as the platform's rounding does.
  const auto total = static_cast<int64_t>(std::nearbyint(days * kMsPerDay));
  const int64_t ms = std::llabs(total) % 86'400'000;
  const int64_t hours = ms / 3'600'000;
  const int64_t minutes = (ms / 60'000) % 60;
  const int64_t seconds = (ms % 60'000) / 1'000;
  const int64_t millis = ms % 1'000;
  // Always three digits: "00:00:00.5" would read as half a second when it is 5 ms.
  return PadZero(hours, 2) + ":" + PadZero(minutes, 2) + ":" + PadZero(seconds, 2) + "." + PadZero(millis, 3);
}

double TSpaceTime::RemainDays(int32_t done) const {
  if (done == 0) return 0;
  const double elapsed = clock_() - StartTime;
  return elapsed / static_cast<double>(done) * (static_cast<double>(Total) - static_cast<double>(done));
}

std::string TSpaceTime::RemainTimeText(int32_t done) const {
  if (done == 0) return "Unknow";
  return TimeText(RemainDays(done));
}

}  // namespace cartivo
