// The adapter the window opens: CARTIVO_ADAPTER from the environment, so that
// the program's own command line stays free for its start modes; without it,
// the adapter table's default adapter.
#pragma once

#include <string>

namespace cartivo {

// The address for `fromEnvironment` (CARTIVO_ADAPTER's value, null when it is
// not set). "" with `refusal` set to what to tell the user when the value is of
// no form of the adapter table; an address of a form that is not well formed
// (a form that takes a path, given without one) is taken, and the window says
// why nothing opens there.
std::string WindowAdapterAddress(const char* fromEnvironment, std::string& refusal);

}  // namespace cartivo
