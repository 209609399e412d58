/*
 * Runs a training round in a fixed order: split list, validation step, model validation, training.
 * A failed split or model validation is reported and passed over, while a missing interpreter,
 * validation results that cannot be written or a failed training end the round with 1. The command
 * lines are built by scriptCommand, and only the training goes through runCommandWithRestart.
 */
#include "TrainingRound.h"

#include <sys/wait.h>

#include <iostream>

#include "BuildSettings.h"
#include "FileUtils.h"
#include "ShellCommand.h"
#include "ShellQuote.h"
#include "SystemUtils.h"
#include "ValidationStep.h"

namespace halvo {

namespace {

using norvid::shellQuote;

// The interpreter and the script, then each option followed by its value, every word quoted.
std::string scriptCommand(const InstallationPaths& paths, const std::string& script,
                          const std::vector<std::pair<std::string, std::string>>& options) {
  std::string command = shellQuote(paths.frameworkInterpreter) + " " + shellQuote(script);
  // Option names are fixed words from this file and go in as they are; the values carry paths and
  // user input, so they are quoted.
  for (const auto& [option, value] : options)
    command += " " + option + " " + shellQuote(value);
  return command;
}

bool endedWithRestartStatus(int status) {
  // WEXITSTATUS has a meaning only after a normal exit, and -1 is no wait status at all, so both
  // cases are ruled out first.
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == kCollaboratorRestartStatus;
}

}  // namespace

int runCommandWithRestart(const std::string& command) {
  int status = runShellCommand(command);
  // Repeats the same command for as long as the restart status comes back; any other outcome,
  // success or failure, ends the loop and is returned raw.
  while (endedWithRestartStatus(status)) {
    printToStdout("Special case, where the collaborator failing is expected, so automatically restarting.\n");
    status = runShellCommand(command);
  }
  return status;
}

int runValidationAndTraining(const RunSettings& settings, const InstallationPaths& paths) {
  const ValidationFiles files = validationFiles(settings.dataDir);
  if (!paths.frameworkInterpreterExists) {
    std::cerr << "The python virtual environment was not found, please refer to documentation to initialize it.\n";
    return 1;
  }

  if (!norvid::regularFileExists(files.splitList)) {
    const std::string split =
        scriptCommand(paths, paths.frameworkFolder + "submodules/Algorithms/halvo_ai/bin/initialize_split_info.py",
                      {{"-pp", paths.frameworkFolder + settings.trainingPlan}, {"-dp", settings.dataDir}});
    if (!commandSucceeded(runShellCommand(split)))
      std::cerr << "Initialize split did not work, continuing with validation.\n";
  }
  // Looked up again because the split step above may just have made the file. Without it the
  // validation step is skipped and the round goes on.
  if (norvid::regularFileExists(files.splitList) && !runValidationStep(settings.dataDir, files)) {
    std::cout.flush();
    std::cerr << "The validation results could not be written, so neither the model validation nor the training "
                 "is started.\n";
    return 1;
  }

  const std::vector<std::pair<std::string, std::string>> common = {{"-d", settings.dataDir},
                                                                   {"-ld", settings.loggingDir},
                                                                   {"-col", settings.collaborator},
                                                                   {"-md", settings.device}};
  auto validationOptions = common;
  validationOptions.push_back({"-p", "halvo_phase1_validate_full_glimra_trained_model_1.yaml"});
  printToStdout("Starting model validation of 3DResUNet trained on Glimra20 training data...\n");
  const std::string validation = scriptCommand(
      paths, paths.installFolder + "/OpenFederatedLearning/bin/run_halvo_validation.py", validationOptions);
  if (!commandSucceeded(runShellCommand(validation))) {
    std::cout.flush();
    std::cerr << "Couldn't complete the Glimra20 model validation task, please email " << QUILLON_CONTACT << "\n";
  }

  auto trainingOptions = common;
  trainingOptions.push_back({"-p", settings.trainingPlan + ".yaml"});
  trainingOptions.push_back({"-bsuf", files.results});
  printToStdout("Starting training...\n");
  const std::string training = scriptCommand(
      paths, paths.installFolder + "/OpenFederatedLearning/bin/run_collaborator_from_flplan.py", trainingOptions);
  // A raw wait status is 0 only for a normal exit with 0, so an end by a signal or a -1 also
  // counts as failure.
  if (runCommandWithRestart(training) != 0) {
    std::cout.flush();
    std::cerr << "Couldn't complete the training task, please email " << QUILLON_CONTACT << "\n";
    return 1;
  }
  norvid::stopIfInterrupted();
  printToStdout("Finished.\n");
  return 0;
}

}  // namespace halvo
