// cohortprep: runs the per-subject preprocessing pipeline for every subject of a cohort CSV and
// collects the final images into the tree that Halvo_CLI reads.
#include <exception>
#include <iostream>
#include <string>

#include "CmdParser.h"
#include "CohortPreparation.h"
#include "InstallationLookups.h"
#include "SystemUtils.h"

int main(int argc, char** argv) {
  norvid::CmdParser parser(argc, argv, "cohortprep");
  norvid::catchInterrupts();
  parser.setDescription(
      "This application calls the GlimraPipeline for all input images and stores the final and intermediate "
      "files separately");
  parser.addRequiredParameter("i", "inputCSV", norvid::CmdParser::FILE, "Input CSV file",
                              "Input CSV file which contains paths to structural images",
                              "Headers should be 'PatientID,T1,T1GD,T2,T2FLAIR'");
  parser.addRequiredParameter("o", "outputDir", norvid::CmdParser::DIRECTORY, "Directory",
                              "Output directory for final output",
                              "This will write 2 folders: 'DataForHalvo' and 'DataForQC'",
                              "Former contains only the files needed for Halvo inference/training and ",
                              "latter contains all intermediate files from this processing");

  std::string inputCsv, outputDir;
  parser.getParameterValueAsString("i", inputCsv);
  parser.getParameterValueAsString("o", outputDir);

  try {
    const int code = cohortprep::prepareCohort(inputCsv, outputDir, norvid::getApplicationPath("GlimraPipeline"));
    norvid::stopIfInterrupted();  // an interrupt during the last subject's copies
    return code;
  } catch (const std::exception& error) {
    // The shell could not be started for the pipeline: later subjects cannot be processed either.
    std::cerr << error.what() << std::endl;
    return 1;
  }
}
