#pragma once
// Confusion-matrix counts and ratios of a real against a predicted labelling (1.0 is positive, all else
// negative), and the version check against a YAML version record.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace norvid {

// Keys "TP", "FP", "TN", "FN", "RP", "PP"; empty (after a message) when the lengths differ.
std::map<std::string, std::uint64_t> confusionMatrixCounts(const std::vector<float>& real,
                                                           const std::vector<float>& predicted);
// The six counts and 22 ratios ("Accuracy", "Dice", "Sensitivity", ...); empty when the lengths differ.
std::map<std::string, float> classificationMetrics(const std::vector<float>& real, const std::vector<float>& predicted);
// Whether the toolkit's version equals the file's "Version" or lies within "Minimum".."Maximum".
// Throws when the file cannot be read or a value is missing or not a number.
bool isCompatibleVersion(const std::string& file);

}  // namespace norvid
