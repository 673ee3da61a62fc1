/*
 * Turns a link failure's number into its text by searching one constant table. Each row takes its
 * number from LinkErrorNumber, so the two cannot disagree. A new kind needs both a case there and
 * a row here: without the case its number falls back to 5, and its text is then the one for Io.
 */
#include "support/link_errors.h"

namespace cartivo {

namespace {
// The texts are the ones users of the Linux program have always seen beside the number.
constexpr LinkFailureRow kTable[] = {
    {LinkFailure::Io, LinkErrorNumber(LinkFailure::Io), "Input/output error"},
    {LinkFailure::InvalidRequest, LinkErrorNumber(LinkFailure::InvalidRequest), "Invalid argument"},
    {LinkFailure::Access, LinkErrorNumber(LinkFailure::Access), "Permission denied"},
    {LinkFailure::Gone, LinkErrorNumber(LinkFailure::Gone), "No such device"},
    {LinkFailure::NotFound, LinkErrorNumber(LinkFailure::NotFound), "No such file or directory"},
    {LinkFailure::Busy, LinkErrorNumber(LinkFailure::Busy), "Device or resource busy"},
    {LinkFailure::TimedOut, LinkErrorNumber(LinkFailure::TimedOut), "Connection timed out"},
    {LinkFailure::Overflow, LinkErrorNumber(LinkFailure::Overflow), "Value too large for defined data type"},
    {LinkFailure::Stalled, LinkErrorNumber(LinkFailure::Stalled), "Broken pipe"},
    {LinkFailure::Interrupted, LinkErrorNumber(LinkFailure::Interrupted), "Interrupted system call"},
    {LinkFailure::NoMemory, LinkErrorNumber(LinkFailure::NoMemory), "Cannot allocate memory"},
    {LinkFailure::NotSupported, LinkErrorNumber(LinkFailure::NotSupported), "Operation not supported"},
    {LinkFailure::Cancelled, LinkErrorNumber(LinkFailure::Cancelled), "Operation canceled"},
    {LinkFailure::Protocol, LinkErrorNumber(LinkFailure::Protocol), "Protocol error"},
};
}  // namespace

// The span points at a constant with static storage, so it stays valid for the whole run.
std::span<const LinkFailureRow> LinkFailureTable() { return kTable; }

// The texts come from the table and not from strerror, whose numbers and wording differ between
// systems: 110 gives "Connection timed out" everywhere.
std::string LinkErrorText(int number) {
  for (const LinkFailureRow& row : kTable) {
    if (row.number == number) return row.text;
  }
  return "unknown link failure " + std::to_string(number);
}

}  // namespace cartivo
