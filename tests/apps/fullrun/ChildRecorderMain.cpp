// Takes the place of cohortprep, Halvo_CLI and the framework interpreter in throw-away installations:
// records its argument vector (QUILLON_STANDIN_LOG) under its own file name and ends with the status the
// test asks for (QUILLON_STANDIN_FAIL, QUILLON_STANDIN_FAIL_STATUS).
#include "StandinSupport.h"

int main(int argc, char** argv) {
  const std::string tool = standin::baseName(argv[0]);
  standin::recordCall(tool, argc, argv);
  return standin::requestedOutcome(tool, argc, argv) == standin::Outcome::Fail ? standin::failStatus() : 0;
}
