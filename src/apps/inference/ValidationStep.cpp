#include "ValidationStep.h"

#include <itkMacro.h>
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <fstream>
#include <iostream>
#include <sstream>

#include "FileUtils.h"
#include "ImageReading.h"
#include "RegionMetrics.h"
#include "ResultFile.h"
#include "SystemUtils.h"

namespace halvo {

namespace {

const char* const kArchitectures[] = {"deepmedic", "deepscan", "nnunet"};
const char* const kRegions[] = {"WT", "TC", "ET"};
const char* const kMetrics[] = {"Dice", "Hausdorff95", "Sensitivity", "Specificity"};

// "YYYYMMDD-hhmmss" in local time.
std::string fileTimeStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp is 8 digits, a hyphen and 6 digits, 15 characters for a four-digit year, so the
  // buffer has room to spare.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Moves a result file that cannot be used out of the way instead of writing over it: the values of every
// subject measured in earlier runs live only there.
void keepBrokenFile(const std::string& file, const std::string& reason) {
  std::string kept = file + ".bad-" + fileTimeStamp();
  // rename() replaces an existing target on POSIX systems, so a free name is looked for first: a
  // second broken file within the same second gets "-1", the next "-2".
  for (int n = 1; norvid::pathExists(kept); ++n)
    kept = file + ".bad-" + fileTimeStamp() + "-" + std::to_string(n);
  if (std::rename(file.c_str(), kept.c_str()) == 0) {
    std::cerr << "The file '" << file << "' could not be used (" << reason << "); it was renamed to '" << kept
              << "' and a new one is started.\n";
  } else {
    std::cerr << "The file '" << file << "' could not be used (" << reason
              << ") nor renamed; a new one is written in its place.\n";
  }
}

// Yields a mapping on every path that returns, so callers can add keys at once. A missing or empty
// file simply starts a new tree; a file that cannot be opened or parsed, or that holds a list or
// scalar, is moved aside first.
YAML::Node loadInternalTree(const std::string& file) {
  if (!norvid::fileExists(file))
    return YAML::Node(YAML::NodeType::Map);
  try {
    YAML::Node tree = YAML::LoadFile(file);
    if (tree.IsMap())
      return tree;
    if (tree.IsNull())  // an empty file
      return YAML::Node(YAML::NodeType::Map);
    keepBrokenFile(file, "it does not hold a mapping of subjects");
  } catch (const YAML::Exception& error) {
    keepBrokenFile(file, error.what());
  }
  return YAML::Node(YAML::NodeType::Map);
}

// The child mapping under `key`, made a mapping when it is missing or holds something else.
YAML::Node childMap(YAML::Node parent, const std::string& key) {
  // YAML::Node is a handle on shared data: assigning to `child` replaces the value inside the
  // parent, and passing `parent` by value still changes the caller's tree.
  YAML::Node child = parent[key];
  if (!child.IsMap())  // missing, or a scalar or list that cannot take keys
    child = YAML::Node(YAML::NodeType::Map);
  return parent[key];
}

// The whole tree or nothing: an earlier file stays as it was when the write fails.
bool writeTree(const std::string& file, const YAML::Node& tree) {
  std::ostringstream text;
  text << tree << "\n";
  std::string problem;
  if (!norvid::writeResultFile(file, text.str(), problem)) {
    std::cerr << "The validation results could not be written: " << problem << "\n";
    return false;
  }
  return true;
}

// Measures one subject's architectures into both trees. Every failure stays with its subject or
// architecture: the round goes on with the next.
void measureSubject(const std::string& dataDir, const std::string& subject, const std::string& key,
                    YAML::Node& validation, YAML::Node& internal) {
  const std::string folder = dataDir + "/" + subject;
  const std::string truthFile = folder + "/" + subject + "_final_seg.nii.gz";
  if (!norvid::regularFileExists(truthFile)) {
    std::cerr << "The subject '" << subject << "' does not have a final_seg file present.\n";
    return;
  }
  const ImageTypeUInt3D::Pointer truth = ReadImage<ImageTypeUInt3D>(truthFile);
  if (!truth) {
    std::cerr << "The ground truth of subject '" << subject << "' could not be read; the subject is skipped.\n";
    return;
  }
  for (const char* architecture : kArchitectures) {
    const std::string resultFile = folder + "/SegmentationsForQC/" + subject + "_" + architecture + "_seg.nii.gz";
    if (!norvid::regularFileExists(resultFile))
      continue;
    RegionMetrics metrics;
    RegionErrors hausdorffErrors;
    try {
      const ImageTypeUInt3D::Pointer result = ReadImage<ImageTypeUInt3D>(resultFile);
      if (!result) {
        std::cerr << "The " << architecture << " result of subject '" << subject
                  << "' could not be read; it is skipped.\n";
        continue;
      }
      metrics = computeRegionMetrics(truth, result, true, &hausdorffErrors);
    } catch (const itk::ExceptionObject& error) {
      std::cerr << "The " << architecture << " result of subject '" << subject
                << "' could not be measured against its ground truth: " << error.GetDescription() << "\n";
      continue;
    } catch (const std::exception& error) {
      std::cerr << "The " << architecture << " result of subject '" << subject
                << "' could not be measured against its ground truth: " << error.what() << "\n";
      continue;
    }
    YAML::Node validationArch = childMap(childMap(validation, key), architecture);
    YAML::Node internalArch = childMap(childMap(internal, subject), architecture);
    for (const char* region : kRegions) {
      // A distance that could not be measured is no value for training: the region gets none this round.
      const auto error = hausdorffErrors.find(region);
      if (error != hausdorffErrors.end()) {
        std::cerr << "The Hausdorff95 distance of region '" << region << "' of the " << architecture
                  << " result of subject '" << subject << "' could not be measured: " << error->second
                  << "; the region gets no values.\n";
        continue;
      }
      YAML::Node validationRegion = childMap(validationArch, region);
      YAML::Node internalRegion = childMap(internalArch, region);
      const MetricValues& values = metrics[region];
      for (const char* metric : kMetrics) {
        const auto found = values.find(metric);
        // A metric the result lacks (Hausdorff95 without its program) is written as 0.
        const std::string text = formatMetricValue(found != values.end() ? found->second : 0.0);
        validationRegion[metric] = text;
        internalRegion[metric] = text;
      }
    }
  }
}

}  // namespace

// The braces fill the struct by position. All three members are strings, so the compiler would not
// notice a changed order.
ValidationFiles validationFiles(const std::string& dataDir) {
  return {dataDir + "/split_info/halvo_phase2_split_1/val.csv", dataDir + "/validation.yaml",
          dataDir + "/validation_internal.yaml"};
}

// Example: "x,a\r\nb,,c," gives "a", "b", "" and "c". The empty cell between two commas counts as
// a subject and takes up a position, which shifts the keys after it.
std::vector<std::string> splitListSubjects(const std::string& text) {
  std::vector<std::string> subjects;
  bool first = true;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line, '\n')) {
    std::string clean;
    for (char c : line) {
      if (c != '\r')
        clean += c;
    }
    std::istringstream cells(clean);
    std::string cell;
    while (std::getline(cells, cell, ',')) {
      if (first)
        first = false;
      else
        subjects.push_back(cell);
    }
  }
  return subjects;
}

// The special values are spelled the YAML way, since printf would give "nan" and "inf". With 16
// digits 0.1 stays "0.1", where 17 would give "0.10000000000000001". The longest result has 23
// characters, which fits the buffer.
std::string formatMetricValue(double value) {
  if (std::isnan(value))
    return ".nan";
  if (std::isinf(value))
    return value > 0 ? ".inf" : "-.inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.16g", value);
  return text;
}

bool runValidationStep(const std::string& dataDir, const ValidationFiles& files) {
  // What a killed round was writing; this run holds the data folder's lock.
  norvid::removeTemporaryResultFiles(dataDir);
  std::ifstream in(files.splitList, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  YAML::Node validation(YAML::NodeType::Map);
  YAML::Node internal = loadInternalTree(files.internalFile);

  const std::vector<std::string> subjects = splitListSubjects(content.str());
  for (std::size_t n = 0; n < subjects.size(); ++n) {
    norvid::stopIfInterrupted();
    const std::string& subject = subjects[n];
    const std::string key = std::to_string(n);
    const YAML::Node& stored = internal;  // const lookups add no entries
    if (stored[subject])
      validation[key] = YAML::Clone(stored[subject]);
    measureSubject(dataDir, subject, key, validation, internal);
  }
  // The internal file first: it is the only store of earlier subjects. A file that cannot be written ends
  // the step, so that training never reads a result file of this round that is not there whole.
  return writeTree(files.internalFile, internal) && writeTree(files.results, validation);
}

}  // namespace halvo
