#pragma once
// A view's render window: VTK's generic OpenGL window, drawing in the context all views share and keeping
// its record of that context's state in the one record every such window uses. Each window keeping its own
// record would go stale whenever another window drew in between, and would compile its own programs.
// Without multisampling (as on software OpenGL) a frame stays in the framebuffer it is drawn in, where the
// view reads it: VTK's display framebuffer, which it copies every frame into (two colour buffers and a depth
// buffer), and the one it resolves samples into (a colour and a depth buffer) are never made, 20 bytes a
// pixel of the view.
#include <vtkCommand.h>
#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkSmartPointer.h>

class ViewRenderWindow : public vtkGenericOpenGLRenderWindow {
 public:
  static ViewRenderWindow* New();
  vtkTypeMacro(ViewRenderWindow, vtkGenericOpenGLRenderWindow);

  // Fired in place of a render asked for while another window of the shared context draws (an event handled
  // during that render); the view renders again once it has finished.
  static constexpr unsigned long DeferredRenderEvent = vtkCommand::UserEvent + 1035;

  void SetSharedState(vtkOpenGLState* state);
  vtkOpenGLState* GetState() override;
  void Render() override;
  void Start() override;
  void Frame() override;
  // The last shown frame, width x height pixels, bottom row first, in the byte order of Qt's 32-bit formats.
  bool ReadShownFrame(int width, int height, void* pixels);
  // Width and height of the last frame drawn; 0 x 0 before the first.
  void GetFrameSize(int size[2]);

  ViewRenderWindow(const ViewRenderWindow&) = delete;
  void operator=(const ViewRenderWindow&) = delete;

 protected:
  ViewRenderWindow() = default;
  ~ViewRenderWindow() override = default;

 private:
  // Whether a frame is read from the framebuffer it is drawn in. VTK may lower the samples only while it
  // makes its framebuffers, to none at least; the frame is then single-sampled either way.
  bool readsDrawnFrame() const { return MultiSamples == 0; }

  vtkSmartPointer<vtkOpenGLState> m_sharedState;
};
