#pragma once
// Where the outside programs and the architecture models of the installation lie, fixed for the run.
#include <string>

namespace halvo {

struct InstallationPaths {
  std::string installFolder;                // folder of the running executable, ending with "/"
  std::string modelsFolder;                 // data folder + "/halvo"; one sub-folder per architecture
  std::string deepMedic;                    // DeepMedic beside the programs
  std::string frameworkFolder;              // installFolder + "/OpenFederatedLearning/"
  std::string frameworkInterpreter;         // frameworkFolder + "/venv/bin/python"
  std::string fusionEntry;                  // installFolder + "/Quorvel/fusion_run"
  std::string fusionInterpreter;            // installFolder + "/Quorvel/venv/bin/python"
  bool frameworkInterpreterExists = false;  // tested once; every later step uses this answer
};

// Builds the framework and fusion paths by plain appending (a doubled "/" is harmless and shows in the
// echoed command lines) and tests the framework interpreter.
InstallationPaths makeInstallationPaths(const std::string& installFolder, const std::string& modelsFolder,
                                        const std::string& deepMedic);

}  // namespace halvo
