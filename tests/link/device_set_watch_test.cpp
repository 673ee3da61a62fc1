// The device set watch: a file (the simulated adapter's card image), and the USB bus on a machine without USB.
#include "link/device_set_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/rom_builder.h"

namespace cartivo {
namespace {

using cartivo::testing::TempDir;
using cartivo::testing::WriteFile;

TEST(DeviceSetWatch, SimImageDeletedAndRestoredAreChanges) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  WriteFile(image, std::vector<uint8_t>(0x400000, 0xFF));
  DeviceSetWatch watch({WatchedDevice::Kind::File, image});
  EXPECT_STREQ(watch.Method(), "file");
  EXPECT_FALSE(watch.Poll());  // nothing happened since construction
  EXPECT_FALSE(watch.Poll());

  std::filesystem::remove(image);
  EXPECT_TRUE(watch.Poll());   // the adapter is gone
  EXPECT_FALSE(watch.Poll());  // reported once
  EXPECT_FALSE(watch.Poll());

  WriteFile(image, std::vector<uint8_t>(0x400000, 0xFF));
  EXPECT_TRUE(watch.Poll());  // it is back
  EXPECT_FALSE(watch.Poll());
}

TEST(DeviceSetWatch, SimImageContentsChangingIsNoChange) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  WriteFile(image, std::vector<uint8_t>(0x400000, 0xFF));
  DeviceSetWatch watch({WatchedDevice::Kind::File, image});
  WriteFile(image, std::vector<uint8_t>(0x400000, 0x00));
  EXPECT_FALSE(watch.Poll());
}

TEST(DeviceSetWatch, SimImageAppearingIsAChange) {
  TempDir dir;
  const std::string image = dir / "later.bin";
  DeviceSetWatch watch({WatchedDevice::Kind::File, image});
  EXPECT_FALSE(watch.Poll());
  WriteFile(image, std::vector<uint8_t>(16, 0xFF));
  EXPECT_TRUE(watch.Poll());
  EXPECT_FALSE(watch.Poll());
}

TEST(DeviceSetWatch, NothingToLookAtNeverChanges) {
  DeviceSetWatch watch(WatchedDevice{});
  EXPECT_STREQ(watch.Method(), "none");
  EXPECT_FALSE(watch.Poll());
}

// No device comes or goes here, so nothing is reported; the point is that
// watching a machine without USB is quiet and does not fail.
TEST(DeviceSetWatch, UsbWithNothingHappeningReportsNothing) {
  DeviceSetWatch watch({WatchedDevice::Kind::UsbBus, ""});
  const std::string method = watch.Method();
  EXPECT_TRUE(method == "hotplug" || method == "poll" || method == "none") << method;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(watch.Poll());
}

}  // namespace
}  // namespace cartivo
