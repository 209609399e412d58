/*
 * Selects one tool's calls by exact name, as copies in their given order, or an empty vector when
 * none match.
 */
#include "StandinLog.h"

namespace inferencetest {

std::vector<StandinCall> callsOf(const std::vector<StandinCall>& calls, const std::string& tool) {
  std::vector<StandinCall> selected;
  for (const StandinCall& call : calls) {
    if (call.tool == tool)
      selected.push_back(call);
  }
  return selected;
}

}  // namespace inferencetest
