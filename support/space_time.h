// Elapsed and remaining time of one long operation, as the status bar shows them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace cartivo {

// A local wall-clock reading in days (fractions of a day for the time of day).
using DayClock = std::function<double()>;
double NowInDays();

// Decimal digits of `number`, zero-padded in front to `width`.
std::string PadZero(int64_t number, int width);
// "hh:mm:ss.mmm", the milliseconds always in three digits; whole days dropped.
std::string TimeText(double days);

class TSpaceTime {
 public:
  explicit TSpaceTime(DayClock clock = NowInDays) : clock_(std::move(clock)) {}

  void Start() { StartTime = clock_(); }
  void Stop() { StopTime = clock_(); }
  std::string UsedTimeText() const { return TimeText(StopTime - StartTime); }
  // Straight-line estimate from the average speed so far; "Unknow" before any progress.
  std::string RemainTimeText(int32_t done) const;
  // The same as numbers of days, for progress events.
  double ElapsedDays() const { return clock_() - StartTime; }
  double RemainDays(int32_t done) const;

  double StartTime = 0;
  double StopTime = 0;
  int32_t Total = 0;

 private:
  DayClock clock_;
};

}  // namespace cartivo
