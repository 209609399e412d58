// Image loading: the File menu, dropped files and the command line.
#include <QDragEnterEvent>
#include <QDropEvent>

#include "fMainWindow.h"

void fMainWindow::openImages(QStringList, bool) {}

void fMainWindow::LoadFromCommandLine(std::vector<QString>, bool, std::string, std::string, std::string, float, bool) {}

void fMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  QMainWindow::dragEnterEvent(event);
}

void fMainWindow::dropEvent(QDropEvent* event) {
  QMainWindow::dropEvent(event);
}
