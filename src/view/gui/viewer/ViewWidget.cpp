// VTK's OpenGL loader must come before any other OpenGL header, Qt's included.
#include <vtk_glew.h>

#include "ViewWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QVTKInteractor.h>
#include <QVTKRenderWindowAdapter.h>

#include <vtkCallbackCommand.h>
#include <vtkInteractorStyleTrackballCamera.h>
#include <vtkNew.h>
#include <vtkOpenGLState.h>

#include <algorithm>
#include <cstdint>

#include "ViewContext.h"
#include "ViewRenderWindow.h"

// No OpenGL call is needed here: the context is first made current in attach(), so a widget can be
// built on a platform that gives no context.
ViewWidget::ViewWidget(QWidget* parent)
    : QWidget(parent), m_context(ViewContext::acquire()), m_window(vtkSmartPointer<ViewRenderWindow>::New()) {
  // As VTK's own widget: keys and pointer moves reach the view, and the frame covers the whole widget.
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  grabGesture(Qt::PinchGesture);
  grabGesture(Qt::PanGesture);
  grabGesture(Qt::TapGesture);
  grabGesture(Qt::TapAndHoldGesture);
  grabGesture(Qt::SwipeGesture);

  m_window->SetSharedState(m_context->state());
  m_window->SetReadyForRendering(false);
  m_window->SetFrameBlitModeToNoBlit();
  vtkNew<QVTKInteractor> interactor;
  m_window->SetInteractor(interactor);
  interactor->Initialize();
  vtkNew<vtkInteractorStyleTrackballCamera> style;
  interactor->SetInteractorStyle(style);

  // The callbacks hold a bare pointer to this widget, while the window is reference-counted and
  // may outlive it. The tags are kept so that the destructor can detach both.
  auto onFrame = vtkSmartPointer<vtkCallbackCommand>::New();
  onFrame->SetClientData(this);
  onFrame->SetCallback(
      [](vtkObject*, unsigned long, void* self, void*) { static_cast<ViewWidget*>(self)->takeFrame(); });
  m_observers.push_back(m_window->AddObserver(vtkCommand::WindowFrameEvent, onFrame));
  auto onDeferred = vtkSmartPointer<vtkCallbackCommand>::New();
  onDeferred->SetClientData(this);
  onDeferred->SetCallback([](vtkObject*, unsigned long, void* self, void*) {
    auto* widget = static_cast<ViewWidget*>(self);
    // Several requests during one render collapse into a single queued one. render() clears the
    // flag before drawing, so a request deferred during that draw queues again.
    if (widget->m_renderQueued)
      return;
    widget->m_renderQueued = true;
    // Queued, so it runs from the event loop after the current render has returned; with the
    // widget as context object, Qt drops the call if the widget is gone by then.
    QMetaObject::invokeMethod(
        widget, [widget]() { widget->render(); }, Qt::QueuedConnection);
  });
  m_observers.push_back(m_window->AddObserver(ViewRenderWindow::DeferredRenderEvent, onDeferred));
}

ViewWidget::~ViewWidget() {
  for (unsigned long observer : m_observers)
    m_window->RemoveObserver(observer);
  if (m_adapter) {
    // The adapter lets go of the window's resources, which needs the context current.
    m_context->makeCurrent();
    m_adapter.reset();
  }
}

vtkGenericOpenGLRenderWindow* ViewWidget::renderWindow() const {
  return m_window;
}

bool ViewWidget::attach() {
  if (m_adapter)
    return true;
  if (!m_context->makeCurrent())
    return false;
  vtkOpenGLState* state = m_window->GetState();
  state->Reset();
  // OpenGL starts with GL_LESS, but VTK expects a later fragment of equal depth to win.
  state->vtkglDepthFunc(GL_LEQUAL);
  m_adapter = std::make_unique<QVTKRenderWindowAdapter>(m_context->context(), m_window.Get(), this);
  m_adapter->resize(width(), height());
  return true;
}

void ViewWidget::render() {
  m_renderQueued = false;
  if (m_adapter)
    m_window->Render();
}

// Runs inside the window's render, from its WindowFrameEvent, while the context is still current
// for the read.
void ViewWidget::takeFrame() {
  // A frame drawn without swapping (a pick, a capture) is not shown.
  if (m_window->GetDoubleBuffer() && !m_window->GetSwapBuffers())
    return;
  int size[2];
  m_window->GetFrameSize(size);
  if (size[0] <= 0 || size[1] <= 0)
    return;
  const int width = size[0], height = size[1];
  // Reallocated only when the size changes. At 4 bytes a pixel QImage adds no row padding, so the
  // tightly packed read fits.
  if (m_frame.width() != width || m_frame.height() != height)
    m_frame = QImage(width, height, QImage::Format_RGB32);
  if (!m_window->ReadShownFrame(width, height, m_frame.bits()))
    return;
  // OpenGL's rows run bottom up: turned over in place. The view is opaque, whatever alpha VTK left.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // With 5 rows, 0 swaps with 4 and 1 with 3; the middle row stays.
  for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(m_frame.scanLine(top), m_frame.scanLine(top) + rowBytes, m_frame.scanLine(bottom));
  // Format_RGB32 requires the top byte to be 0xff: 0x00123456 becomes 0xff123456.
  for (int y = 0; y < height; ++y) {
    auto* pixel = reinterpret_cast<std::uint32_t*>(m_frame.scanLine(y));
    for (int x = 0; x < width; ++x)
      pixel[x] |= 0xff000000u;
  }
  m_frame.setDevicePixelRatio(devicePixelRatioF());
  // Within renderIfDue() the caller uses the frame at once; an update() from there would make each
  // paint schedule the next.
  if (!m_painting)
    update();
}

void ViewWidget::renderIfDue() {
  if (attach()) {
    const QScopedValueRollback<bool> painting(m_painting, true);
    m_adapter->paint();
  }
}

// Returns a deep copy that later frames do not overwrite, or a null image if no frame was ever
// taken.
QImage ViewWidget::grabFramebuffer() {
  renderIfDue();
  return m_frame.copy();
}

bool ViewWidget::event(QEvent* event) {
  if (m_adapter)
    m_adapter->handleEvent(event);
  return QWidget::event(event);
}

void ViewWidget::paintEvent(QPaintEvent*) {
  renderIfDue();
  QPainter painter(this);
  // WA_OpaquePaintEvent stops Qt from clearing the background, so without a frame the widget must
  // fill itself.
  if (m_frame.isNull()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  // Between a resize and its render the last frame is stretched over the new size.
  painter.drawImage(QRectF(rect()), m_frame);
}

void ViewWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Before attach() there is nothing to resize; it passes the size current at that time.
  if (m_adapter)
    m_adapter->resize(width(), height());
}
