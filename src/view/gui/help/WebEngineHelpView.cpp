/*
 * Passes each call of the help-view interface on to one QWebEngineView, which its Qt parent
 * deletes.
 */
#include "WebEngineHelpView.h"

#include <QWebEngineView>

WebEngineHelpView::WebEngineHelpView(QWidget* parent) : m_view(new QWebEngineView(parent)) {}

QWidget* WebEngineHelpView::widget() const {
  return m_view;
}

void WebEngineHelpView::load(const QUrl& url) {
  m_view->load(url);
}

void WebEngineHelpView::setZoomFactor(double factor) {
  m_view->setZoomFactor(factor);
}

void WebEngineHelpView::back() {
  m_view->back();
}

void WebEngineHelpView::forward() {
  m_view->forward();
}

void WebEngineHelpView::reload() {
  m_view->reload();
}

// C linkage keeps the symbol unmangled, so it can be found by the plain name in
// kHelpWebViewModuleEntry.
extern "C" HelpWebView* quillon_create_help_web_view(QWidget* parent) {
  return new WebEngineHelpView(parent);
}
