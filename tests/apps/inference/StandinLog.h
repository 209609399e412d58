#pragma once
// Reads the calls the stand-ins record in the file named by QUILLON_STANDIN_LOG.
#include <string>
#include <vector>

#include "StandinCalls.h"

namespace inferencetest {

using StandinCall = testsupport::StandinCall;

inline std::vector<StandinCall> readStandinLog(const std::string& logFile) {
  return testsupport::readStandinCalls(logFile);
}

std::vector<StandinCall> callsOf(const std::vector<StandinCall>& calls, const std::string& tool);

}  // namespace inferencetest
