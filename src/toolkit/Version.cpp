/*
 * Holds two constants built during static initialisation and shared through extern declarations.
 */
#include "Version.h"

namespace norvid {
const std::string versionText = "0.0.7";
const std::vector<std::string> parameterFileSeparators = {":", "%", "*"};
}  // namespace norvid
