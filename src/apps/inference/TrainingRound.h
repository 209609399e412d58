#pragma once
// The validation and training round of the federated-learning framework for one collaborator site.
#include <string>

#include "InstallationPaths.h"
#include "RunSettings.h"

namespace halvo {

// Exit status with which the framework's collaborator asks to be started again.
constexpr int kCollaboratorRestartStatus = 154;

// Runs the command through the shell; while it ends normally with the restart status, says so on standard
// output and runs it again. Returns the raw wait status of the last run (0 only for a normal exit 0).
int runCommandWithRestart(const std::string& command);

// Split list (made if missing), validation step, model validation, collaborator training. Returns the
// program's exit code: 0 when training ended with status 0, else 1 (also when a validation result file could
// not be written: nothing after it runs).
int runValidationAndTraining(const RunSettings& settings, const InstallationPaths& paths);

}  // namespace halvo
