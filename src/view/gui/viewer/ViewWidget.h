#pragma once
// The widget a view draws in. Its render window draws in the one context all views share (ViewContext);
// each finished frame is read back and painted like any other widget's contents, so that the window needs
// no OpenGL composition and the views need one context between them instead of one each.
#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

#include <vtkSmartPointer.h>

class QVTKRenderWindowAdapter;
class ViewContext;
class ViewRenderWindow;
class vtkGenericOpenGLRenderWindow;

class ViewWidget : public QWidget {
  Q_OBJECT

 public:
  explicit ViewWidget(QWidget* parent = nullptr);
  ~ViewWidget() override;

  // The widget's own window, with a Qt interactor; it draws once the widget is first painted.
  vtkGenericOpenGLRenderWindow* renderWindow() const;
  // What the view shows: its last frame, after the render that is due (a first one, or after a resize).
  QImage grabFramebuffer();

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Connects the window to the shared context the first time the view is drawn, at its settled size.
  bool attach();
  // The render that is due (a first one, or after a resize), whose frame is then shown.
  void renderIfDue();
  void render();
  void takeFrame();

  std::shared_ptr<ViewContext> m_context;
  vtkSmartPointer<ViewRenderWindow> m_window;
  std::unique_ptr<QVTKRenderWindowAdapter> m_adapter;
  std::vector<unsigned long> m_observers;
  QImage m_frame;
  bool m_painting = false;
  bool m_renderQueued = false;
};
