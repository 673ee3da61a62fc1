// The run log of a front end (support/log.h): opened, headed with the program,
// its version, libusb's and what it runs on, told to name USB errors as libusb
// does, and attached to the host, whose events it takes from then on. It is
// here, beside the libusb transport, because those names are the transport's;
// both front ends start their log with it.
#pragma once

#include <string>

#include "support/log.h"

namespace cartivo {

class OperationHost;

// The window: this run's log in <workFolder>/logs, the oldest beyond 20 removed
// (OpenRunLog). Returns its path; "" with `error` set when none could be made, and
// the window runs on without a log.
std::string StartRunLog(OperationHost& host, const std::string& workFolder, const std::string& program,
                        std::string* error = nullptr);

// The command line: --log FILE (appended to; "" for none) and -v (`mirror` set:
// each line also goes to it). False with `error` set when FILE cannot be opened,
// is not a regular file or a terminal, or its first line cannot be written.
bool StartCommandLog(OperationHost& host, const std::string& file, LineMirror mirror,
                     const std::string& program, std::string* error);

}  // namespace cartivo
