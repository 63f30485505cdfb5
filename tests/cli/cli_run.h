// Runs the real lumendrift program and collects what it said and how it ended.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace lumendrift::testing {

struct CliRun {
  int exitCode = -1;  // 128 + signal number when a signal ended it
  std::string out, err;
};

CliRun runProgram(const std::string& program, const std::vector<std::string>& arguments);
// The same, sending the program `signal` when `after` has passed, as a user's Ctrl-C would.
CliRun runProgramInterrupted(const std::string& program, const std::vector<std::string>& arguments,
                             std::chrono::milliseconds after, int signal);

}  // namespace lumendrift::testing
