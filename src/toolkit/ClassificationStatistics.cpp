/*
 * Tallies a real against a predicted labelling, derives ratios from the tally, and checks the
 * toolkit's version against a YAML record. classificationMetrics builds on confusionMatrixCounts
 * and then fills one map step by step, some ratios reading entries stored by earlier ones. The
 * label functions answer unequal lengths with an empty map, while the version check answers bad
 * input with an exception.
 */
#include "ClassificationStatistics.h"

#include <yaml-cpp/yaml.h>

#include <iostream>

#include "StringUtils.h"
#include "Version.h"

namespace norvid {

namespace {

bool sizesMatch(const std::vector<float>& real, const std::vector<float>& predicted) {
  if (real.size() != predicted.size()) {
    std::cerr << "The sizes of the real and predicted labels do not match; exiting.\n";
    return false;
  }
  return true;
}

// "0.1.10" -> 110: the dots are dropped and the digits read as one number; throws when there are none.
int versionNumber(const std::string& text) {
  return std::stoi(replaceString(text, ".", ""));
}

}  // namespace

std::map<std::string, std::uint64_t> confusionMatrixCounts(const std::vector<float>& real,
                                                           const std::vector<float>& predicted) {
  std::map<std::string, std::uint64_t> counts;
  if (!sizesMatch(real, predicted)) {
    return counts;
  }
  std::uint64_t tp = 0, fp = 0, tn = 0, fn = 0, rp = 0, pp = 0;
  // Labels {1, 1, 0, 0} against {1, 0, 0, 1} give one each of TP, FN, TN and FP, with RP and PP at
  // 2.
  for (std::size_t i = 0; i < real.size(); ++i) {
    const float r = real[i];
    const float p = predicted[i];
    const bool realPositive = r == 1.0f;
    rp += realPositive ? 1 : 0;
    pp += p == 1.0f ? 1 : 0;
    if (r == p) {
      (realPositive ? tp : tn) += 1;
    } else {
      (realPositive ? fn : fp) += 1;
    }
  }
  counts["TP"] = tp;
  counts["FP"] = fp;
  counts["TN"] = tn;
  counts["FN"] = fn;
  counts["RP"] = rp;
  counts["PP"] = pp;
  return counts;
}

std::map<std::string, float> classificationMetrics(const std::vector<float>& real,
                                                   const std::vector<float>& predicted) {
  std::map<std::string, float> m;
  if (!sizesMatch(real, predicted)) {
    return m;
  }
  for (const auto& count : confusionMatrixCounts(real, predicted)) {
    // From 16777217 on, a float can no longer hold every whole number, so larger counts may be
    // rounded here.
    m[count.first] = static_cast<float>(count.second);
  }
  const float n = static_cast<float>(real.size());
  // Zero denominators are left to float division (NaN or infinity) on purpose: callers report them as is.
  m["Accuracy"] = (m["TP"] + m["TN"]) / (m["TP"] + m["TN"] + m["FP"] + m["FN"]);
  m["PPV"] = m["TP"] / (m["TP"] + m["FP"]);
  m["Precision"] = m["PPV"];
  m["FDR"] = m["FP"] / m["PP"];
  m["FOR"] = m["FN"] / (n - m["PP"]);
  m["NPV"] = m["TN"] / (n - m["PP"]);
  m["Prevalence"] = m["RP"] / n;
  m["TPR"] = m["TP"] / (m["TP"] + m["FN"]);
  m["Sensitivity"] = m["TPR"];
  m["Recall"] = m["TPR"];
  m["POD"] = m["TPR"];
  m["FPR"] = m["FP"] / (n - m["RP"]);
  m["Fall-Out"] = m["FPR"];
  m["FNR"] = m["FN"] / m["RP"];
  m["MR"] = m["FNR"];
  m["TNR"] = m["TN"] / (m["TN"] + m["FP"]);
  m["Specificity"] = m["TNR"];
  // These read ratios stored above, and operator[] would quietly insert 0 for a key not yet there,
  // so the order of the assignments matters.
  m["LR+"] = m["TPR"] / m["FPR"];
  m["LR-"] = m["FNR"] / m["TNR"];
  m["DOR"] = m["LR+"] / m["LR-"];
  m["Dice"] = (m["TP"] + m["TP"]) / (m["TP"] + m["TP"] + m["FP"] + m["FN"]);
  m["JR"] = m["TP"] / (m["TP"] + m["FP"] + m["FN"]);
  return m;
}

bool isCompatibleVersion(const std::string& file) {
  const YAML::Node record = YAML::LoadFile(file);
  const int version = versionNumber(record["Version"].as<std::string>());
  const int minimum = versionNumber(record["Minimum"].as<std::string>());
  const int maximum = versionNumber(record["Maximum"].as<std::string>());
  const int ours = versionNumber(versionText);
  // An exact match passes even when it lies outside the range; both ends of the range belong to
  // it.
  return ours == version || (minimum <= ours && ours <= maximum);
}

}  // namespace norvid
