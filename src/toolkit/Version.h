#pragma once
#include <string>

namespace norvid {
// The release version printed by every program's version option.
extern const std::string versionText;
}  // namespace norvid
