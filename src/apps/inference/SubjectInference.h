#pragma once
// Inference mode: per subject folder, find the four structural images, run every architecture that has no
// label map yet, then fuse the label maps.
#include <string>
#include <vector>

#include "InferenceReports.h"
#include "InstallationPaths.h"
#include "RunSettings.h"

namespace halvo {

struct SubjectImages {
  std::string t1ce;
  std::string t1;
  std::string t2;
  std::string flair;
};

// The first listed path of each image, by plain substring search of the whole path: T1-Gd "_t1ce.nii.gz"
// or "_t1gd.nii.gz", T1 "_t1.nii.gz", T2 "_t2.nii.gz", FLAIR "_flair.nii.gz" or "_fl.nii.gz".
SubjectImages findSubjectImages(const std::vector<std::string>& listing);

// "t1ce", "t1", "t2", "flair" for each image not found, in this order.
std::vector<std::string> missingModalities(const SubjectImages& images);

// The subject's label map of one architecture: subject folder + "/" + subject + "_" + result + "_seg.nii.gz".
std::string labelMapPath(const RunSettings& settings, const std::string& subject, const std::string& result);
// The same map once the fusion has moved it into the subject's SegmentationsForQC folder.
std::string movedLabelMapPath(const RunSettings& settings, const std::string& subject, const std::string& result);

// True when the label map is a regular file and a whole image. A damaged one (cut short by a killed
// writer or a full disk) is named on standard error and removed, so that it is made again.
bool isWholeLabelMap(const std::string& path);

// Outside programs that run out of space may end with status 0 and a cut-short result or none. Whether the
// file system holding `path` had (next to) no space left right after the program ended.
bool isFullDiskAt(const std::string& path);
// With `full`, a result the outside program did not leave whole is a write that failed for lack of space:
// named with the reason, and the run fails.
void noteFullDisk(const std::string& result, bool full, InferenceReports& reports);

std::string deepMedicCommand(const InstallationPaths& paths, const SubjectImages& images,
                             const std::string& outputFile);
std::string frameworkInferenceCommand(const RunSettings& settings, const InstallationPaths& paths,
                                      const std::string& subject, const std::string& algorithm);

// Runs every subject of settings.subjects in order; failures of single steps go to the reports.
void runSubjectLoop(const RunSettings& settings, const InstallationPaths& paths, InferenceReports& reports);

}  // namespace halvo
