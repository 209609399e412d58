/*
 * Two flags steer this code: one records that making the view was tried, the other that loading
 * has begun. The window's first show reaches the event filter, which calls start(); that makes the
 * view, applies the kept zoom and loads the head of the queue. Each loadFinished signal then
 * brings loadNextQueued(), until the queue is empty and load() can go straight to the view. When
 * the module cannot be loaded, m_view stays null and the calls that need it do nothing.
 */
#include "DeferredWebPage.h"

#include <QEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <iostream>
#include <string>

#include "InstallationLookups.h"

namespace {

// The static local is initialised on the first call only, so all help windows share one load
// attempt, and a failure is reported once and remembered as null.
CreateHelpWebViewFunction helpWebViewModule() {
  static const CreateHelpWebViewFunction create = [] {
    std::string whyNot;
    void* entry = norvid::loadInstalledModuleEntry(kHelpWebViewModuleFile, kHelpWebViewModuleEntry, whyNot);
    if (!entry)
      std::cerr << "The help pages cannot be shown: the web view could not be loaded:\n" << whyNot << std::endl;
    return reinterpret_cast<CreateHelpWebViewFunction>(entry);
  }();
  return create;
}

}  // namespace

DeferredWebPage::DeferredWebPage(QWidget* window) : QObject(window), m_container(new QWidget(window)) {
  auto* layout = new QVBoxLayout(m_container);
  layout->setContentsMargins(0, 0, 0, 0);
  window->installEventFilter(this);
}

DeferredWebPage::~DeferredWebPage() = default;

void DeferredWebPage::makeView() {
  if (m_viewTried)
    return;
  // Set before the attempt, so a failed one is not repeated by the next show or button click.
  m_viewTried = true;
  const CreateHelpWebViewFunction create = helpWebViewModule();
  if (!create)
    return;
  m_view.reset(create(m_container));
  QWidget* widget = m_view->widget();
  if (m_viewPolicySet)
    widget->setSizePolicy(m_viewPolicy);
  // The window lays out the container, not the view, so the container must ask for space the way
  // the view would.
  m_container->setSizePolicy(widget->sizePolicy());
  m_container->layout()->addWidget(widget);
  // Where the view would sit in the focus chain had it been made with the window.
  QWidget::setTabOrder(m_container, widget);
}

void DeferredWebPage::setViewSizePolicy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical) {
  m_viewPolicy = QSizePolicy(horizontal, vertical);
  m_viewPolicySet = true;
  if (m_view) {
    m_view->widget()->setSizePolicy(m_viewPolicy);
    m_container->setSizePolicy(m_viewPolicy);
  }
}

QWebEngineView* DeferredWebPage::view() {
  makeView();
  return m_view ? m_view->engineView() : nullptr;
}

bool DeferredWebPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && !m_started) {
    // Only the first show matters. Returning false below lets the window handle the event as
    // usual.
    watched->removeEventFilter(this);
    start();
  }
  return false;
}

void DeferredWebPage::load(const QUrl& url) {
  if (!m_started) {
    // Only an immediate repeat is dropped: asking for A, A, B, A queues A, B, A.
    if (m_queued.isEmpty() || m_queued.last() != url)
      m_queued.append(url);
    return;
  }
  // A page asked for while the queue is still loading goes behind it.
  if (!m_queued.isEmpty()) {
    // The head of the queue is the page now loading and is removed only when it finishes, so a
    // non-empty queue means a load is under way.
    m_queued.append(url);
    return;
  }
  if (m_view)
    m_view->load(url);
}

void DeferredWebPage::setZoomFactor(double factor) {
  m_zoomFactor = factor;
  m_zoomSet = true;
  if (m_started && m_view)
    m_view->setZoomFactor(factor);
}

void DeferredWebPage::back() {
  start();
  if (m_view)
    m_view->back();
}

void DeferredWebPage::forward() {
  start();
  if (m_view)
    m_view->forward();
}

void DeferredWebPage::reload() {
  start();
  if (m_view)
    m_view->reload();
}

void DeferredWebPage::start() {
  if (m_started)
    return;
  m_started = true;
  makeView();
  if (!m_view)
    return;
  if (m_zoomSet)
    m_view->setZoomFactor(m_zoomFactor);
  if (m_queued.isEmpty())
    return;
  // A page enters the history only once it has loaded: a load started before the previous one finished
  // would replace it.
  // (By name: this library does not link the engine.)
  connect(m_view->widget(), SIGNAL(loadFinished(bool)), this, SLOT(loadNextQueued()));
  m_view->load(m_queued.first());
}

// With A and B queued, A finishing removes A and loads B; B finishing empties the queue and
// disconnects, so later page loads no longer come here. The signal also arrives for a page that
// failed, so the queue still moves on.
void DeferredWebPage::loadNextQueued() {
  if (!m_queued.isEmpty())
    m_queued.removeFirst();
  if (m_queued.isEmpty()) {
    disconnect(m_view->widget(), SIGNAL(loadFinished(bool)), this, SLOT(loadNextQueued()));
    return;
  }
  m_view->load(m_queued.first());
}

void DeferredWebPage::deleteView() {
  if (m_view)
    delete m_view->widget();
  // The wrapper goes second because it was needed to find the widget. m_viewTried stays true, so
  // no new view is made afterwards.
  m_view.reset();
}
