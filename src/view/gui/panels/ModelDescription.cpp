/*
 * Turns one YAML file into three display texts. read starts with the placeholder in every field
 * and returns it unchanged when the path is a folder, the file fails to load or its top level is
 * no mapping. Past those checks scalarText looks up each key by itself, so one bad value costs
 * only its own field.
 */
#include "ModelDescription.h"

#include <yaml-cpp/yaml.h>

#include "FileUtils.h"
#include "Logging.h"
#include "StartupGlobals.h"

namespace {
const char* const kNotAvailable = "N.A.";

void logProblem(const std::string& path, const std::string& problem) {
  norvid::Logging(norvid::userLogFile, "Model description '" + path + "': " + problem);
}

std::string scalarText(const YAML::Node& top, const char* key, const std::string& path) {
  const YAML::Node value = top[key];
  if (!value.IsDefined() || value.IsNull()) {
    logProblem(path, std::string("no value for '") + key + "'");
    return kNotAvailable;
  }
  if (!value.IsScalar()) {
    logProblem(path, std::string("the value of '") + key + "' is not a text");
    return kNotAvailable;
  }
  // The text as written in the file, with no number conversion: 010 stays "010".
  return value.Scalar();
}
}  // namespace

ModelDescription ModelDescription::read(const std::string& path) {
  ModelDescription result{kNotAvailable, kNotAvailable, kNotAvailable};
  if (norvid::directoryExists(path)) {
    logProblem(path, "a folder, not a description");
    return result;
  }
  YAML::Node top;
  try {
    top = YAML::LoadFile(path);
  } catch (const std::exception& e) {
    logProblem(path, std::string("cannot be read as YAML: ") + e.what());
    return result;
  }
  // An empty file loads as a null node and ends here too.
  if (!top.IsMap()) {
    logProblem(path, "the top level is not a mapping");
    return result;
  }
  result.subjects = scalarText(top, "subjects", path);
  result.timestamp = scalarText(top, "timestamp", path);
  result.architecture = scalarText(top, "architecture", path);
  return result;
}
