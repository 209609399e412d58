/*
 * A 20 ms timer watches for a visible modal widget, then stops and schedules its own deletion
 * before calling the answer, so an event loop started by that answer cannot trigger it again.
 */
#include "GuiTestHelpers.h"

#include <QApplication>
#include <QTimer>
#include <memory>

namespace guitest {

QPointer<QTimer> answerNextModal(std::function<void(QWidget*)> answer, bool* seen) {
  auto* timer = new QTimer();
  timer->setInterval(20);
  auto shared = std::make_shared<std::function<void(QWidget*)>>(std::move(answer));
  QObject::connect(timer, &QTimer::timeout, [timer, shared, seen]() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible())
      return;
    timer->stop();
    timer->deleteLater();
    if (seen)
      *seen = true;
    (*shared)(modal);
  });
  timer->start();
  return timer;
}

}  // namespace guitest
