#include "SettledShow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {

// Each round passes new size hints one or more levels up the nested layouts; the main window needs three.
// A round with nothing pending costs nothing.
constexpr int kLayoutRounds = 8;

}  // namespace

void SettledShow::showMaximized(QWidget* window, const std::vector<QWidget*>& views) {
  std::vector<QWidget*> held;
  for (QWidget* view : views) {
    if (view && view->updatesEnabled()) {
      view->setUpdatesEnabled(false);
      held.push_back(view);
    }
  }
  SettledShow settle(window);
  window->installEventFilter(&settle);
  window->showMaximized();
  window->removeEventFilter(&settle);
  // Re-enabling schedules a paint: the views draw with the rest of the window when it is first exposed.
  for (QWidget* view : held)
    view->setUpdatesEnabled(true);
}

bool SettledShow::eventFilter(QObject* watched, QEvent* event) {
  // The window's own show event comes after its children became visible and before it is mapped, so the
  // window is mapped at its settled size.
  if (watched == m_window && event->type() == QEvent::Show) {
    for (int round = 0; round < kLayoutRounds; ++round)
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  }
  return false;
}
