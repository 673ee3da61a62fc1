// The libusb transport's pure pieces, and opening on a machine without the adapter.
#include "link/usb_link.h"
#include "support/link_errors.h"

#include <gtest/gtest.h>
#include <libusb-1.0/libusb.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "adapters/adapter_table.h"
#include "link/link.h"

namespace cartivo {
namespace {

// Only the low two bits name the transfer type: 0x32 & 3 is 2, bulk, and 0x13 & 3 is 3, interrupt.
// Comparing the whole byte would turn these endpoints away.
TEST(TransferKindFromAttributes, OnlyBulkAndInterruptAreUsable) {
  struct Case {
    uint8_t attributes;
    std::optional<TransferKind> kind;
  };
  const Case cases[] = {
      {0x02, TransferKind::Bulk},
      {0x03, TransferKind::Interrupt},
      {0x00, std::nullopt},        // control
      {0x01, std::nullopt},        // isochronous
      {0x0D, std::nullopt},        // isochronous with sync and usage bits
      {0x32, TransferKind::Bulk},  // bits above the type do not change it
      {0x13, TransferKind::Interrupt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TransferKindFromAttributes(c.attributes), c.kind) << int{c.attributes};
  }
}

TEST(ResolveAdapterEndpoints, KindsAsTheDescriptorsDeclare) {
  using K = TransferKind;
  struct Case {
    const char* name;
    // Each entry starts with the endpoint address, whose top bit marks IN, and then the attributes
    // byte that gives the kind.
    std::vector<EndpointDescriptorData> endpoints;
    std::optional<std::pair<K, K>> kinds;  // OUT 0x02, IN 0x81
  };
  // Both endpoints must be present with a usable kind, or there is no result at all. Their order
  // in the list does not matter, and the two kinds may differ.
  const std::vector<Case> cases = {
      {"both bulk", {{0x81, 0x02, 64}, {0x02, 0x02, 64}}, std::pair{K::Bulk, K::Bulk}},
      {"both interrupt", {{0x02, 0x03, 64}, {0x81, 0x03, 64}}, std::pair{K::Interrupt, K::Interrupt}},
      {"each its own", {{0x02, 0x02, 512}, {0x81, 0x03, 64}}, std::pair{K::Bulk, K::Interrupt}},
      {"others ignored",
       {{0x01, 0x01, 64}, {0x82, 0x01, 64}, {0x02, 0x03, 64}, {0x83, 0x03, 8}, {0x81, 0x02, 64}},
       std::pair{K::Interrupt, K::Bulk}},
      {"no IN", {{0x02, 0x02, 64}}, std::nullopt},
      {"no OUT", {{0x81, 0x02, 64}}, std::nullopt},
      {"none", {}, std::nullopt},
      // 0x82 is IN endpoint 2 and 0x01 OUT endpoint 1: neither stands in for 0x02 / 0x81.
      {"look-alikes", {{0x82, 0x02, 64}, {0x01, 0x02, 64}}, std::nullopt},
      {"isochronous OUT", {{0x02, 0x01, 64}, {0x81, 0x02, 64}}, std::nullopt},
      {"control IN", {{0x02, 0x02, 64}, {0x81, 0x00, 64}}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto r = ResolveAdapterEndpoints(c.endpoints);
    // A fatal check, because the lines below read both optionals; past it they are either both set
    // or both empty.
    ASSERT_EQ(r.has_value(), c.kinds.has_value()) << c.name;
    if (!r) continue;
    EXPECT_EQ(r->outKind, c.kinds->first) << c.name;
    EXPECT_EQ(r->inKind, c.kinds->second) << c.name;
  }
}

TEST(ErrnoFromLibusbError, Table) {
  // libusb's errors land on Cartivo's own numbers, the same on every system.
  const struct {
    int libusb;
    LinkFailure kind;
  } cases[] = {
      {LIBUSB_ERROR_TIMEOUT, LinkFailure::TimedOut},
      {LIBUSB_ERROR_NO_DEVICE, LinkFailure::Gone},
      {LIBUSB_ERROR_IO, LinkFailure::Io},
      {LIBUSB_ERROR_PIPE, LinkFailure::Stalled},
      {LIBUSB_ERROR_ACCESS, LinkFailure::Access},
      {LIBUSB_ERROR_BUSY, LinkFailure::Busy},
      {LIBUSB_ERROR_OVERFLOW, LinkFailure::Overflow},
      {LIBUSB_ERROR_NOT_FOUND, LinkFailure::NotFound},
      {LIBUSB_ERROR_INVALID_PARAM, LinkFailure::InvalidRequest},
      {LIBUSB_ERROR_NO_MEM, LinkFailure::NoMemory},
      {LIBUSB_ERROR_INTERRUPTED, LinkFailure::Interrupted},
      {LIBUSB_ERROR_NOT_SUPPORTED, LinkFailure::NotSupported},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrnoFromLibusbError(c.libusb), LinkErrorNumber(c.kind)) << c.libusb;
    // The number must also lead back to the libusb name. That works only while these twelve causes
    // keep separate numbers, so letting two of them share one breaks this test.
    EXPECT_EQ(LibusbErrorName(LinkErrorNumber(c.kind)), libusb_error_name(c.libusb)) << c.libusb;
  }
  // Literal numbers are used on purpose beside the named causes: these are the values shown to the
  // user after "Error Code: ", so renumbering the causes must not go unnoticed.
  EXPECT_EQ(ErrnoFromLibusbError(LIBUSB_ERROR_TIMEOUT), 110);
  EXPECT_EQ(ErrnoFromLibusbError(LIBUSB_ERROR_NO_DEVICE), 19);
  EXPECT_EQ(ErrnoFromTransferStatus(LIBUSB_TRANSFER_TIMED_OUT), 110);
  EXPECT_EQ(ErrnoFromTransferStatus(LIBUSB_TRANSFER_NO_DEVICE), 19);
  EXPECT_EQ(ErrnoFromTransferStatus(LIBUSB_TRANSFER_CANCELLED), LinkErrorNumber(LinkFailure::Cancelled));
}

// Codes without a cause of their own fall back to the I/O failure, so the way back from that
// number gives LIBUSB_ERROR_IO and not the original code.
TEST(ErrnoFromLibusbError, OtherAndUnknownAreTheIoFailure) {
  EXPECT_EQ(ErrnoFromLibusbError(LIBUSB_ERROR_OTHER), LinkErrorNumber(LinkFailure::Io));
  EXPECT_EQ(ErrnoFromLibusbError(-1234), LinkErrorNumber(LinkFailure::Io));
}

// Some libusb calls return a count when they succeed, so zero and everything above it must map to
// 0.
TEST(ErrnoFromLibusbError, SuccessIsZero) {
  EXPECT_EQ(ErrnoFromLibusbError(LIBUSB_SUCCESS), 0);
  EXPECT_EQ(ErrnoFromLibusbError(41), 0);  // a byte count is not an error
}

TEST(ErrnoFromLibusbError, EveryErrorIsPositive) {
  // The walk from LIBUSB_ERROR_OTHER, which is -99, up to -1 also crosses the codes that libusb
  // leaves undefined. None of them may come out as 0, since that would read as success.
  for (int code = LIBUSB_ERROR_OTHER; code < 0; ++code) {
    EXPECT_GT(ErrnoFromLibusbError(code), 0) << code;
  }
}

// The log names a cause the way libusb does: every error the link maps to a number
// comes back under libusb's own name for it.
TEST(LibusbErrorName, NamesTheErrorBehindEachCause) {
  for (const int code :
       {LIBUSB_ERROR_IO, LIBUSB_ERROR_INVALID_PARAM, LIBUSB_ERROR_ACCESS, LIBUSB_ERROR_NO_DEVICE,
        LIBUSB_ERROR_NOT_FOUND, LIBUSB_ERROR_BUSY, LIBUSB_ERROR_TIMEOUT, LIBUSB_ERROR_OVERFLOW,
        LIBUSB_ERROR_PIPE, LIBUSB_ERROR_INTERRUPTED, LIBUSB_ERROR_NO_MEM, LIBUSB_ERROR_NOT_SUPPORTED}) {
    EXPECT_EQ(LibusbErrorName(ErrnoFromLibusbError(code)), libusb_error_name(code)) << code;
  }
  // This uses the system's errno constant, so it also requires ETIMEDOUT to be a number that the
  // link knows as a time-out.
  EXPECT_EQ(LibusbErrorName(ETIMEDOUT), "LIBUSB_ERROR_TIMEOUT");
  EXPECT_EQ(LibusbErrorName(ErrnoFromTransferStatus(LIBUSB_TRANSFER_CANCELLED)), "LIBUSB_TRANSFER_CANCELLED");
  EXPECT_EQ(LibusbErrorName(ENOSPC), "") << "no libusb error stands for a full disk";
}

// Whether a 4670:9394 adapter is attached, asked of libusb directly.
bool AdapterAttached() {
  libusb_context* ctx = nullptr;
  // Where libusb cannot start, the answer is "not attached", so the tests below still run and
  // expect a null link.
  if (libusb_init(&ctx) != LIBUSB_SUCCESS) return false;
  libusb_device** list = nullptr;
  // A failure gives a negative count. The loop then does not run, and there is no list to free.
  const ssize_t n = libusb_get_device_list(ctx, &list);
  bool found = false;
  for (ssize_t i = 0; i < n; ++i) {
    libusb_device_descriptor d{};
    if (libusb_get_device_descriptor(list[i], &d) == LIBUSB_SUCCESS && d.idVendor == kAdapterVendorId &&
        d.idProduct == kAdapterProductId) {
      found = true;
    }
  }
  // The 1 also drops the reference held on each device, which has to happen before the context is
  // closed.
  if (n >= 0) libusb_free_device_list(list, 1);
  libusb_exit(ctx);
  return found;
}

TEST(OpenUsbAdapter, WithoutAnAdapterIsNullNotACrash) {
  // With real hardware attached, opening could succeed and the null checks would fail for no fault
  // of the code.
  if (AdapterAttached()) GTEST_SKIP() << "an adapter is attached to this machine";
  EXPECT_EQ(OpenUsbAdapter(), nullptr);
  EXPECT_EQ(OpenUsbAdapter(), nullptr);  // and again: nothing was left behind
  EXPECT_EQ(OpenAdapter("usb"), nullptr);
  // An empty address is expected to end like "usb" on such a machine: no link, and no error
  // thrown.
  EXPECT_EQ(OpenAdapter(""), nullptr);
}

TEST(OpenUsbAdapter, DebugLoggingDoesNotChangeTheOutcome) {
  if (AdapterAttached()) GTEST_SKIP() << "an adapter is attached to this machine";
  ::setenv("CARTIVO_USB_DEBUG", "1", 1);
  EXPECT_TRUE(UsbDebugEnabled());
  // The outcome is stored first, so the variable can be removed before anything is checked and
  // does not reach later tests.
  const bool isNull = OpenUsbAdapter() == nullptr;
  ::unsetenv("CARTIVO_USB_DEBUG");
  EXPECT_TRUE(isNull);
  // The answer changes within one process, so the variable must be looked up again on each call
  // and not remembered from the first.
  EXPECT_FALSE(UsbDebugEnabled());
}

// Addresses are matched exactly: upper case is not accepted, and "sim" lacks the colon and image
// path that a simulated adapter needs.
TEST(OpenAdapter, UnknownAddressIsNull) {
  EXPECT_EQ(OpenAdapter("bogus"), nullptr);
  EXPECT_EQ(OpenAdapter("USB"), nullptr);
  EXPECT_EQ(OpenAdapter("sim"), nullptr);
}

}  // namespace
}  // namespace cartivo
