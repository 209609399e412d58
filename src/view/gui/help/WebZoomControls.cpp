/*
 * Keeps one percent value in step with the page's zoom factor, the label and the slider;
 * applyZoom() is the only place that changes it. Control + wheel over the page is caught by an
 * event filter that spreads from the container to the view and on to the view's children as they
 * are added.
 */
#include "WebZoomControls.h"

#include <QChildEvent>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <cmath>

#include "DeferredWebPage.h"

WebZoomControls::WebZoomControls(DeferredWebPage* page, QWidget* parent)
    : QObject(parent), m_page(page), m_container(page->container()) {
  zoomSlider = new QSlider(Qt::Horizontal, parent);
  zoomSlider->setObjectName("zoomSlider");
  // (400 - 40) / 15 gives 24 as the last position, and the initial 100 percent sits at (100 - 40)
  // / 15 = 4.
  zoomSlider->setRange(0, (kMaximumPercent - kMinimumPercent) / kStepPercent);
  zoomSlider->setValue((m_percent - kMinimumPercent) / kStepPercent);
  zoomSlider->setToolTip("Zoom");

  zoomInButton = new QPushButton("+", parent);
  zoomInButton->setObjectName("zoomInButton");
  zoomInButton->setToolTip("Zoom In");
  zoomInButton->setMaximumSize(30, 30);

  zoomOutButton = new QPushButton("-", parent);
  zoomOutButton->setObjectName("zoomOutButton");
  zoomOutButton->setToolTip("Zoom Out");
  zoomOutButton->setMaximumSize(30, 30);

  percentLabel = new QLabel(QString::number(m_percent), parent);
  percentLabel->setObjectName("zoomPercentLabel");
  percentSignLabel = new QLabel("%", parent);

  // The view comes into the container when it is made; the page is drawn by a child widget that the
  // view creates (and may replace) as it loads.
  m_container->installEventFilter(this);
}

bool WebZoomControls::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_container || watched->parent() == m_container) {  // the container, or the view in it
    if (event->type() == QEvent::ChildAdded) {
      QObject* child = static_cast<QChildEvent*>(event)->child();
      child->installEventFilter(this);
      if (watched == m_container) {
        // Children the view already had when it entered the container send no further ChildAdded
        // event, so they are picked up here.
        for (QObject* grandChild : child->children())
          grandChild->installEventFilter(this);
      }
    }
    return false;
  }
  if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      handleWheel(wheel);
      return true;
    }
  }
  return false;
}

void WebZoomControls::applyZoom(int percent) {
  // A step past the end is refused, not clamped: 390 + 15 = 405 leaves the zoom at 390.
  if (percent < kMinimumPercent || percent > kMaximumPercent || percent == m_percent)
    return;
  m_page->setZoomFactor(percent / 100.0);
  m_percent = percent;
  percentLabel->setText(QString::number(percent));
  // The wheel can give values between slider positions: 118 percent puts the slider at 78 / 15 =
  // 5, which stands for 115. Unblocked, the slider's signal would pull the zoom back to 115.
  const QSignalBlocker blocker(zoomSlider);
  zoomSlider->setValue((percent - kMinimumPercent) / kStepPercent);
}

int WebZoomControls::wheelDegrees(int eighths) {
  // 120 gives 15, 4 gives 1 and -4 gives 0, since a half goes up for negative values too.
  return static_cast<int>(std::floor(eighths / 8.0 + 0.5));
}

void WebZoomControls::handleWheel(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    event->ignore();
    return;
  }
  const int dy = wheelDegrees(event->angleDelta().y());
  const int dx = wheelDegrees(event->angleDelta().x());
  // A purely horizontal turn passes the unchanged percent, which applyZoom() ignores.
  if (dy != 0 || dx != 0)
    applyZoom(m_percent + dy);
  event->accept();
}
