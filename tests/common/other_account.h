// Running the programs under test as another account (nobody, when the tests run
// as root).
#pragma once

#include <string>

namespace cartivo::testing {

// A copy of `program` that any account can run, wherever the build lies: a build
// inside a private folder (root's home is 0700) cannot be reached by another
// account. The copy sits in a folder of its own under the system's temporary
// folder and goes when the test process ends; one copy per program and process.
// Empty when the copy cannot be made.
std::string ReachableCopy(const std::string& program);

}  // namespace cartivo::testing
