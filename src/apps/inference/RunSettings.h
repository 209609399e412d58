#pragma once
// Settings of one Halvo_CLI run, fixed in main before the mode switch.
#include <string>
#include <vector>

namespace halvo {

struct RunSettings {
  std::string dataDir;                     // -d, used unchanged (a trailing "/" stays)
  bool training = false;                   // -t
  std::string loggingDir;                  // -L, or dataDir + "/logs"
  std::string collaborator;                // -c, training only
  std::vector<std::string> architectures;  // -a, lower-cased, split at ",", blanks around each removed
  std::vector<std::string> fusionMethods;  // -lF, lower-cased, split at ",", blanks around each removed
  bool gpu = false;                        // -g
  std::string device = "cpu";              // value of the "-md" option of the framework scripts
  std::string trainingPlan = "halvo_phase2_2";
  std::vector<std::string> subjects;  // names of the sub-folders of dataDir, in lister order
};

}  // namespace halvo
