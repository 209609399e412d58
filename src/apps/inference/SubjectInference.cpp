/*
 * Takes each subject from its image files to label maps. runSubjectLoop picks the four images by
 * file name, drops a subject that lacks one, hands the rest to runArchitecture for each requested
 * entry, and calls the fusion last. A map that is already whole, in the subject folder or in
 * SegmentationsForQC, saves the run of the outside program. A failed step goes into the shared
 * InferenceReports and the loop carries on with the next one.
 */
#include "SubjectInference.h"

#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "FileUtils.h"
#include "LabelFusion.h"
#include "ResultFile.h"
#include "ShellCommand.h"
#include "ShellQuote.h"
#include "SystemUtils.h"
#include "WholeImageFile.h"

namespace halvo {

namespace {

using norvid::shellQuote;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string subjectFolder(const RunSettings& settings, const std::string& subject) {
  return settings.dataDir + "/" + subject;
}

bool alreadyInferred(const RunSettings& settings, const std::string& subject, const std::string& result) {
  bool found = false;
  // The check stands before `|| found`, so a whole map in the first place does not short-circuit
  // the look at the second, and a damaged map there is still removed.
  for (const std::string& map : {labelMapPath(settings, subject, result), movedLabelMapPath(settings, subject, result)})
    found = isWholeLabelMap(map) || found;
  return found;
}

// The free space of the file system that holds `path` (or its nearest existing folder), for this process.
unsigned long long freeBytesAt(const std::string& path) {
  std::string folder = path;
  struct statvfs info {};
  // statvfs needs an existing path, so a failed call drops the last component and tries again.
  // With only /data/s1 present, /data/s1/dmOut/mask.nii.gz is cut to /data/s1/dmOut and then to
  // /data/s1, which is measured.
  while (::statvfs(folder.c_str(), &info) != 0) {
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string::npos || slash == 0)
      return ~0ull;  // nothing to measure: never taken as full
    folder.erase(slash);
  }
  // Root may write into the blocks reserved for it.
  const unsigned long long blocks = ::geteuid() == 0 ? info.f_bfree : info.f_bavail;
  // Block counts are in units of f_frsize: 200 free blocks of 4096 bytes give 819200, which
  // isFullDiskAt takes as full, while 256 give exactly 1048576, which it does not.
  return blocks * info.f_frsize;
}

// Records the entry as the caller gave it and returns normally, so that later architectures and
// the fusion still get their turn.
void reportInferenceFailure(const std::string& subject, const std::string& entry, InferenceReports& reports) {
  std::cerr << "=== Couldn't complete the inference for " << entry << " for subject " << subject << ".\n";
  reports.addProblem(subject, "inference", entry);
}

void runDeepMedic(const RunSettings& settings, const InstallationPaths& paths, const std::string& subject,
                  const SubjectImages& images, InferenceReports& reports) {
  printToStdout("== Starting inference using DeepMedic...\n");
  if (alreadyInferred(settings, subject, "deepmedic"))
    return;
  // DeepMedic writes into dmOut, and only a map found whole is copied to the name that
  // alreadyInferred looks for.
  const std::string output = subjectFolder(settings, subject) + "/dmOut/mask.nii.gz";
  const bool succeeded = commandSucceeded(runShellCommand(deepMedicCommand(paths, images, output)));
  // Measured before a damaged map is removed and frees its space.
  const bool full = isFullDiskAt(output);
  if (!succeeded) {
    noteFullDisk(output, full, reports);
    reportInferenceFailure(subject, "deepmedic", reports);
    return;
  }
  // A zero status without a whole label map, or a copy that fails, is a failed inference all the same.
  if (const std::string damage = norvid::findWholeImageProblem(output); !damage.empty()) {
    std::cerr << "DeepMedic left no whole label map at '" << output << "': " << damage << "\n";
    noteFullDisk(output, full, reports);
    reportInferenceFailure(subject, "deepmedic", reports);
    return;
  }
  std::string problem;
  // This copy is the program's own write, so its failure counts as a failed write whatever the
  // free space was.
  if (!norvid::copyResultFile(output, labelMapPath(settings, subject, "deepmedic"), problem)) {
    std::cerr << "The DeepMedic label map could not be copied: " << problem << "\n";
    reports.noteFailedWrite();
    reportInferenceFailure(subject, "deepmedic", reports);
  }
}

void runFrameworkInference(const RunSettings& settings, const InstallationPaths& paths, const std::string& subject,
                           const std::string& entry, const std::string& algorithm, InferenceReports& reports) {
  if (alreadyInferred(settings, subject, algorithm))
    return;
  const std::string command = frameworkInferenceCommand(settings, paths, subject, algorithm);
  std::cerr << "=== \n=== Command to run: \n" << command << "\n===\n";
  const std::string map = labelMapPath(settings, subject, algorithm);
  const bool succeeded = commandSucceeded(runShellCommand(command));
  // Must come before isWholeLabelMap, which may delete a damaged map and so free the space that
  // shows why it was cut short.
  const bool full = isFullDiskAt(map);
  if (!succeeded || !isWholeLabelMap(map)) {
    noteFullDisk(map, full, reports);
    reportInferenceFailure(subject, entry, reports);
  }
}

void runArchitecture(const RunSettings& settings, const InstallationPaths& paths, const std::string& subject,
                     const SubjectImages& images, const std::string& entry, InferenceReports& reports) {
  if (entry == "deepmedic") {
    runDeepMedic(settings, paths, subject, images, reports);
    return;
  }
  // DeepMedic is handled above because it has a program of its own; the entries below need the
  // framework's interpreter and are passed over without a report when it is absent.
  if (!paths.frameworkInterpreterExists || entry == "3dunet")
    return;
  if (entry == "3dresunet") {
    printToStdout("3DResUNet inference is disabled for this release.\n");
  } else if (contains(entry, "nnunet")) {
    printToStdout("== Starting inference using nnUNet...\n");
    // The entry only has to contain the word, so "nnunet_a" runs as algorithm "nnunet" and shares
    // its label map, while a failure is reported under "nnunet_a".
    runFrameworkInference(settings, paths, subject, entry, "nnunet", reports);
  } else if (contains(entry, "deepscan")) {
    printToStdout("== Starting inference using DeepScan...\n");
    runFrameworkInference(settings, paths, subject, entry, "deepscan", reports);
  }
}

}  // namespace

void noteFullDisk(const std::string& result, bool full, InferenceReports& reports) {
  if (!full)
    return;
  // The errno of an outside program does not reach this process, so the reason is spelled out from
  // ENOSPC.
  std::cerr << "cannot write '" << result << "': " << std::strerror(ENOSPC) << "\n";
  reports.noteFailedWrite();
}

bool isFullDiskAt(const std::string& path) {
  // Less than a megabyte left: a writer of label maps has run out of space (it writes in chunks of that order).
  return freeBytesAt(path) < (1ull << 20);
}

bool isWholeLabelMap(const std::string& path) {
  // Outside programs write in place: a killed one leaves a cut-short map under its final name.
  return norvid::keepWholeImage(path, "label map");
}

SubjectImages findSubjectImages(const std::vector<std::string>& listing) {
  SubjectImages images;
  // Keeps the first match: once an image is set, later paths are ignored, whichever pattern they
  // hold. The full ending keeps the kinds apart, since "s1_t1ce.nii.gz" does not contain
  // "_t1.nii.gz".
  const auto take = [](std::string& image, const std::string& path, std::initializer_list<const char*> patterns) {
    if (!image.empty())
      return;
    for (const char* pattern : patterns) {
      if (contains(path, pattern)) {
        image = path;
        return;
      }
    }
  };
  for (const std::string& path : listing) {
    take(images.t1ce, path, {"_t1ce.nii.gz", "_t1gd.nii.gz"});
    take(images.t1, path, {"_t1.nii.gz"});
    take(images.t2, path, {"_t2.nii.gz"});
    take(images.flair, path, {"_flair.nii.gz", "_fl.nii.gz"});
  }
  return images;
}

std::vector<std::string> missingModalities(const SubjectImages& images) {
  std::vector<std::string> missing;
  if (images.t1ce.empty())
    missing.push_back("t1ce");
  if (images.t1.empty())
    missing.push_back("t1");
  if (images.t2.empty())
    missing.push_back("t2");
  if (images.flair.empty())
    missing.push_back("flair");
  return missing;
}

// Subject "s1" under "/data" with result "nnunet" gives "/data/s1/s1_nnunet_seg.nii.gz". The check
// for earlier results and both kinds of run share this name, so after a change to it maps from
// earlier runs in the subject folder would no longer be found.
std::string labelMapPath(const RunSettings& settings, const std::string& subject, const std::string& result) {
  return subjectFolder(settings, subject) + "/" + subject + "_" + result + "_seg.nii.gz";
}

std::string movedLabelMapPath(const RunSettings& settings, const std::string& subject, const std::string& result) {
  return subjectFolder(settings, subject) + "/SegmentationsForQC/" + subject + "_" + result + "_seg.nii.gz";
}

std::string deepMedicCommand(const InstallationPaths& paths, const SubjectImages& images,
                             const std::string& outputFile) {
  // One quoted word holds all four paths and nothing but position tells them apart, so the order
  // T1, T1-Gd, T2, FLAIR must stay as it is.
  const std::string inputs = images.t1 + "," + images.t1ce + "," + images.t2 + "," + images.flair;
  return shellQuote(paths.deepMedic) + " -md " +
         shellQuote(paths.modelsFolder + "/deepMedic/saved_models/brainTumorSegmentation/") + " -i " +
         shellQuote(inputs) + " -o " + shellQuote(outputFile);
}

std::string frameworkInferenceCommand(const RunSettings& settings, const InstallationPaths& paths,
                                      const std::string& subject, const std::string& algorithm) {
  // The script gets the data folder and the subject's name rather than image paths. The algorithm
  // chooses both the model folder and the plan, so "nnunet" goes with "nnunet_inference.yaml".
  return shellQuote(paths.frameworkInterpreter) + " " +
         shellQuote(paths.frameworkFolder + "/bin/run_inference_from_flplan.py") + " -d " +
         shellQuote(settings.dataDir) + " -md " + shellQuote(settings.device) + " -ld " +
         shellQuote(settings.loggingDir) + " -ip " + shellQuote(subject) + " -nmwf " +
         shellQuote(paths.modelsFolder + "/" + algorithm) + " -p " + shellQuote(algorithm + "_inference.yaml") +
         " -pwai";
}

void runSubjectLoop(const RunSettings& settings, const InstallationPaths& paths, InferenceReports& reports) {
  for (const std::string& subject : settings.subjects) {
    norvid::stopIfInterrupted();
    // Keeps the default logging folder out (and, with it, any subject whose name holds these letters).
    if (contains(subject, "logs"))
      continue;
    const SubjectImages images = findSubjectImages(norvid::filesInDirectory(subjectFolder(settings, subject), true));
    const std::vector<std::string> missing = missingModalities(images);
    // Each missing image is reported before the subject is skipped, so one run names them all.
    for (const std::string& modality : missing)
      reports.addMissingModality(subject, modality);
    if (!missing.empty())
      continue;

    printToStdout("= Starting inference for subject: ") << subject << "\n";
    // What a killed run was writing; this run holds the data folder's lock, so no other writer is.
    norvid::removeTemporaryResultFiles(subjectFolder(settings, subject));
    norvid::removeTemporaryResultFiles(subjectFolder(settings, subject) + "/SegmentationsForQC");
    // Failures do not leave this loop, so the fusion below is called even when some architectures
    // gave no map.
    for (const std::string& entry : settings.architectures) {
      runArchitecture(settings, paths, subject, images, entry, reports);
    }
    fuseSubjectLabelMaps(settings, paths, subject, reports);
  }
}

}  // namespace halvo
