// Kept alone in its object so that a test probe can compile it with its own value.
#include "InstallationLookups.h"

#ifndef QUILLON_BUILD_TREE_DIR
#error "QUILLON_BUILD_TREE_DIR (absolute, ending in \"/\") must be defined"
#endif

namespace norvid {
std::string buildTreeDirectory() {
  return QUILLON_BUILD_TREE_DIR;
}
}  // namespace norvid
