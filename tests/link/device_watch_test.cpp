// The device watch: the simulated adapter's image file, and USB on a machine without USB.
#include "link/device_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/rom_builder.h"

namespace cartivo {
namespace {

using cartivo::testing::TempDir;
using cartivo::testing::WriteFile;

TEST(DeviceWatch, SimImageDeletedAndRestoredAreChanges) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  WriteFile(image, std::vector<uint8_t>(0x400000, 0xFF));
  DeviceWatch watch("sim:" + image);
  EXPECT_STREQ(watch.Method(), "file");
  EXPECT_FALSE(watch.Poll());  // nothing happened since construction
  EXPECT_FALSE(watch.Poll());

  std::filesystem::remove(image);
  EXPECT_TRUE(watch.Poll());   // the adapter is gone
  EXPECT_FALSE(watch.Poll());  // reported once
  EXPECT_FALSE(watch.Poll());

  WriteFile(image, std::vector<uint8_t>(0x400000, 0xFF));
  EXPECT_TRUE(watch.Poll());   // it is back
  EXPECT_FALSE(watch.Poll());
}

TEST(DeviceWatch, SimImageContentsChangingIsNoChange) {
  TempDir dir;
  const std::string image = dir / "card.bin";
  WriteFile(image, std::vector<uint8_t>(0x400000, 0xFF));
  DeviceWatch watch("sim:" + image);
  WriteFile(image, std::vector<uint8_t>(0x400000, 0x00));
  EXPECT_FALSE(watch.Poll());
}

TEST(DeviceWatch, SimImageAppearingIsAChange) {
  TempDir dir;
  const std::string image = dir / "later.bin";
  DeviceWatch watch("sim:" + image);
  EXPECT_FALSE(watch.Poll());
  WriteFile(image, std::vector<uint8_t>(16, 0xFF));
  EXPECT_TRUE(watch.Poll());
  EXPECT_FALSE(watch.Poll());
}

TEST(DeviceWatch, UnknownAddressNeverChanges) {
  DeviceWatch watch("bogus");
  EXPECT_STREQ(watch.Method(), "none");
  EXPECT_FALSE(watch.Poll());
}

// No device comes or goes here, so nothing is reported; the point is that
// watching a machine without USB is quiet and does not fail.
TEST(DeviceWatch, UsbWithNothingHappeningReportsNothing) {
  for (const char* address : {"usb", ""}) {
    DeviceWatch watch(address);
    const std::string method = watch.Method();
    EXPECT_TRUE(method == "hotplug" || method == "poll" || method == "none") << method;
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(watch.Poll()) << address;
  }
}

}  // namespace
}  // namespace cartivo
