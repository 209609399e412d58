#pragma once
// The command lines fullrun hands to the shell. Every path and value is one word quoted with
// norvid::shellQuote; the fixed option words stand unquoted.
#include <string>
#include <vector>

namespace fullrun {

// The sub-folder names joined with "," (empty for none): the range text of the architecture option.
std::string joinArchitectureNames(const std::vector<std::string>& names);

// The fallback script beside cohortprep: a trailing ".exe" is removed from the file name only (an
// installation folder may contain ".exe" in its name), then ".py" is appended.
std::string fallbackScriptPath(const std::string& cohortprepPath);

std::string cohortprepCommand(const std::string& cohortprepPath, const std::string& inputCsv,
                              const std::string& outputDir);

std::string fallbackCommand(const std::string& interpreterPath, const std::string& scriptPath,
                            const std::string& inputCsv, const std::string& outputDir);

// Inference mode (-t 0) on <outputDir>/DataForHalvo; -g is "1" or "0".
std::string halvoCommand(const std::string& halvoPath, const std::string& outputDir, const std::string& architectures,
                         const std::string& fusionMethods, bool gpu);

// Runs the command through the shell after flushing this program's output, so that the child's output
// keeps its place after ours. Returns the raw wait status: any non-zero value is a failure. An interrupted
// child (SIGINT, SIGTERM) or an interrupt of this program stops the program with 130 or 143.
int runCommand(const std::string& command);

}  // namespace fullrun
