// VTK's OpenGL loader must come before any other OpenGL header.
#include <vtk_glew.h>

#include "ViewRenderWindow.h"

#include <vtkObjectFactory.h>
#include <vtkOpenGLFramebufferObject.h>
#include <vtkOpenGLState.h>
#include <vtkRect.h>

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

void ViewRenderWindow::Start() {
  // A multisampled frame goes VTK's own way: VTK resolves it into its display framebuffer by a shader (for
  // the colour space), which a read of the frame drawn in would not match.
  if (!readsDrawnFrame()) {
    Superclass::Start();
    return;
  }
  // VTK's own start, but for the framebuffers it makes.
  if (!Initialized)
    Initialize();
  MakeCurrent();
  if (!OwnContext) {
    // Another window may have drawn in the context since: its state is read again.
    GetState()->Initialize(this);
  }
  // VTK's standard blending, which some of its classes take for granted.
  GetState()->vtkglEnable(GL_BLEND);
  GetState()->vtkglBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  Size[0] = Size[0] > 0 ? Size[0] : 300;
  Size[1] = Size[1] > 0 ? Size[1] : 300;
  if (LastMultiSamples != 0)
    RenderFramebuffer->ReleaseGraphicsResources(this);
  if (!RenderFramebuffer->GetFBOIndex()) {
    GetState()->PushFramebufferBindings();
    RenderFramebuffer->PopulateFramebuffer(Size[0], Size[1], true, 1, VTK_UNSIGNED_CHAR, true, 32, 0,
                                           StencilCapable != 0);
    LastMultiSamples = 0;
    GetState()->PopFramebufferBindings();
  } else {
    RenderFramebuffer->Resize(Size[0], Size[1]);
  }
  GetState()->PushFramebufferBindings();
  RenderFramebuffer->Bind();
  RenderFramebuffer->ActivateDrawBuffer(0);
}

void ViewRenderWindow::Frame() {
  if (readsDrawnFrame()) {
    // Nothing to copy: the frame is read where it was drawn.
    InvokeEvent(vtkCommand::WindowFrameEvent, nullptr);
    return;
  }
  Superclass::Frame();
}

void ViewRenderWindow::GetFrameSize(int size[2]) {
  const int* last = RenderFramebuffer->GetFBOIndex() ? RenderFramebuffer->GetLastSize() : nullptr;
  size[0] = last ? last[0] : 0;
  size[1] = last ? last[1] : 0;
}

bool ViewRenderWindow::ReadShownFrame(int width, int height, void* pixels) {
  const int front = readsDrawnFrame() ? 0 : 1;
  return ReadPixels(vtkRecti(0, 0, width, height), front, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels, 0) == VTK_OK;
}
