#include "CohortPreparation.h"

#include <fstream>
#include <iostream>
#include <vector>

#include "FileUtils.h"
#include "PathUtils.h"
#include "ShellQuote.h"
#include "SystemUtils.h"

namespace cohortprep {

namespace {

std::string cell(const CohortRow& row, const std::string& key) {
  const auto found = row.find(key);
  return found == row.end() ? std::string() : found->second;
}

// Copies the first source present; false when none is present or the copy failed.
bool copyFirstPresent(const std::vector<std::string>& sources, const std::string& destination) {
  for (const std::string& source : sources) {
    if (norvid::regularFileExists(source)) {
      // copyFile removes a partial destination, so a failed copy never looks like a finished image.
      return norvid::copyFile(source, destination);
    }
  }
  return false;
}

}  // namespace

bool collectFinalOutputs(const std::string& qcFolder, const std::string& halvoFolder, const std::string& id) {
  const std::string qc = qcFolder + "/";
  const std::string final = halvoFolder + "/" + id;
  bool missing = false;

  // The contrast image keeps an existing copy; the pipeline names it T1CE or T1GD.
  if (!norvid::regularFileExists(final + "_brain_t1ce.nii.gz") &&
      !copyFirstPresent({qc + "brain_T1CE.nii.gz", qc + "brain_T1GD.nii.gz"}, final + "_brain_t1ce.nii.gz")) {
    missing = true;
  }
  if (!norvid::regularFileExists(final + "_brain_t1.nii.gz") &&
      !copyFirstPresent({qc + "brain_T1.nii.gz"}, final + "_brain_t1.nii.gz")) {
    missing = true;
  }
  // T2 and FLAIR are always taken from the pipeline's output, whatever the prepared folder holds.
  if (!copyFirstPresent({qc + "brain_T2.nii.gz"}, final + "_brain_t2.nii.gz")) {
    missing = true;
  }
  if (!copyFirstPresent({qc + "brain_FL.nii.gz"}, final + "_brain_flair.nii.gz")) {
    missing = true;
  }
  return missing;
}

std::string pipelineCommandLine(const std::string& pipelinePath, const CohortRow& row, const std::string& qcFolder) {
  using norvid::shellQuote;
  return shellQuote(pipelinePath) + " -t1 " + shellQuote(cell(row, "T1")) + " -t1c " + shellQuote(cell(row, "T1GD")) +
         " -t2 " + shellQuote(cell(row, "T2")) + " -fl " + shellQuote(cell(row, "FLAIR")) + " -o " +
         shellQuote(qcFolder) + " -s " + shellQuote("1");
}

bool isUsableSubjectId(const std::string& id) {
  return !id.empty() && id != "." && id != ".." && id.find('/') == std::string::npos;
}

int prepareCohort(const std::string& inputCsv, const std::string& outputDir, const std::string& pipelinePath) {
  std::vector<std::size_t> lineNumbers;
  const std::vector<CohortRow> rows = parseCohortCsv(inputCsv, &lineNumbers);
  if (rows.empty()) {
    std::cerr << "Parsed CSV data structure is empty, cannot proceed.\n";
    return 1;
  }

  const std::string qcTree = norvid::normalizePath(outputDir + "/DataForQC");
  const std::string halvoTree = norvid::normalizePath(outputDir + "/DataForHalvo");
  // createDir reports nothing, so a missing parent of the output folder is only seen here.
  for (const std::string& folder : {outputDir, qcTree, halvoTree}) {
    norvid::createDir(folder);
    if (!norvid::directoryExists(folder)) {
      std::cerr << "Could not create the folder '" << folder << "', cannot proceed.\n";
      return 1;
    }
  }

  if (!norvid::fileExists(pipelinePath)) {
    std::cerr << "GlimraPipeline was not found in the installation, cannot proceed.\n";
    return 1;
  }

  for (std::size_t r = 0; r < rows.size(); ++r) {
    const CohortRow& row = rows[r];
    const std::string id = cell(row, "ID");
    if (!isUsableSubjectId(id)) {
      // The identifier names the subject's folders; it must not lead out of the output tree.
      std::cerr << "The subject identifier '" << id << "' on line " << lineNumbers[r]
                << " of the CSV cannot be used as a folder name, skipping that row.\n";
      continue;
    }
    std::cout << "Started processing subject '" << id << "'" << std::endl;

    const std::string qcFolder = qcTree + "/" + id;
    const std::string halvoFolder = halvoTree + "/" + id;
    norvid::createDir(qcFolder);
    norvid::createDir(halvoFolder);

    if (collectFinalOutputs(qcFolder, halvoFolder, id)) {
      const std::string output = norvid::getCommandOutput(pipelineCommandLine(pipelinePath, row, qcFolder));
      std::ofstream log(qcFolder + "/log.txt", std::ios::binary | std::ios::trunc);
      log << output;
    }
    if (collectFinalOutputs(qcFolder, halvoFolder, id)) {
      std::cerr << "GlimraPipeline failed for subject '" << id << "'" << std::endl;
    }
  }
  return 0;
}

}  // namespace cohortprep
