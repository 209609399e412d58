#include "FileNameHelpers.h"

#include <cctype>
#include <vector>

#include "FileUtils.h"
#include "PathUtils.h"

namespace norvid {
namespace {

struct GuessRule {
  std::vector<const char*> words;  // lower case; any one occurring anywhere in the name matches
  QUILLON::ImageModalityType modality;
};

// Tried in this order; the first rule with a word in the name decides.
const std::vector<GuessRule>& guessRules() {
  static const std::vector<GuessRule> rules = {
      {{"_t1ce", "_t1-gad", "_t1-ce", "_t1-gd", "_t1gd", "t1gd_", "t1ce", "t1-gad", "t1-ce", "t1-gd", "t1ce.nii.gz",
        "t1gd.nii.gz"},
       QUILLON::T1Gd},
      {{"_t1", "t1_", "t1.nii.gz"}, QUILLON::T1},
      {{"_t2", "t2_", "t2.nii.gz"}, QUILLON::T2},  // FLAIR when the name also holds "flair"
      {{"_flair", "flair_", ".flair.", "flair.nii.gz", "fl.nii.gz"}, QUILLON::FLAIR},
      {{"_dti", "dti_", "_b0", "b0_"}, QUILLON::DTI},
      {{"_rad", "rad_", "radial_", "_radial", "radial.nii.gz", "rad.nii.gz"}, QUILLON::DTI_RAD},
      {{"_ax", "ax_", "axial_", "_axial", "axial.nii.gz", "ax.nii.gz"}, QUILLON::DTI_AX},
      {{"_fa", "fa_", "fractional_", "_fractional", "fractional.nii.gz", "fa.nii.gz"}, QUILLON::DTI_FA},
      {{"_tr", "tr_", "trace_", "_trace", "trace.nii.gz", "tr.nii.gz"}, QUILLON::DTI_TR},
      {{"_rcbv", "rcbv_", "_rcbv_", "rcbv"}, QUILLON::RCBV},
      {{"_psr", "psr_", "_psr_", "psr"}, QUILLON::pSR},
      {{"_ph", "ph_", "_ph_", "ph"}, QUILLON::PH},
      {{"perf", "dsc"}, QUILLON::PERFUSION},
      {{"label-map", "label", "segmentation"}, QUILLON::SEG},
      {{"ct2pet", "_ct."}, QUILLON::CT},
      {{"_pet", "pet_", "_pet_"}, QUILLON::PET},
  };
  return rules;
}

bool containsAny(const std::string& text, const std::vector<const char*>& words) {
  for (const char* word : words) {
    if (text.find(word) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace

std::string ensureNiftiExtension(const std::string& fileName) {
  std::string path, base, extension;
  splitFileName(fileName, path, base, extension);
  return extension.empty() ? fileName + ".nii.gz" : fileName;
}

QUILLON::ImageModalityType GuessImageType(const std::string& fileName) {
  // A vanished file must not end the GUI (that would lose an unsaved mask): fall back to the default.
  if (!fileExists(fileName) && !directoryExists(fileName))
    return QUILLON::DEF;

  std::string name = normalizePath(fileName);
  const std::string::size_type slash = name.rfind('/');
  if (slash != std::string::npos)
    name = name.substr(slash + 1);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }

  for (const GuessRule& rule : guessRules()) {
    if (!containsAny(name, rule.words))
      continue;
    if (rule.modality == QUILLON::T2 && name.find("flair") != std::string::npos)
      return QUILLON::FLAIR;
    return rule.modality;
  }
  return QUILLON::DEF;
}

}  // namespace norvid
