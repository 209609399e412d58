#pragma once
// Reads the calls the stand-ins record in the file named by QUILLON_STANDIN_LOG.
#include <string>
#include <vector>

namespace inferencetest {

struct StandinCall {
  std::string tool;               // "DeepMedic", or the script's base name for the interpreters
  std::vector<std::string> argv;  // argv[0] included
};

std::vector<StandinCall> readStandinLog(const std::string& logFile);
std::vector<StandinCall> callsOf(const std::vector<StandinCall>& calls, const std::string& tool);

}  // namespace inferencetest
