#pragma once
// Where the help windows find the documentation, and how they load and report its pages.
#include <string>

class DeferredWebPage;

namespace helppages {

// The documentation folder beside the data folder, normalised (no trailing "/").
std::string documentationFolder(const std::string& dataDirectory);
// Loads the page when its file can be read (queued until the window first shows); otherwise logs "Unable to
// start help page, file '<page>' not found" to the day's log and leaves the view as it is. True when the
// page was loaded or queued.
bool loadIfExists(DeferredWebPage* view, const std::string& page);
// Loads the page as a local-file URL without looking at the disk.
void load(DeferredWebPage* view, const std::string& page);

}  // namespace helppages
