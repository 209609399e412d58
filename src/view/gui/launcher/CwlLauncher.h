#pragma once
// Launcher mode of Quillon: a first argument that names an application of the CWL folder starts that
// application with the remaining arguments instead of the GUI.
#include <string>
#include <vector>

namespace cwllauncher {

// The entries of the CWL folder's listing that are readable files, in list order. Each other entry (a
// dangling link, a folder, a file without read permission) is skipped with a line on standard error, so
// that one bad entry does not end every start of the program.
std::vector<std::string> readableDescriptions(const std::vector<std::string>& listing);

// The CWL entry the first argument names: the first entry (in list order) whose lower-cased base name
// contains the argument's lower-cased base name. Empty when none does, or when the argument has no
// base name at all (an empty text, a folder path ending in "/").
std::string findApplication(const std::vector<std::string>& cwlList, const std::string& firstArgument);

// The shell command: the program path and each argument as one quoted word.
std::string buildCommand(const std::string& programPath, const std::vector<std::string>& arguments);

// Reads the matched description (it must be valid YAML), starts the application and returns its
// exit code; a description that cannot be read gives a message and 1.
int launch(const std::string& cwlFile, const std::vector<std::string>& arguments);

// "Availble CWL applications ..." and one tab-indented base name per entry, on standard output.
void printCWLApplications(const std::vector<std::string>& cwlList);

}  // namespace cwllauncher
