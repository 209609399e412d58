// Halvo_CLI: inference with one or more architectures and label fusion over a prepared data tree, or the
// validation and training round of one collaborator site.
#include <algorithm>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "CmdParser.h"
#include "FileUtils.h"
#include "FolderLock.h"
#include "InferenceReports.h"
#include "InstallationLookups.h"
#include "InstallationPaths.h"
#include "PathUtils.h"
#include "RunSettings.h"
#include "ShellCommand.h"
#include "StringUtils.h"
#include "SubjectInference.h"
#include "SystemUtils.h"
#include "TrainingRun.h"

namespace {

// Joins the names of the subdirectories of `modelsFolder` with commas, for the help text of "-a":
// folders "deepmedic" and "nnunet" give "deepmedic,nnunet". With no subdirectory the result is an
// empty string.
std::string architectureRange(const std::string& modelsFolder) {
  std::string range;
  for (const std::string& name : norvid::subdirectoriesInDirectory(modelsFolder, false, false))
    range += name + ",";
  // Each name brings its own comma, so the last one is dropped. The check matters because pop_back
  // on an empty string is undefined behaviour.
  if (!range.empty())
    range.pop_back();
  return range;
}

}  // namespace

// Takes one run from its arguments to its exit status: settings are read and checked, the data
// folder is locked, then either the training round or the subject loop runs. Refused input, a lock
// that cannot be had and results that could not be written all give 1. A training run returns the
// status of its round.
int main(int argc, char** argv) {
  using norvid::CmdParser;
  CmdParser parser(argc, argv, "Halvo_CLI");
  norvid::catchInterrupts();

  const std::string modelsFolder = norvid::getDataDirectory() + "/halvo";
  // Used only as the range shown for "-a"; a name outside it is not refused in this function.
  const std::string archRange = architectureRange(modelsFolder);

  const std::string defaultArchitecture = "3dresunet";
  const std::string defaultFusion = "STAPLE";
  // Made before the parameters are declared because the help text of "-tp" quotes its default
  // training plan.
  halvo::RunSettings settings;
  parser.addRequiredParameter("d", "dataDir", CmdParser::DIRECTORY, "Dir with Read/Write access",
                              "Input data directory");
  parser.addRequiredParameter("t", "training", CmdParser::BOOL, "0 or 1", "Whether performing training or inference",
                              "1==Train and 0==Inference");
  parser.addOptionalParameter("tp", "trainPlan", CmdParser::BOOL, "YAML file", "Training plan",
                              "Defaults to '" + settings.trainingPlan + "'");
  parser.addOptionalParameter("L", "LoggingDir", CmdParser::DIRECTORY, "Dir with write access",
                              "Location of logging directory");
  parser.addOptionalParameter("a", "archs", CmdParser::STRING, archRange, "The architecture(s) to infer/train on",
                              "Only a single architecture is supported for training",
                              "Comma-separated values for multiple options", "Defaults to: " + defaultArchitecture);
  parser.addOptionalParameter("lF", "labelFuse", CmdParser::STRING, "STAPLE,ITKVoting,SIMPLE,MajorityVoting",
                              "The label fusion strategy to follow for multi-arch inference",
                              "Comma-separated values for multiple options", "Defaults to: " + defaultFusion);
  parser.addOptionalParameter("g", "gpu", CmdParser::BOOL, "0-1", "Whether to run the process on GPU or not",
                              "Defaults to '0'");
  parser.addOptionalParameter("c", "colName", CmdParser::STRING, "", "Common name of collaborator",
                              "Required for training");
  parser.setDescription("This is the CLI interface for Halvo");
  parser.AddExampleUsage("-d /path/DataForHalvo -a deepMedic,nnUNet -lF STAPLE,ITKVoting,SIMPLE -g 1 -t 0",
                         "This command performs inference using deepMedic,nnUNet using multiple fusion strategies on "
                         "GPU and saves in data directory");
  parser.AddExampleUsage("-d /path/DataForHalvo -t 1 -g 1 -c lakeside",
                         "This command starts training performs inference using deepMedic,nnUNet using multiple fusion "
                         "strategies on GPU and saves in data directory");

  parser.getParameterValueAsString("d", settings.dataDir);
  parser.getParameterValueAsBool("t", settings.training);
  // Checked before anything is created in it: an empty -d would otherwise put the logs at "/logs".
  if (!norvid::directoryExists(settings.dataDir)) {
    std::cerr << "Supplied directory name wasn't found: " << settings.dataDir << "\n";
    return 1;
  }

  // The names become parts of file names: refused before anything is written.
  std::string architectureText = defaultArchitecture;
  std::string fusionText = defaultFusion;
  // A training run ignores "-a" and "-lF", so both lists keep their defaults, "3dresunet" and
  // "STAPLE".
  if (!settings.training) {
    if (parser.hasParameter("a"))
      parser.getParameterValueAsString("a", architectureText);
    if (parser.hasParameter("lF"))
      parser.getParameterValueAsString("lF", fusionText);
    // Each list is paired with the word that names it in the error message. The text is checked as
    // typed, before it is lower-cased further down.
    const std::pair<const char*, std::string> names[] = {{"architecture", architectureText},
                                                         {"fusion method", fusionText}};
    for (const auto& [what, list] : names) {
      const std::string problem = norvid::plainWordListProblem(what, list);
      if (!problem.empty()) {
        std::cerr << problem << "\n";
        return 1;
      }
    }
  }

  // One run at a time writes into a data folder; released by the kernel however this run ends.
  norvid::FolderLock dataLock;
  std::string lockProblem;
  // Locked before the logging folder is made and the subjects are listed. The lock object lives
  // until main returns, so it also covers the training round, whose validation step relies on it
  // when it removes leftover temporary result files.
  if (!dataLock.lock(settings.dataDir, lockProblem)) {
    std::cerr << lockProblem << "\n";
    return 1;
  }

  if (parser.hasParameter("L")) {
    parser.getParameterValueAsString("L", settings.loggingDir);
  } else {
    // Only this default folder is created here; one given with "-L" is taken as it is.
    settings.loggingDir = settings.dataDir + "/logs";
    std::cout << "Using the following directory as logging directory: " << settings.loggingDir << "\n";
    norvid::createDir(settings.loggingDir);
  }

  if (settings.training) {
    if (!parser.hasParameter("c")) {
      // Standard output is buffered and standard error is not: without the flush, the line about
      // the logging directory could appear after this error.
      std::cout.flush();
      std::cerr << "Collaborator name is required to beging training; please specify this using '-c'.\n";
      return 1;
    }
    parser.getParameterValueAsString("c", settings.collaborator);
  } else if (!parser.hasParameter("a")) {
    // A notice only: the run goes on with the default architecture, as `architectureText` still
    // holds it.
    std::cerr << "Please specify at least 2 architectures on which to perform inference.\n";
  }
  if (parser.hasParameter("g"))
    parser.getParameterValueAsBool("g", settings.gpu);
  // Derived after "-g" is read, so that the device name agrees with the flag; without "-g" the
  // flag keeps its initial value from RunSettings.
  settings.device = settings.gpu ? "cuda" : "cpu";

  // Makes the case typed by the user irrelevant: "deepMedic,nnUNet" becomes "deepmedic,nnunet",
  // and the default "STAPLE" becomes "staple".
  architectureText = norvid::toLowerCase(architectureText);
  fusionText = norvid::toLowerCase(fusionText);

  const std::string installFolder = norvid::getExecutablePath();
  const std::string deepMedic = norvid::getApplicationPath("DeepMedic");
  settings.architectures = norvid::splitNameList(architectureText);
  settings.fusionMethods = norvid::splitNameList(fusionText);
  settings.subjects = norvid::subdirectoriesInDirectory(settings.dataDir, false, false);

  const halvo::InstallationPaths paths = halvo::makeInstallationPaths(installFolder, modelsFolder, deepMedic);

  if (settings.training)
    return halvo::runTrainingRound(settings, paths);

  halvo::printToStdout("Starting subject directory iteration...\n");
  // Passed by reference through the whole loop and printed once after it, so that the reports
  // stand together at the end instead of between the progress lines.
  halvo::InferenceReports reports;
  halvo::runSubjectLoop(settings, paths, reports);
  norvid::stopIfInterrupted();  // an interrupt during the last subject's own work
  std::cout.flush();
  reports.print(std::cerr);
  // Only a failed write turns the exit status into 1; other reports are printed and the run still
  // ends with 0. "Finished." is therefore never printed after a failed write.
  if (reports.writeFailed()) {
    std::cerr << "Some results could not be written (see above); they are made on the next run.\n";
    return 1;
  }
  halvo::printToStdout("Finished.\n");
  return 0;
}
