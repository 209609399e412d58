// Takes the place of cohortprep, Halvo_CLI and the framework interpreter in throw-away installations:
// records its argument vector (QUILLON_STANDIN_LOG) under its own file name and ends with the status the
// test asks for (QUILLON_STANDIN_FAIL, QUILLON_STANDIN_FAIL_STATUS). A normal call leaves what the real
// program would: cohortprep (and its fallback) one prepared subject "rec" under <-o>/DataForHalvo,
// Halvo_CLI a fused segmentation of each subject folder of <-d>; QUILLON_STANDIN_NOOUTPUT leaves nothing.
#include <dirent.h>

#include <fstream>

#include "StandinSupport.h"

namespace {

void touch(const std::string& file) {
  standin::makeParentFolders(file);
  std::ofstream(file, std::ios::binary) << "recorded";
}

void leaveOutputs(const std::string& tool, int argc, char** argv) {
  if (tool == "cohortprep" || tool == "python") {
    const std::string subject = standin::optionValue(argc, argv, "-o") + "/DataForHalvo/rec/rec";
    for (const char* ending : {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"})
      touch(subject + ending);
  } else if (tool == "Halvo_CLI") {
    const std::string tree = standin::optionValue(argc, argv, "-d");
    DIR* folder = opendir(tree.c_str());
    if (!folder)
      return;
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && standin::isDirectory(tree + "/" + name))
        touch(tree + "/" + name + "/SegmentationsForQC/" + name + "_fused_staple_seg.nii.gz");
    }
    closedir(folder);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string tool = standin::baseName(argv[0]);
  standin::recordCall(tool, argc, argv);
  const standin::Outcome outcome = standin::requestedOutcome(tool, argc, argv);
  if (outcome == standin::Outcome::Fail)
    return standin::failStatus();
  if (outcome == standin::Outcome::Normal)
    leaveOutputs(tool, argc, argv);
  return 0;
}
