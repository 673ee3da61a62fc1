// The command line of cartivo-cli: the global options, the command and what it was given.
#pragma once

#include <string>

#include "cli/cli.h"

namespace cartivo {

struct ParsedCommandLine {
  const CliCommand* command = nullptr;
  std::string adapter;  // a well formed address of the adapter table; "" for the default adapter
  std::string dat;      // a DAT file of known-good dumps (--dat or CARTIVO_DAT); "" for none
  bool yes = false;
  bool quiet = false;
  std::string logFile;   // --log FILE: the run's log, appended to; "" for none
  bool verbose = false;  // -v: the log's lines on stderr as well
  CommandArgs args;
};

// Parses the arguments. Returns -1 when `parsed.command` is to run; otherwise the
// exit status, after printing the help, the version or what is wrong with the usage.
int ParseCommandLine(int argc, const char* const* argv, ParsedCommandLine& parsed);

}  // namespace cartivo
