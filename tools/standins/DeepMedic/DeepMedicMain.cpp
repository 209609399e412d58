// Stand-in for DeepMedic: -md <model folder> -i <images, comma-separated> -o <output> [-m <mask>].
// An -o ending in ".nii.gz" or ".nii" is the label map itself; any other -o is a session folder that
// receives predictions/testApiSession/predictions/Segm.nii.gz, where the real program puts its result.
#include <iostream>
#include <string>

#include "StandinLabelMap.h"
#include "StandinSupport.h"

int main(int argc, char** argv) {
  standin::recordCall("DeepMedic", argc, argv);
  const std::string modelFolder = standin::optionValue(argc, argv, "-md");
  const std::string inputs = standin::optionValue(argc, argv, "-i");
  const std::string output = standin::optionValue(argc, argv, "-o");
  if (modelFolder.empty() || inputs.empty() || output.empty()) {
    std::cerr << "usage: DeepMedic -md <model folder> -i <image>[,<image>...] -o <output> [-m <mask>]\n";
    return 2;
  }
  if (!standin::isDirectory(modelFolder)) {
    std::cerr << "DeepMedic: model folder '" << modelFolder << "' not found\n";
    return 1;
  }
  switch (standin::requestedOutcome("DeepMedic", argc, argv)) {
    case standin::Outcome::Fail:
      std::cerr << "DeepMedic: failing as requested\n";
      return standin::failStatus();
    case standin::Outcome::NoOutput:
      return 0;
    case standin::Outcome::Normal:
      break;
  }
  const bool isFile = standin::endsWith(output, ".nii.gz") || standin::endsWith(output, ".nii");
  const std::string labelMap = isFile ? output : output + "/predictions/testApiSession/predictions/Segm.nii.gz";
  std::string error;
  if (!standin::writeTumourLabelMap(standin::split(inputs, ','), labelMap, 2.0, error)) {
    std::cerr << "DeepMedic: " << error << "\n";
    return 1;
  }
  standin::finishSlowlyIfAsked("DeepMedic", argc, argv, labelMap);
  std::cout << "DeepMedic: wrote " << labelMap << "\n";
  return 0;
}
