// A build without libusb (the Windows cross-build) asked for the adapter:
// nothing opens, and the reason says what the build lacks.
#include <gtest/gtest.h>

#include "link/usb_link.h"

namespace cartivo {
namespace {

TEST(UsbAbsent, AskingForTheAdapterSaysTheBuildHasNoUsb) {
  std::string why = "left from before";
  OpenFailure failure = OpenFailure::None;
  EXPECT_EQ(OpenUsbAdapter({}, &why, &failure), nullptr);
  EXPECT_EQ(why, "this build has no USB support (libusb)");
  EXPECT_EQ(failure, OpenFailure::Unusable);
  EXPECT_EQ(OpenUsbAdapter(), nullptr);  // nothing to report into: no crash
  EXPECT_NE(LibusbVersionText().find("no USB support"), std::string::npos);
}

}  // namespace
}  // namespace cartivo
