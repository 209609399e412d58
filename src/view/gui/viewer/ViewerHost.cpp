/*
 * Finds the host by cross-casting Qt's active window to the interface.
 */
#include "ViewerHost.h"

#include <QApplication>
#include <QWidget>

ViewerHost* ViewerHost::FindActive() {
  QWidget* window = QApplication::activeWindow();
  return window ? dynamic_cast<ViewerHost*>(window) : nullptr;
}
