#pragma once
// The one OpenGL context all views draw in (Qt's application-wide shared context when it has one), current
// on a surface of its own. The views read their frames back and Qt paints them like any other widget, so
// the window is not composed with OpenGL, and the programs the views need are compiled once for all of them
// (a context keeps its own compiled programs: with a software renderer each context cost several megabytes
// and tens of milliseconds).
#include <memory>

#include <vtkSmartPointer.h>

class QOffscreenSurface;
class QOpenGLContext;
class vtkOpenGLState;

class ViewContext {
 public:
  // The views' context, made on first use; it lives while a view holds it.
  static std::shared_ptr<ViewContext> acquire();
  ~ViewContext();
  ViewContext(const ViewContext&) = delete;
  ViewContext& operator=(const ViewContext&) = delete;

  // Creates the context on the first call; false when the platform gives none.
  bool makeCurrent();
  QOpenGLContext* context() const { return m_context; }
  // VTK's record of the context's state, with its program cache: one for every window drawn in it.
  vtkOpenGLState* state() const { return m_state; }

 private:
  ViewContext();

  std::unique_ptr<QOffscreenSurface> m_surface;
  QOpenGLContext* m_context = nullptr;
  std::unique_ptr<QOpenGLContext> m_ownContext;  // without Qt's shared context
  vtkSmartPointer<vtkOpenGLState> m_state;
  bool m_failed = false;
};
