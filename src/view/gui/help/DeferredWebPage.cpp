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
    m_pending = url;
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
  if (!m_pending.isEmpty())
    m_view->load(m_pending);
  m_pending = QUrl();
}
