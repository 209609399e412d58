#pragma once
// Where the installation keeps sibling programs and the data folder.
#include <functional>
#include <string>

namespace norvid {

// Path at which a sibling program of the running executable is expected; never touches the disk.
// Names containing "pellan" or "itksnap" are kept as they are, a name containing "sparvel" becomes
// "SparvelGUI.py", a name containing "Velmora" gets ".py" (all case-sensitive).
std::string getApplicationPath(const std::string& appName);

// The installed data folder, ending in "/": the first existing of executableDirectory + "../data/",
// "../../data/", "../Resources/data/", then the build tree's data folder. Returned as built, not
// normalised. When none exists the failure is reported (see setLookupFailureReporter) and "" returned.
std::string getDataDirectory();

// Receives the text of a lookup failure. The default writes it as one line on standard error; the
// GUI installs one that shows a message box, so the command-line programs need no Qt Widgets.
using LookupFailureReporter = std::function<void(const std::string& message)>;
// Installs a reporter (an empty one restores the default) and returns the previous one.
LookupFailureReporter setLookupFailureReporter(LookupFailureReporter reporter);

// The entry point `entry` of the installed module `fileName` (a shared library the programs load when first
// needed, kept in lib/ beside bin/): loaded from executableDirectory + "../lib/", then from the build tree's
// lib/ (for a program copied elsewhere). Never unloaded. Null when neither loads; `whyNot` then holds the
// loader's messages.
void* loadInstalledModuleEntry(const std::string& fileName, const char* entry, std::string& whyNot);

// The build tree folder fixed at build time (absolute, ending in "/"); its "data/" is the last
// candidate of getDataDirectory. Defined in DataDirectoryCandidate.cpp on its own.
std::string buildTreeDirectory();

}  // namespace norvid
