#pragma once
// Reads the calls the outside-program stand-ins record in the file named by QUILLON_STANDIN_LOG: one line
// per call, the tool name then every word of argv, tab-separated, with \t, \n and \\ escaped.
#include <string>
#include <vector>

namespace testsupport {

struct StandinCall {
  std::string tool;               // the stand-in's name, or the script's base name for the interpreters
  std::vector<std::string> argv;  // argv[0] included
};

// The calls in the order they were made; none when the file is missing.
std::vector<StandinCall> readStandinCalls(const std::string& logFile);
// The tool names of the calls, in order.
std::vector<std::string> toolsOf(const std::vector<StandinCall>& calls);

}  // namespace testsupport
