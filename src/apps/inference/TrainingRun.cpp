#include "TrainingRun.h"

#include <iostream>

namespace halvo {

int runTrainingRound(const RunSettings& /*settings*/, const InstallationPaths& paths) {
  if (!paths.frameworkInterpreterExists) {
    std::cerr << "The python virtual environment was not found, please refer to documentation to initialize it.\n";
    return 1;
  }
  std::cerr << "Training is not available in this build.\n";
  return 1;
}

}  // namespace halvo
