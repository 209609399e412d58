// All globals live in this one translation unit so that their order of construction is the order
// of definition below (each may use the ones above it).
#include "StartupGlobals.h"

#include "BuildSettings.h"
#include "PathUtils.h"
#include "StringUtils.h"
#include "SystemUtils.h"
#include "TimeUtils.h"

namespace norvid {
namespace {
// The version as a literal: the core library's versionText is a global of another translation unit
// and may not be built yet while these are.
const char* const kVersion = QUILLON_PROJECT_VERSION;
const char* const kPlatformName = "Halvo";
}  // namespace

const std::string executableDirectory = getExecutablePath();
const std::string userSettingsFolder = getUserHomeDirectory() + "/." + kPlatformName + "/";
const std::string userDataFolder = getUserHomeDirectory() + "/" + kPlatformName + "/";
const std::string sampleDataFolder = getUserHomeDirectory() + "/" + kPlatformName + "/SampleData";
const std::string pretrainedModelsFolder = getUserHomeDirectory() + "/" + kPlatformName + "/PretrainedModels";
const std::string userVersionFolder = userSettingsFolder + kVersion + "/";
const std::string userLogFile = userVersionFolder + replaceString(getCurrentLocalDate(), ":", "-") + ".log";
const std::string aboutSeenFile = userVersionFolder + "aboutSeen.txt";
const std::string tutorialFile = userVersionFolder + "tutorial.txt";
const std::string closeFile = userVersionFolder + "close.txt";
const QString imageFileFilter = QStringLiteral("Images (*.nii.gz *.nii *.dcm)");

}  // namespace norvid
