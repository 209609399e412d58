// Prints the start-up globals, one "name=value" line each.
#include <iostream>

#include "StartupGlobals.h"

int main() {
  using namespace norvid;
  // The names before each '=' are the keys the start-up tests look up, so a renamed or dropped
  // line reads there as an empty value. Only the image filter needs converting, with
  // toStdString(), before it can be streamed.
  std::cout << "executableDirectory=" << executableDirectory << "\n"
            << "userSettingsFolder=" << userSettingsFolder << "\n"
            << "userDataFolder=" << userDataFolder << "\n"
            << "sampleDataFolder=" << sampleDataFolder << "\n"
            << "pretrainedModelsFolder=" << pretrainedModelsFolder << "\n"
            << "userVersionFolder=" << userVersionFolder << "\n"
            << "userLogFile=" << userLogFile << "\n"
            << "aboutSeenFile=" << aboutSeenFile << "\n"
            << "tutorialFile=" << tutorialFile << "\n"
            << "closeFile=" << closeFile << "\n"
            << "imageFileFilter=" << imageFileFilter.toStdString() << "\n";
  return 0;
}
