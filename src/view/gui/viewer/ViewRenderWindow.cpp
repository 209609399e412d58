// VTK's OpenGL loader must come before any other OpenGL header.
#include <vtk_glew.h>

#include "ViewRenderWindow.h"

#include <vtkRect.h>

#include <vtkObjectFactory.h>
#include <vtkOpenGLState.h>

vtkStandardNewMacro(ViewRenderWindow);

namespace {

// All views draw in one context on the GUI thread: at most one render runs at a time.
int rendersUnderway = 0;

}  // namespace

void ViewRenderWindow::SetSharedState(vtkOpenGLState* state) {
  m_sharedState = state;
}

vtkOpenGLState* ViewRenderWindow::GetState() {
  return m_sharedState ? m_sharedState.Get() : Superclass::GetState();
}

void ViewRenderWindow::Render() {
  if (rendersUnderway > 0) {
    InvokeEvent(DeferredRenderEvent);
    return;
  }
  ++rendersUnderway;
  Superclass::Render();
  --rendersUnderway;
}

bool ViewRenderWindow::ReadShownFrame(int width, int height, void* pixels) {
  return ReadPixels(vtkRecti(0, 0, width, height), 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels, 0) == VTK_OK;
}
