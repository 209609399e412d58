// fullrun: prepares a cohort with cohortprep, then segments the prepared tree with Halvo_CLI in inference
// mode. Both run as child processes from this program's folder, one after the other.
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "BuildSettings.h"
#include "CmdParser.h"
#include "FileUtils.h"
#include "FolderLock.h"
#include "FullRunCommands.h"
#include "FullRunResults.h"
#include "InstallationLookups.h"
#include "PathUtils.h"
#include "StringUtils.h"
#include "SystemUtils.h"

int main(int argc, char** argv) {
  using norvid::CmdParser;
  CmdParser parser(argc, argv, "fullrun");
  norvid::catchInterrupts();

  // A missing architecture folder ends the program here, before any option (built-ins too) is read.
  const std::string architectureFolder = norvid::getDataDirectory() + "/halvo";
  const std::string architectureRange =
      fullrun::joinArchitectureNames(norvid::subdirectoriesInDirectory(architectureFolder, false, false));

  const std::string defaultArchitectures = "3dresunet";
  const std::string defaultFusionMethods = "STAPLE";
  std::string architectures = defaultArchitectures;
  std::string fusionMethods = defaultFusionMethods;
  bool gpu = false;

  parser.setDescription(
      "This application calls the GlimraPipeline for all input images and stores the final and intermediate "
      "files separately");
  parser.addRequiredParameter("i", "inputCSV", CmdParser::FILE, "Input CSV file",
                              "Input CSV file which contains paths to structural images",
                              "Headers should be 'PatientID,T1,T1GD,T2,T2FLAIR'");
  parser.addRequiredParameter("o", "outputDir", CmdParser::DIRECTORY, "Directory", "Output directory for final output",
                              "This will write 2 folders: 'DataForHalvo' and 'DataForQC'",
                              "Former contains only the files needed for Halvo inference/training and ",
                              "latter contains all intermediate files from this processing");
  parser.addOptionalParameter("a", "archs", CmdParser::STRING, architectureRange,
                              "The architecture(s) to infer/train on",
                              "Only a single architecture is supported for training",
                              "Comma-separated values for multiple options", "Defaults to: " + defaultArchitectures);
  parser.addOptionalParameter("lF", "labelFuse", CmdParser::STRING, "STAPLE,ITKVoting,SIMPLE,MajorityVoting",
                              "The label fusion strategy to follow for multi-arch inference",
                              "Comma-separated values for multiple options", "Defaults to: " + defaultFusionMethods);
  parser.addOptionalParameter("g", "gpu", CmdParser::BOOL, "0-1", "Whether to run the process on GPU or not",
                              "Defaults to '0'");
  parser.addOptionalParameter("L", "LoggingDir", CmdParser::DIRECTORY, "Dir with write access",
                              "Location of logging directory");

  const std::string cohortprepPath = norvid::getApplicationPath("cohortprep");

  // The first query runs the parser's checks and built-in options.
  std::string inputCsv, outputDir;
  parser.getParameterValueAsString("i", inputCsv);
  parser.getParameterValueAsString("o", outputDir);

  // Halvo_CLI puts both names into file names: refused before any folder is made or a stage runs.
  const std::pair<const char*, const char*> nameOptions[] = {{"architecture", "a"}, {"fusion method", "lF"}};
  for (const auto& [what, option] : nameOptions) {
    std::string names;
    if (parser.hasParameter(option))
      parser.getParameterValueAsString(option, names);
    const std::string problem = norvid::plainWordListProblem(what, names);
    if (!problem.empty()) {
      std::cerr << problem << "\n";
      return 1;
    }
  }

  // One run at a time in an output folder; cohortprep and Halvo_CLI, started from here, work under this lock.
  norvid::FolderLock outputLock;
  std::string lockProblem;
  norvid::createDir(outputDir);
  if (!outputLock.lock(outputDir, lockProblem)) {
    std::cerr << lockProblem << "\n";
    return 1;
  }

  // The logging folder is handed to neither stage.
  std::string loggingDir;
  if (parser.hasParameter("L")) {
    parser.getParameterValueAsString("L", loggingDir);
  } else {
    std::string temporary = norvid::createTemporaryDirectory();
    if (!temporary.empty() && temporary.back() == '/')
      temporary.pop_back();
    loggingDir = temporary + "/logs";
    std::cout << "Using the following directory as logging directory: " << loggingDir << "\n";
    norvid::createDir(loggingDir);
  }

  // Handed on as typed: Halvo_CLI splits and lower-cases them.
  if (parser.hasParameter("a")) {
    parser.getParameterValueAsString("a", architectures);
  } else {
    std::cerr << "Please specify at least 2 architectures on which to perform inference.\n";
  }
  if (parser.hasParameter("lF"))
    parser.getParameterValueAsString("lF", fusionMethods);
  if (parser.hasParameter("g"))
    parser.getParameterValueAsBool("g", gpu);

  if (fullrun::runCommand(fullrun::cohortprepCommand(cohortprepPath, inputCsv, outputDir)) != 0) {
    const std::string interpreter = norvid::getExecutablePath() + "/OpenFederatedLearning/venv/bin/python";
    const std::string script = fullrun::fallbackScriptPath(cohortprepPath);
    if (fullrun::runCommand(fullrun::fallbackCommand(interpreter, script, inputCsv, outputDir)) != 0) {
      std::cerr << "There was an issue running cohortprep, contact '" << QUILLON_CONTACT << "' for troubleshooting."
                << "\n";
      return 1;
    }
  }

  // Single subjects may fail, but a run that prepared or segmented none of its own subjects did not succeed,
  // whatever earlier runs left in the tree.
  const std::string preparedTree = outputDir + "/DataForHalvo";
  const std::vector<std::string> subjects = fullrun::cohortSubjects(inputCsv);
  if (fullrun::countPreparedSubjects(preparedTree, subjects) == 0) {
    std::cerr << "No subject of '" << inputCsv << "' was prepared in '" << preparedTree
              << "', so there is nothing to segment.\n";
    return 1;
  }

  const std::string halvoPath = norvid::getApplicationPath("Halvo_CLI");
  if (fullrun::runCommand(fullrun::halvoCommand(halvoPath, outputDir, architectures, fusionMethods, gpu)) != 0) {
    std::cerr << "There was an issue running Halvo_CLI, contact '" << QUILLON_CONTACT << "' for troubleshooting."
              << "\n";
    return 1;
  }
  if (fullrun::countSegmentedSubjects(preparedTree, subjects) == 0) {
    std::cerr << "Halvo_CLI wrote no whole segmentation for any subject of '" << inputCsv << "' in '" << preparedTree
              << "'.\n";
    return 1;
  }
  std::cout << "Successfully finished.\n";
  return 0;
}
