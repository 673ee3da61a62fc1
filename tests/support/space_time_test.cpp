#include "support/space_time.h"

#include <gtest/gtest.h>

namespace cartivo {
namespace {

constexpr double kSecond = 1.0 / 86'400.0;  // one second, in days

TEST(PadZero, PadsShortNumbersAndKeepsLongOnes) {
  EXPECT_EQ(PadZero(7, 2), "07");
  EXPECT_EQ(PadZero(0, 2), "00");
  EXPECT_EQ(PadZero(45, 2), "45");
  EXPECT_EQ(PadZero(123, 2), "123");
  EXPECT_EQ(PadZero(5, 4), "0005");
  EXPECT_EQ(PadZero(5, 0), "5");
}

TEST(TimeText, ExactTexts) {
  struct Case {
    double seconds;
    const char* text;
  } const cases[] = {
      {0.0, "00:00:00.000"},
      {3723.045, "01:02:03.045"},  // the milliseconds always in three digits
      {59.999, "00:00:59.999"},
      {0.005, "00:00:00.005"},
      {0.05, "00:00:00.050"},
      {26.086, "00:00:26.086"},
      {10.0, "00:00:10.000"},
      {25 * 3600.0, "01:00:00.000"},  // whole days are dropped
      {24 * 3600.0 - 0.001, "23:59:59.999"},
      {-61.5, "00:01:01.500"},  // a negative duration prints its magnitude
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TimeText(c.seconds * kSecond), c.text) << c.seconds << " s";
  }
}

// A clock the test moves by hand.
struct FakeClock {
  double now = 45'000.25;  // some day, a quarter past six
  DayClock Fn() {
    return [this] { return now; };
  }
};

TEST(TSpaceTime, UsedTimeIsStopMinusStart) {
  FakeClock clock;
  TSpaceTime timer(clock.Fn());
  timer.Total = 1000;
  timer.Start();
  clock.now += 3723.045 * kSecond;
  timer.Stop();
  EXPECT_EQ(timer.UsedTimeText(), "01:02:03.045");
}

TEST(TSpaceTime, RemainTimeIsStraightLineEstimate) {
  FakeClock clock;
  TSpaceTime timer(clock.Fn());
  timer.Total = 4'194'304;
  timer.Start();
  clock.now += 10 * kSecond;
  EXPECT_EQ(timer.RemainTimeText(2'097'152), "00:00:10.000");  // half done after 10 s
  EXPECT_EQ(timer.RemainTimeText(1'048'576), "00:00:30.000");  // a quarter done
  EXPECT_EQ(timer.RemainTimeText(4'194'304), "00:00:00.000");  // all done
}

TEST(TSpaceTime, RemainTimeIsUnknowBeforeAnyProgress) {
  FakeClock clock;
  TSpaceTime timer(clock.Fn());
  timer.Total = 100;
  timer.Start();
  clock.now += 5 * kSecond;
  EXPECT_EQ(timer.RemainTimeText(0), "Unknow");
  timer.Total = 0;
  EXPECT_EQ(timer.RemainTimeText(0), "Unknow");
}

TEST(TSpaceTime, RealClockAdvances) {
  const double a = NowInDays();
  TSpaceTime timer;
  timer.Start();
  timer.Stop();
  EXPECT_GE(timer.StartTime, a);
  EXPECT_GE(timer.StopTime, timer.StartTime);
  EXPECT_LT(timer.StopTime - a, 1.0);  // a real reading in days, not milliseconds
}

}  // namespace
}  // namespace cartivo
