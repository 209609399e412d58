/*
 * Builds the command lines for the cohort preparation, its fallback script and the segmentation,
 * and runs them through the shell. The builders only assemble text, and runCommand hands a status
 * back only when no interrupt ended the run, so a caller can treat non-zero as an ordinary stage
 * failure.
 */
#include "FullRunCommands.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "ShellQuote.h"
#include "SystemUtils.h"

namespace fullrun {

using norvid::shellQuote;

std::string joinArchitectureNames(const std::vector<std::string>& names) {
  std::string range;
  for (const std::string& name : names)
    range += name + ",";
  // Drops the comma after the last name; pop_back on an empty string would be undefined.
  if (!range.empty())
    range.pop_back();
  return range;
}

std::string fallbackScriptPath(const std::string& cohortprepPath) {
  const std::string extension = ".exe";
  const std::size_t slash = cohortprepPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::string script = cohortprepPath;
  // The strict comparison leaves a file named just ".exe" whole and keeps the subtraction below
  // from wrapping on short paths. For "bin/prep.exe", nameStart is 4 and 12 - 4 = 8 exceeds 4, so
  // the result is "bin/prep.py".
  if (script.size() - nameStart > extension.size() &&
      script.compare(script.size() - extension.size(), extension.size(), extension) == 0)
    script.erase(script.size() - extension.size());
  return script + ".py";
}

std::string cohortprepCommand(const std::string& cohortprepPath, const std::string& inputCsv,
                              const std::string& outputDir) {
  return shellQuote(cohortprepPath) + " -i " + shellQuote(inputCsv) + " -o " + shellQuote(outputDir);
}

std::string fallbackCommand(const std::string& interpreterPath, const std::string& scriptPath,
                            const std::string& inputCsv, const std::string& outputDir) {
  return shellQuote(interpreterPath) + " " + shellQuote(scriptPath) + " -i " + shellQuote(inputCsv) + " -o " +
         shellQuote(outputDir);
}

std::string halvoCommand(const std::string& halvoPath, const std::string& outputDir, const std::string& architectures,
                         const std::string& fusionMethods, bool gpu) {
  // The folder suffix is joined before quoting, so the whole path stays one shell word.
  return shellQuote(halvoPath) + " -t 0 -d " + shellQuote(outputDir + "/DataForHalvo") + " -a " +
         shellQuote(architectures) + " -lF " + shellQuote(fusionMethods) + " -g " + (gpu ? "1" : "0");
}

int runCommand(const std::string& command) {
  const int status = norvid::runCommand(command);
  // An interrupted stage ends the run: neither the fallback nor the next stage starts.
  norvid::stopIfInterrupted(status);
  return status;
}

}  // namespace fullrun
