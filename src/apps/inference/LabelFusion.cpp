#include "LabelFusion.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "FileUtils.h"
#include "PathUtils.h"
#include "ResultFile.h"
#include "ShellCommand.h"
#include "ShellQuote.h"
#include "SubjectInference.h"

namespace halvo {

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string qcFolder(const RunSettings& settings, const std::string& subject) {
  return settings.dataDir + "/" + subject + "/SegmentationsForQC/";
}

// The map keeps its name in the QC folder; no existence check, so an odd entry never ends the run.
std::string inQcFolder(const std::string& qc, const std::string& path) {
  return qc + norvid::getFilenameBase(path, false) + ".nii.gz";
}

// The comma goes before each path but the first; no paths give an empty text.
std::string join(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths)
    text += (text.empty() ? "" : ",") + path;
  return text;
}

}  // namespace

std::string fusedLabelMapPath(const RunSettings& settings, const std::string& subject, const std::string& method) {
  // qcFolder already ends with "/", so the path holds a doubled slash. The "_fused_" part is what
  // later keeps this file out of the inputs.
  return qcFolder(settings, subject) + "/" + subject + "_fused_" + method + "_seg.nii.gz";
}

std::string fusionCommand(const InstallationPaths& paths, const std::string& inputs, const std::string& method,
                          const std::string& output) {
  using norvid::shellQuote;
  return shellQuote(paths.fusionInterpreter) + " " + shellQuote(paths.fusionEntry) + " -inputs " + shellQuote(inputs) +
         " -classes " + shellQuote(kFusionClasses) + " -method " + shellQuote(method) + " -output " +
         shellQuote(output);
}

void fuseSubjectLabelMaps(const RunSettings& settings, const InstallationPaths& paths, const std::string& subject,
                          InferenceReports& reports) {
  if (!paths.frameworkInterpreterExists || !norvid::fileExists(paths.fusionEntry))
    return;
  printToStdout("== Starting label fusion...\n");

  const std::string folder = settings.dataDir + "/" + subject;
  const std::vector<std::string> listing = norvid::filesInDirectory(folder, true);
  const std::string qc = qcFolder(settings, subject);
  norvid::createDir(qc);
  const std::string deepMedicOutput = folder + "/dmOut";
  // Its label map was copied out right after DeepMedic ran.
  if (norvid::directoryExists(deepMedicOutput))
    norvid::deleteDir(deepMedicOutput);

  std::vector<std::string> inputs;
  bool moveFailed = false;
  for (const std::string& path : listing) {
    if (!contains(path, "_seg.nii.gz") || contains(path, "final"))
      continue;
    if (!isWholeLabelMap(path))  // named and removed there
      continue;
    const std::string moved = inQcFolder(qc, path);
    // The source goes only after a whole copy; a failed copy leaves it for the next run.
    std::string problem;
    if (norvid::copyResultFile(path, moved, problem)) {
      ::unlink(path.c_str());
    } else {
      std::cerr << "The label map could not be moved into the QC folder: " << problem << "\n";
      reports.noteFailedWrite();
      moveFailed = true;
    }
    inputs.push_back(moved);
  }
  // Maps that earlier runs moved; fused maps are results, never inputs.
  for (const std::string& path : norvid::filesInDirectory(qc, true)) {
    if (contains(path, "fused") || norvid::isTemporaryResultName(path.substr(path.rfind('/') + 1)))
      continue;
    const std::string moved = inQcFolder(qc, path);
    if (norvid::regularFileExists(moved) && !isWholeLabelMap(moved))
      continue;
    if (std::find(inputs.begin(), inputs.end(), moved) == inputs.end())
      inputs.push_back(moved);
  }
  const std::string inputList = join(inputs);

  for (const std::string& method : settings.fusionMethods) {
    const std::string output = fusedLabelMapPath(settings, subject, method);
    // Never fused from a set of maps this run could not gather whole; a damaged earlier fused map goes.
    bool fused = !moveFailed;
    bool full = false;
    if (fused) {
      isWholeLabelMap(output);
      fused = commandSucceeded(runShellCommand(fusionCommand(paths, inputList, method, output)));
      full = isFullDiskAt(output);
    }
    if (fused && !isWholeLabelMap(output)) {
      std::cerr << "The fusion tool left no whole label map at '" << output << "'.\n";
      fused = false;
    }
    if (!fused) {
      noteFullDisk(output, full, reports);
      std::cerr << "=== Something went wrong with fusion for subject '" << subject << "' using fusion method '"
                << method << "'\n";
      reports.addProblem(subject, "fusion", method);
    }
  }
}

}  // namespace halvo
