/*
 * Polls the views, with Qt's events running, until each visible one has a render window of its own
 * size or the time is up.
 */
#include "ViewWaits.h"

#include <QApplication>
#include <QTest>
#include "ViewWidget.h"
#include <cmath>

#include <vtkGenericOpenGLRenderWindow.h>

namespace guitest {

namespace {

bool hasItsSize(ViewWidget* view) {
  if (!view->isVisible())
    return true;
  vtkRenderWindow* window = view->renderWindow();
  if (!window)
    return false;
  // The widget counts logical pixels, the render window device pixels: a width of 210 at ratio 1.5
  // must give 315.
  const double ratio = view->devicePixelRatioF();
  const int* size = window->GetSize();
  return size[0] == static_cast<int>(std::lround(view->width() * ratio)) &&
         size[1] == static_cast<int>(std::lround(view->height() * ratio));
}

}  // namespace

bool waitForViewsSized(const std::vector<ViewWidget*>& views, int timeoutMs) {
  // Layout requests are posted events: let them resize the views before the sizes are compared.
  QApplication::processEvents();
  return QTest::qWaitFor(
      [&views]() {
        for (ViewWidget* view : views)
          if (view && !hasItsSize(view))
            return false;
        return true;
      },
      timeoutMs);
}

}  // namespace guitest
