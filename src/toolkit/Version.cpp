#include "Version.h"

namespace norvid {
const std::string versionText = "0.0.7";
}  // namespace norvid
