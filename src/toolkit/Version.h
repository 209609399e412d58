#pragma once
#include <string>
#include <vector>

namespace norvid {
// The release version printed by every program's version option.
extern const std::string versionText;
// Field separators of the parameter text file, in this order: ":", "%", "*".
extern const std::vector<std::string> parameterFileSeparators;
}  // namespace norvid
