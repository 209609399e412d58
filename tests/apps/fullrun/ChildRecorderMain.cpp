// Takes the place of cohortprep, Halvo_CLI and the framework interpreter in throw-away installations:
// records its argument vector (QUILLON_STANDIN_LOG) under its own file name and ends with the status the
// test asks for (QUILLON_STANDIN_FAIL, QUILLON_STANDIN_FAIL_STATUS). A normal call leaves what the real
// program would: cohortprep (and its fallback) one prepared subject "rec" under <-o>/DataForHalvo,
// Halvo_CLI a fused segmentation of each subject folder of <-d>; QUILLON_STANDIN_NOOUTPUT leaves nothing,
// QUILLON_RECORDER_CUT_SHORT (a tool name) leaves that tool's images cut short.
#include <dirent.h>

#include <cstdlib>
#include <string>

#include "FullRunTestSupport.h"

#include "StandinSupport.h"

namespace {

// Whole images, or cut short for the tool QUILLON_RECORDER_CUT_SHORT names.
void touch(const std::string& file, bool cutShort) {
  standin::makeParentFolders(file);
  fullruntest::writeOneVoxelImage(file, cutShort);
}

void leaveOutputs(const std::string& tool, int argc, char** argv) {
  const char* cut = std::getenv("QUILLON_RECORDER_CUT_SHORT");
  const bool cutShort = cut && tool == cut;
  if (tool == "cohortprep" || tool == "python") {
    const std::string subject = standin::optionValue(argc, argv, "-o") + "/DataForHalvo/rec/rec";
    for (const char* ending : {"_brain_t1ce.nii.gz", "_brain_t1.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"})
      touch(subject + ending, cutShort);
  } else if (tool == "Halvo_CLI") {
    const std::string tree = standin::optionValue(argc, argv, "-d");
    DIR* folder = opendir(tree.c_str());
    if (!folder)
      return;
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != ".." && standin::isDirectory(tree + "/" + name))
        touch(tree + "/" + name + "/SegmentationsForQC/" + name + "_fused_staple_seg.nii.gz", cutShort);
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
