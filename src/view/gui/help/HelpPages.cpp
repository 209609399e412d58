#include "HelpPages.h"

#include <QString>
#include <QUrl>

#include "DeferredWebPage.h"
#include "FileUtils.h"
#include "Logging.h"
#include "PathUtils.h"
#include "StartupGlobals.h"

namespace helppages {

std::string documentationFolder(const std::string& dataDirectory) {
  return norvid::normalizePath(dataDirectory + "/../share/doc/");
}

void load(DeferredWebPage* view, const std::string& page) {
  // fromLocalFile, not "file://" + path: a "#" or "?" in a folder name must stay part of the path.
  view->load(QUrl::fromLocalFile(QString::fromStdString(page)));
}

bool loadIfExists(DeferredWebPage* view, const std::string& page) {
  if (!norvid::fileExists(page)) {
    norvid::Logging(norvid::userLogFile, "Unable to start help page, file '" + page + "' not found");
    return false;
  }
  load(view, page);
  return true;
}

}  // namespace helppages
