/*
 * Derives the framework and fusion locations from the installation folder and records once whether
 * the framework interpreter exists.
 */
#include "InstallationPaths.h"

#include "FileUtils.h"

namespace halvo {

InstallationPaths makeInstallationPaths(const std::string& installFolder, const std::string& modelsFolder,
                                        const std::string& deepMedic) {
  InstallationPaths paths;
  paths.installFolder = installFolder;
  paths.modelsFolder = modelsFolder;
  paths.deepMedic = deepMedic;
  paths.frameworkFolder = installFolder + "/OpenFederatedLearning/";
  // With "/opt/h/" as the installation folder this becomes
  // "/opt/h//OpenFederatedLearning//venv/bin/python".
  paths.frameworkInterpreter = paths.frameworkFolder + "/venv/bin/python";
  paths.fusionEntry = installFolder + "/Quorvel/fusion_run";
  paths.fusionInterpreter = installFolder + "/Quorvel/venv/bin/python";
  // The test has to follow the assignment of the interpreter path above.
  paths.frameworkInterpreterExists = norvid::fileExists(paths.frameworkInterpreter);
  return paths;
}

}  // namespace halvo
