// A test that runs the real cartivo-cli against a simulated card in a folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "common/rom_builder.h"
#include "common/run_cli.h"

namespace cartivo::testing {

class CliOnSimCard : public ::testing::Test {
 protected:
  // The program on this test's card, with its work folder inside the test's folder.
  CliRun Cli(std::vector<std::string> args, std::vector<std::string> env = {}, int signalMs = 0,
             int signal = SIGINT) {
    args.insert(args.begin(), {"--adapter", "sim:" + image});
    env.push_back("CARTIVO_WORK_DIR=" + (dir / "work"));
    return RunCli(args, env, signalMs, signal);
  }

  TempDir dir;
  std::string image = dir / "card.bin";
};

}  // namespace cartivo::testing
