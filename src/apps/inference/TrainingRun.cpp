/*
 * Forwards a training run unchanged to the code that carries out the round.
 */
#include "TrainingRun.h"

#include "TrainingRound.h"

namespace halvo {

int runTrainingRound(const RunSettings& settings, const InstallationPaths& paths) {
  return runValidationAndTraining(settings, paths);
}

}  // namespace halvo
