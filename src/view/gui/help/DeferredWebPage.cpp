#include "DeferredWebPage.h"

#include <QEvent>
#include <QWebEngineView>
#include <QWidget>

DeferredWebPage::DeferredWebPage(QWebEngineView* view, QWidget* window) : QObject(window), m_view(view) {
  window->installEventFilter(this);
}

bool DeferredWebPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && !m_started) {
    watched->removeEventFilter(this);
    start();
  }
  return false;
}

void DeferredWebPage::load(const QUrl& url) {
  if (!m_started) {
    if (m_queued.isEmpty() || m_queued.last() != url)
      m_queued.append(url);
    return;
  }
  // A page asked for while the queue is still loading goes behind it.
  if (!m_queued.isEmpty()) {
    m_queued.append(url);
    return;
  }
  m_view->load(url);
}

void DeferredWebPage::setZoomFactor(double factor) {
  m_zoomFactor = factor;
  m_zoomSet = true;
  if (m_started)
    m_view->setZoomFactor(factor);
}

void DeferredWebPage::start() {
  if (m_started)
    return;
  m_started = true;
  if (m_zoomSet)
    m_view->setZoomFactor(m_zoomFactor);
  if (m_queued.isEmpty())
    return;
  // A page enters the history only once it has loaded: a load started before the previous one finished
  // would replace it.
  connect(m_view, &QWebEngineView::loadFinished, this, &DeferredWebPage::loadNextQueued);
  m_view->load(m_queued.first());
}

void DeferredWebPage::loadNextQueued() {
  if (!m_queued.isEmpty())
    m_queued.removeFirst();
  if (m_queued.isEmpty()) {
    disconnect(m_view, &QWebEngineView::loadFinished, this, &DeferredWebPage::loadNextQueued);
    return;
  }
  m_view->load(m_queued.first());
}
