#pragma once
// Training mode: the validation and training round of the federated-learning framework.
#include "InstallationPaths.h"
#include "RunSettings.h"

namespace halvo {

// Returns the program's exit code.
int runTrainingRound(const RunSettings& settings, const InstallationPaths& paths);

}  // namespace halvo
