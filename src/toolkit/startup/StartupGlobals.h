#pragma once
// Read-only values every program fixes before main: the installation folder, the per-user folders
// and files, and the image file filter of the GUI's choosers. Folder values end in "/" and names are
// appended directly, except sampleDataFolder and pretrainedModelsFolder, which need a "/" first.
// The parameter-file separators and the version text live in the core library (Version.h).
#include <QString>
#include <string>

namespace norvid {

extern const std::string executableDirectory;     // folder of the running executable
extern const std::string userSettingsFolder;      // $HOME/.Halvo/
extern const std::string userDataFolder;          // $HOME/Halvo/
extern const std::string sampleDataFolder;        // $HOME/Halvo/SampleData (no trailing "/")
extern const std::string pretrainedModelsFolder;  // $HOME/Halvo/PretrainedModels (no trailing "/")
extern const std::string userVersionFolder;       // userSettingsFolder + version + "/"
extern const std::string userLogFile;             // userVersionFolder + "YYYY-MM-DD.log" of the start-up day
extern const std::string aboutSeenFile;           // userVersionFolder + "aboutSeen.txt"
extern const std::string tutorialFile;            // userVersionFolder + "tutorial.txt"
extern const std::string closeFile;               // userVersionFolder + "close.txt"
extern const QString imageFileFilter;             // "Images (*.nii.gz *.nii *.dcm)"

}  // namespace norvid
