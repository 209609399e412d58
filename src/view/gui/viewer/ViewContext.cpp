#include "ViewContext.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <vtkOpenGLShaderCache.h>
#include <vtkOpenGLState.h>

namespace {

std::weak_ptr<ViewContext>& current() {
  static std::weak_ptr<ViewContext> context;
  return context;
}

}  // namespace

std::shared_ptr<ViewContext> ViewContext::acquire() {
  std::shared_ptr<ViewContext> context = current().lock();
  if (!context) {
    context.reset(new ViewContext);
    current() = context;
  }
  return context;
}

ViewContext::ViewContext() : m_state(vtkSmartPointer<vtkOpenGLState>::New()) {}

ViewContext::~ViewContext() {
  if (m_context && m_context->makeCurrent(m_surface.get())) {
    // Programs compiled since the last window let go of its resources go with the context, while it is current.
    m_state->GetShaderCache()->ReleaseGraphicsResources(nullptr);
    m_context->doneCurrent();
  }
  m_ownContext.reset();
  m_surface.reset();
}

bool ViewContext::makeCurrent() {
  if (!m_context && !m_failed) {
    auto surface = std::make_unique<QOffscreenSurface>();
    // The context Qt makes at start for the web views to share with draws the views too: a context of
    // their own would cost its creation and its memory again.
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    surface->setFormat(shared ? shared->format() : QSurfaceFormat::defaultFormat());
    surface->create();
    if (!surface->isValid()) {
      m_failed = true;
      return false;
    }
    if (!shared) {
      m_ownContext = std::make_unique<QOpenGLContext>();
      m_ownContext->setFormat(QSurfaceFormat::defaultFormat());
      if (!m_ownContext->create()) {
        m_ownContext.reset();
        m_failed = true;
        return false;
      }
    }
    m_surface = std::move(surface);
    m_context = shared ? shared : m_ownContext.get();
  }
  return m_context && m_context->makeCurrent(m_surface.get());
}
