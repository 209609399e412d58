// Stand-in for the federated-learning framework's interpreter (OpenFederatedLearning/venv/bin/python).
// The first argument names the script; its file must exist, as for a real interpreter, and its base name
// selects what the stand-in does. Other scripts are recorded and handed to the system's python3, as a
// real interpreter would run them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "StandinLabelMap.h"
#include "StandinSupport.h"

namespace {

namespace fs = std::filesystem;

// Passing an error code makes an unreadable or missing folder yield an empty list instead of an
// exception. Directory order is unspecified, so sorting keeps the choice of images and the order
// of the split file repeatable.
std::vector<std::string> sortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// An empty device is refused too, so runInference can leave -md out of its check for missing
// options.
bool validDevice(const std::string& device) {
  return device == "cpu" || device == "cuda";
}

int missingOption(const std::string& script, const std::string& option) {
  std::cerr << script << ": error: the following arguments are required: " << option << "\n";
  return 2;
}

// -d data -md device -ld logs -ip subject -nmwf model folder -p <alg>_inference.yaml -pwai
int runInference(const std::string& script, int argc, char** argv) {
  // Searching starts at index 2 because argv[0] is the interpreter and argv[1] the script.
  const std::string dataDir = standin::optionValue(argc, argv, "-d", 2);
  const std::string device = standin::optionValue(argc, argv, "-md", 2);
  const std::string subject = standin::optionValue(argc, argv, "-ip", 2);
  const std::string modelFolder = standin::optionValue(argc, argv, "-nmwf", 2);
  const std::string plan = standin::optionValue(argc, argv, "-p", 2);
  // The map is walked in key order, so when several options are missing, the first of -d, -ip,
  // -nmwf and -p is reported.
  for (const auto& [option, value] :
       std::map<std::string, std::string>{{"-d", dataDir}, {"-ip", subject}, {"-nmwf", modelFolder}, {"-p", plan}}) {
    if (value.empty())
      return missingOption(script, option);
  }
  if (!validDevice(device)) {
    std::cerr << script << ": error: argument -md: invalid choice: '" << device << "'\n";
    return 2;
  }
  const std::string suffix = "_inference.yaml";
  // The length test refuses a plan that is nothing but the suffix, which would leave an empty
  // algorithm name. "nnunet_inference.yaml" passes and gives "nnunet".
  if (!standin::endsWith(plan, suffix) || plan.size() == suffix.size()) {
    std::cerr << script << ": unknown inference plan '" << plan << "'\n";
    return 1;
  }
  const std::string algorithm = plan.substr(0, plan.size() - suffix.size());
  if (!standin::isDirectory(modelFolder)) {
    std::cerr << script << ": model folder '" << modelFolder << "' not found\n";
    return 1;
  }
  const std::string subjectFolder = dataDir + "/" + subject;
  if (!standin::isDirectory(subjectFolder)) {
    std::cerr << script << ": subject folder '" << subjectFolder << "' not found\n";
    return 1;
  }
  // T1, T1-Gd, T2, FLAIR, found by the endings of the prepared data tree.
  const std::vector<std::vector<std::string>> endings = {
      {"_t1.nii.gz"}, {"_t1ce.nii.gz", "_t1gd.nii.gz"}, {"_t2.nii.gz"}, {"_flair.nii.gz", "_fl.nii.gz"}};
  // One slot per modality, in the order writeTumourLabelMap expects its images.
  std::vector<std::string> images(endings.size());
  for (const std::string& name : sortedEntries(subjectFolder)) {
    for (std::size_t m = 0; m < endings.size(); ++m) {
      for (const std::string& ending : endings[m]) {
        // A filled slot is not replaced, so the first name in sorted order wins: with both
        // S1_t1ce.nii.gz and S1_t1gd.nii.gz present, the former is used. The leading underscore
        // and full ending keep S1_t1ce.nii.gz out of the T1 slot.
        if (images[m].empty() && standin::endsWith(name, ending))
          images[m] = subjectFolder + "/" + name;
      }
    }
  }
  // writeTumourLabelMap would replace an empty entry by the first readable image, so an incomplete
  // subject has to be refused here.
  for (const std::string& image : images) {
    if (image.empty()) {
      std::cerr << script << ": subject '" << subject << "' lacks one of the four structural images\n";
      return 1;
    }
  }
  // Brightness thresholds in standard deviations above the mean FLAIR. They differ so that the
  // algorithms can produce different label maps from the same subject; any other algorithm name
  // uses 2.0.
  const std::map<std::string, double> sigmas = {{"nnunet", 1.8}, {"deepscan", 2.2}};
  const auto found = sigmas.find(algorithm);
  // Subject S1 with nnunet gives S1/S1_nnunet_seg.nii.gz under the data folder. The "_seg" ending
  // matches none of the image endings, so a later run does not take a result for an input.
  const std::string output = subjectFolder + "/" + subject + "_" + algorithm + "_seg.nii.gz";
  std::string error;
  if (!standin::writeTumourLabelMap(images, output, found == sigmas.end() ? 2.0 : found->second, error)) {
    std::cerr << script << ": " << error << "\n";
    return 1;
  }
  standin::finishSlowlyIfAsked(script, argc, argv, output);
  std::cout << "Inference with " << algorithm << " written to " << output << "\n";
  return 0;
}

// -pp plan folder -dp data: writes the validation split with every subject that has a ground truth.
int runSplit(const std::string& script, int argc, char** argv) {
  // The plan folder only has to be named; it is not opened.
  const std::string planFolder = standin::optionValue(argc, argv, "-pp", 2);
  const std::string dataDir = standin::optionValue(argc, argv, "-dp", 2);
  if (planFolder.empty())
    return missingOption(script, "-pp");
  if (dataDir.empty())
    return missingOption(script, "-dp");
  if (!standin::isDirectory(dataDir)) {
    std::cerr << script << ": data folder '" << dataDir << "' not found\n";
    return 1;
  }
  const std::string splitFile = dataDir + "/split_info/halvo_phase2_split_1/val.csv";
  standin::makeParentFolders(splitFile);
  std::ofstream out(splitFile, std::ios::binary);
  out << "subject_id\n";
  // The listing also holds split_info, created just above, and possibly loose files. They drop out
  // unless they contain a ground truth named after themselves, as in S1/S1_final_seg.nii.gz.
  for (const std::string& subject : sortedEntries(dataDir)) {
    if (standin::isReadableFile(dataDir + "/" + subject + "/" + subject + "_final_seg.nii.gz"))
      out << subject << "\n";
  }
  // If the folder or file could not be created, the stream is in a failed state and the status is
  // 1.
  return out ? 0 : 1;
}

// Validation (-d -ld -col -md -p) and collaborator training (the same and -bsuf).
int runRound(const std::string& script, int argc, char** argv, bool training) {
  // A round only checks its arguments and the data folder; it writes no model or result. Options
  // are tested in list order, so -bsuf is reported last and only for training.
  std::vector<std::string> required = {"-d", "-ld", "-col", "-md", "-p"};
  if (training)
    required.push_back("-bsuf");
  for (const std::string& option : required) {
    if (standin::optionValue(argc, argv, option, 2).empty())
      return missingOption(script, option);
  }
  if (!validDevice(standin::optionValue(argc, argv, "-md", 2))) {
    std::cerr << script << ": error: argument -md: invalid choice\n";
    return 2;
  }
  if (!standin::isDirectory(standin::optionValue(argc, argv, "-d", 2))) {
    std::cerr << script << ": data folder not found\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script;
  // The condition tests whether a status is present, not its value, so a requested silent ending
  // with status 0 also stops here.
  if (const auto status = standin::startScript(argc, argv, script))
    return *status;
  if (script == "run_inference_from_flplan.py")
    return runInference(script, argc, argv);
  if (script == "initialize_split_info.py")
    return runSplit(script, argc, argv);
  if (script == "run_halvo_validation.py")
    return runRound(script, argc, argv, false);
  if (script == "run_collaborator_from_flplan.py")
    return runRound(script, argc, argv, true);
  // execv needs a null-terminated array of non-const pointers. Only argv[0] is replaced; the
  // script path and its arguments pass through unchanged.
  std::vector<char*> args{const_cast<char*>("python3")};
  for (int i = 1; i < argc; ++i)
    args.push_back(argv[i]);
  args.push_back(nullptr);
  // On success execv replaces this process and does not return, so the lines below run only when
  // python3 could not be started. 127 is the status shells use for a command that is not found.
  execv("/usr/bin/python3", args.data());
  std::cerr << "python stand-in: cannot start /usr/bin/python3 for '" << script << "'\n";
  return 127;
}
