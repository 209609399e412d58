/*
 * Matches a program name against a list of CWL descriptions and runs the program named after a
 * description with the given arguments. launch() first checks that the description parses, then
 * passes a quoted command line to the shell and returns an exit code.
 */
#include "CwlLauncher.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iostream>

#include "FileUtils.h"
#include "InstallationLookups.h"
#include "PathUtils.h"
#include "StringUtils.h"
#include "ShellQuote.h"
#include "SystemUtils.h"

namespace cwllauncher {

std::vector<std::string> readableDescriptions(const std::vector<std::string>& listing) {
  std::vector<std::string> readable;
  for (const auto& entry : listing) {
    if (norvid::regularFileExists(entry))
      readable.push_back(entry);
    else
      std::cerr << "Skipping the CWL folder entry '" << entry << "': it is not a readable file.\n";
  }
  return readable;
}

std::string findApplication(const std::vector<std::string>& cwlList, const std::string& firstArgument) {
  const std::string key = norvid::toLowerCase(norvid::getFilenameBase(firstArgument, false));
  // An empty key would be found in every name and so pick the first entry.
  if (key.empty())
    return "";
  for (const auto& entry : cwlList) {
    // Any part of the name matches, ignoring case, and the first hit wins: "seg" finds
    // "BrainSegment", so the list order decides between several.
    if (norvid::toLowerCase(norvid::getFilenameBase(entry, true)).find(key) != std::string::npos)
      return entry;
  }
  return "";
}

std::string buildCommand(const std::string& programPath, const std::vector<std::string>& arguments) {
  // Each word is quoted by itself, so an argument with spaces reaches the program as one argument.
  std::string command = norvid::shellQuote(programPath);
  for (const auto& argument : arguments)
    command += " " + norvid::shellQuote(argument);
  return command;
}

int launch(const std::string& cwlFile, const std::vector<std::string>& arguments) {
  try {
    // The parsed result is dropped; the call serves only to throw when the file is missing or
    // malformed.
    YAML::LoadFile(cwlFile);
  } catch (const std::exception& e) {
    std::cerr << "The CWL description '" << cwlFile << "' could not be read: " << e.what() << "\n";
    return 1;
  }
  const std::string program = norvid::getApplicationPath(norvid::getFilenameBase(cwlFile, true));
  // Text still buffered here would otherwise appear after the output of the started program.
  std::cout.flush();
  return norvid::exitCodeOfStatus(std::system(buildCommand(program, arguments).c_str()), 1);
}

void printCWLApplications(const std::vector<std::string>& cwlList) {
  std::cout << "Availble CWL applications (refer to individual CLI usage): \n\n";
  for (const auto& entry : cwlList)
    std::cout << "\t" << norvid::getFilenameBase(entry, true) << "\n";
}

}  // namespace cwllauncher
