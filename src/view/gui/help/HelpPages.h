#pragma once
// Where the help windows find the documentation, and how they load and report its pages.
#include <string>

class QWebEngineView;

namespace helppages {

// The documentation folder beside the data folder, normalised (no trailing "/").
std::string documentationFolder(const std::string& dataDirectory);
// Loads the page when its file can be read; otherwise logs "Unable to start help page, file '<page>'
// not found" to the day's log and leaves the view as it is. True when loading started.
bool loadIfExists(QWebEngineView* view, const std::string& page);
// Loads the page as a local-file URL without looking at the disk.
void load(QWebEngineView* view, const std::string& page);

}  // namespace helppages
