// The link failure numbers: Cartivo's own, fixed, the same on every system.
#include "support/link_errors.h"

#include <gtest/gtest.h>

#include <set>

#include "support/engine_events.h"
#include "support/status_text.h"

namespace cartivo {
namespace {

// The numbers and texts are written out here a second time, so a change to the program's table
// fails until this list is changed on purpose.
TEST(LinkErrors, EachKindHasItsFixedNumberAndText) {
  const struct {
    LinkFailure kind;
    int number;
    const char* text;
  } cases[] = {
      {LinkFailure::Io, 5, "Input/output error"},
      {LinkFailure::InvalidRequest, 22, "Invalid argument"},
      {LinkFailure::Access, 13, "Permission denied"},
      {LinkFailure::Gone, 19, "No such device"},
      {LinkFailure::NotFound, 2, "No such file or directory"},
      {LinkFailure::Busy, 16, "Device or resource busy"},
      {LinkFailure::TimedOut, 110, "Connection timed out"},
      {LinkFailure::Overflow, 75, "Value too large for defined data type"},
      {LinkFailure::Stalled, 32, "Broken pipe"},
      {LinkFailure::Interrupted, 4, "Interrupted system call"},
      {LinkFailure::NoMemory, 12, "Cannot allocate memory"},
      {LinkFailure::NotSupported, 95, "Operation not supported"},
      {LinkFailure::Cancelled, 125, "Operation canceled"},
      {LinkFailure::Protocol, 71, "Protocol error"},
  };
  // A kind added to the table without a row here stops the test at this count.
  ASSERT_EQ(LinkFailureTable().size(), std::size(cases));
  std::set<int> numbers;
  for (const auto& c : cases) {
    EXPECT_EQ(LinkErrorNumber(c.kind), c.number) << c.text;
    EXPECT_EQ(LinkErrorText(c.number), c.text) << c.number;
    // What the user reads: the table's number, whatever the system's own code was.
    EXPECT_EQ(FailureText({FailKind::Transport, -1, 0, c.number, ""}),
              "Error Code: " + std::to_string(c.number));
    // The address is printed in hexadecimal without a prefix, so 0x20000 reads 20000. The -1 in
    // the case above leaves the address out.
    EXPECT_EQ(FailureText({FailKind::Erase, 0x20000, 0, c.number, ""}),
              "Address: 20000, Error Code: " + std::to_string(c.number));
    // A set keeps one copy of a repeated number, so two kinds sharing one would leave it smaller
    // than the list.
    numbers.insert(c.number);
  }
  EXPECT_EQ(numbers.size(), std::size(cases));  // no two kinds share a number
  // The loop above goes by kind; this one goes by the table's own rows, so the lookup and the
  // table cannot drift apart.
  for (const LinkFailureRow& row : LinkFailureTable()) {
    EXPECT_EQ(row.number, LinkErrorNumber(row.kind)) << row.text;
  }
  // These constants repeat the Gone, TimedOut and Io rows and have to move with them.
  EXPECT_EQ(kLinkGone, 19);
  EXPECT_EQ(kLinkTimedOut, 110);
  EXPECT_EQ(kLinkIoError, 5);
}

TEST(LinkErrors, ANumberOutsideTheTableIsNamedAsSuch) {
  EXPECT_EQ(LinkErrorText(138), "unknown link failure 138");  // a time-out by another C library's count
  // Zero gets no special meaning as success; it is simply not in the table.
  EXPECT_EQ(LinkErrorText(0), "unknown link failure 0");
}

}  // namespace
}  // namespace cartivo
