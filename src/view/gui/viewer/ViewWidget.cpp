// VTK's OpenGL loader must come before any other OpenGL header, Qt's included.
#include <vtk_glew.h>

#include "ViewWidget.h"

#include <QVTKRenderWindowAdapter.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkOpenGLState.h>

#include <cmath>

void ViewWidget::paintGL() {
  if (!RenderWindowAdapter || !RenderWindow) {
    QVTKOpenGLNativeWidget::paintGL();
    return;
  }
  const double ratio = devicePixelRatioF();
  const int width = static_cast<int>(std::lround(this->width() * ratio));
  const int height = static_cast<int>(std::lround(this->height() * ratio));
  const int* frame = RenderWindow->GetSize();
  if (frame[0] != width || frame[1] != height) {
    // A frame of another size (between a resize and the next render) needs the base class's scaling blit.
    QVTKOpenGLNativeWidget::paintGL();
    return;
  }
  RenderWindowAdapter->paint();
  // A render may have made another context current (progress events repaint other widgets).
  makeCurrent();
  vtkOpenGLState* state = RenderWindow->GetState();
  state->PushDrawFramebufferBinding();
  state->vtkglBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
  state->vtkglDrawBuffer(GL_COLOR_ATTACHMENT0);
  {
    const vtkOpenGLState::ScopedglEnableDisable scissor(state, GL_SCISSOR_TEST);
    state->vtkglDisable(GL_SCISSOR_TEST);
    RenderWindow->BlitDisplayFramebuffer(0, 0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  {
    // Opaque everywhere, as the base class leaves it, so that a compositing desktop does not blend the view.
    const vtkOpenGLState::ScopedglColorMask mask(state);
    const vtkOpenGLState::ScopedglClearColor colour(state);
    state->vtkglColorMask(false, false, false, true);
    state->vtkglClearColor(0.0, 0.0, 0.0, 1.0);
    state->vtkglClear(GL_COLOR_BUFFER_BIT);
  }
  state->PopDrawFramebufferBinding();
}
