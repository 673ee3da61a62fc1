// The adapter registry: turns an adapter address into an open Link. It sits
// above link/ and sim/ (it knows every kind of adapter); the layers below reach
// it only through the AdapterOpener a front end gives the Session.
#pragma once

#include <memory>
#include <string>

#include "link/link.h"

namespace cartivo {

// Opens the adapter named by `address`: "sim:PATH" for the simulated adapter,
// "" or "usb" for the first USB adapter. Null when there is none.
// `createMissingImage`: a missing sim image becomes an erased 8 MiB chip.
// `why`, when given, receives what went wrong with a simulated adapter's files.
// `readOnlyImage`: the sim's files are opened for reading only (commands that only read).
// `failure`, when given, receives the kind of what went wrong (None when it opened).
// A simulated adapter also takes its settings from the environment (CARTIVO_SIM_*).
std::unique_ptr<Link> OpenAdapter(const std::string& address, bool createMissingImage = false,
                                  std::string* why = nullptr, bool readOnlyImage = false,
                                  OpenFailure* failure = nullptr);

}  // namespace cartivo
