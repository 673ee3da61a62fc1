// Runs the real cartivo-cli and captures what the user sees.
#pragma once

#include <string>
#include <vector>

namespace cartivo::testing {

struct CliRun {
  int status = -1;  // exit status; 128 + N when killed by signal N
  std::string out;
  std::string err;
};

// Runs cartivo-cli with `args` (no shell involved), optional extra environment
// entries ("NAME=value"), no standard input. `interruptAfterMs` > 0 sends `signal`
// (SIGINT, Ctrl-C, unless told otherwise) then.
CliRun RunCli(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
              int interruptAfterMs = 0, int signal = 2);
// The same, with `cwd` as the program's current folder.
CliRun RunCliIn(const std::string& cwd, const std::vector<std::string>& args,
                const std::vector<std::string>& env = {});

}  // namespace cartivo::testing
