/*
 * Builds paths relative to the running executable, with the build tree as the last resort, and
 * loads shared modules from the same two places. A missing data folder goes to a replaceable
 * reporter guarded by a mutex, while a module that fails to load is described only through the
 * caller's string.
 */
#include "InstallationLookups.h"

#include <dlfcn.h>

#include <iostream>
#include <mutex>

#include "FileUtils.h"
#include "PathUtils.h"
#include "StartupGlobals.h"

namespace norvid {
namespace {

const char* const kDataDirectoryNotFound = "Data Directory not found. Please re-install";

void reportOnStandardError(const std::string& message) {
  std::cerr << message << "\n";
}

std::mutex& reporterMutex() {
  static std::mutex mutex;
  return mutex;
}

// Both callers hold reporterMutex() while they use the returned reference.
LookupFailureReporter& currentReporter() {
  static LookupFailureReporter reporter = reportOnStandardError;
  return reporter;
}

void reportFailure(const std::string& message) {
  LookupFailureReporter reporter;
  {
    std::lock_guard<std::mutex> lock(reporterMutex());
    reporter = currentReporter();
  }
  reporter(message);  // outside the lock: a message box runs its own event loop
}

bool contains(const std::string& text, const char* word) {
  return text.find(word) != std::string::npos;
}

}  // namespace

std::string getApplicationPath(const std::string& appName) {
  std::string name = appName;
  std::string extension;
  // The first match decides. "Velmora" becomes "Velmora.py", while any name with "sparvel" in it
  // is replaced whole by "SparvelGUI.py"; a name that matches nothing is kept without an
  // extension.
  if (contains(name, "pellan") || contains(name, "itksnap")) {
    // kept as it is
  } else if (contains(name, "sparvel")) {
    name = "SparvelGUI";
    extension = ".py";
  } else if (contains(name, "Velmora")) {
    extension = ".py";
  }
  return executableDirectory + name + extension;
}

std::string getDataDirectory() {
  const std::string candidates[] = {
      executableDirectory + "../data/",
      executableDirectory + "../../data/",
      executableDirectory + "../Resources/data/",
      buildTreeDirectory() + "data/",
  };
  // The trailing "/" makes the system accept only a folder (or a link to one).
  for (const std::string& candidate : candidates) {
    if (pathExists(candidate))
      return candidate;
  }
  reportFailure(kDataDirectoryNotFound);
  return "";
}

LookupFailureReporter setLookupFailureReporter(LookupFailureReporter reporter) {
  std::lock_guard<std::mutex> lock(reporterMutex());
  LookupFailureReporter previous = currentReporter();
  currentReporter() = reporter ? std::move(reporter) : LookupFailureReporter(reportOnStandardError);
  return previous;
}

void* loadInstalledModuleEntry(const std::string& fileName, const char* entry, std::string& whyNot) {
  whyNot.clear();
  for (const std::string& folder : {getExecutablePath() + "../lib/", buildTreeDirectory() + "lib/"}) {
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps
    // the module's symbols out of the lookups of libraries loaded afterwards.
    if (void* module = dlopen((folder + fileName).c_str(), RTLD_NOW | RTLD_LOCAL)) {
      if (void* found = dlsym(module, entry))
        return found;
    }
    // A failure in the first folder leaves its message here even if the second folder succeeds, so
    // callers judge success by the returned pointer.
    whyNot += std::string(whyNot.empty() ? "" : "\n") + dlerror();
  }
  return nullptr;
}

}  // namespace norvid
