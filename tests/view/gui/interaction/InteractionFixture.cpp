/*
 * Opens a main window for each test, fills it with generated volumes and feeds it input through
 * its three view widgets. The constructor shows and activates the window, load() writes the
 * volumes to a temporary folder and opens them, and the input helpers then send Qt events to the
 * widget of a given view index. A test must call load() before it asks for a pixel position,
 * because that calculation uses the view's renderer and its current size. Message box texts
 * collect in m_boxes, where a test can check them or add them to a failure message.
 */
#include "InteractionFixture.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include "ViewWidget.h"
#include <QWheelEvent>
#include <filesystem>

#include <itkImageRegionIteratorWithIndex.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "DialogHelpers.h"
#include "ImageWriting.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "ViewWaits.h"

namespace interaction {

namespace {

// Size and spacing need three entries each. Without a value function, voxel (2, 1, 3) holds 2 + 2
// + 9 = 13, and the default 21 x 17 x 13 volume runs from 0 to 20 + 32 + 36 = 88.
ImageTypeFloat3D::Pointer makeImage(const Volume& volume) {
  auto image = ImageTypeFloat3D::New();
  ImageTypeFloat3D::RegionType region;
  ImageTypeFloat3D::SpacingType spacing;
  for (unsigned a = 0; a < 3; ++a) {
    region.SetSize(a, volume.size[a]);
    spacing[a] = volume.spacing[a];
  }
  image->SetRegions(region);
  image->SetSpacing(spacing);
  // Allocate() needs the regions set above and leaves the voxels uninitialised; the loop below
  // writes each of them.
  image->Allocate();
  itk::ImageRegionIteratorWithIndex<ImageTypeFloat3D> it(image, region);
  for (; !it.IsAtEnd(); ++it) {
    const auto i = it.GetIndex();
    it.Set(volume.value ? volume.value(i[0], i[1], i[2]) : static_cast<float>(i[0] + 2 * i[1] + 3 * i[2]));
  }
  return image;
}

}  // namespace

WindowTest::WindowTest() {
  // Installed before the window exists, so that a box raised while it is being built is recorded
  // as well.
  norvid::setMessageBoxResponder([this](QMessageBox& box) { m_boxes << box.text(); });
  std::filesystem::create_directories(norvid::userVersionFolder);
  m_window = std::make_unique<fMainWindow>();
  m_window->resize(1000, 760);
  m_window->show();
  // The view commands find the window as the application's active window.
  m_window->activateWindow();
  if (!QTest::qWaitForWindowActive(m_window.get()))
    QApplication::setActiveWindow(m_window.get());
}

void WindowTest::keepActive() {
  // Other test programs on the same display may take the focus between two inputs.
  if (QApplication::activeWindow() != m_window.get())
    QApplication::setActiveWindow(m_window.get());
}

// The responder captures this, so it is removed last: the window's teardown and the events still
// pending may yet raise a box.
WindowTest::~WindowTest() {
  m_window.reset();
  QApplication::processEvents();
  norvid::setMessageBoxResponder({});
}

void WindowTest::load(const std::vector<std::string>& names, const Volume& volume) {
  load(names, std::vector<Volume>(names.size(), volume));
}

// A failed ASSERT leaves only this function, not the test that called it. The image count is
// compared with the number of names, so the window must hold no images beforehand.
void WindowTest::load(const std::vector<std::string>& names, const std::vector<Volume>& volumes) {
  ASSERT_EQ(names.size(), volumes.size());
  QStringList files;
  for (std::size_t n = 0; n < names.size(); ++n) {
    const std::string path = m_dir / names[n];
    // A name may contain subfolders, which are created here.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(WriteImage<ImageTypeFloat3D>(makeImage(volumes[n]), path));
    files << QString::fromStdString(path);
  }
  window().openImages(files);
  ASSERT_EQ(window().m_slicerManagers.size(), names.size()) << m_boxes.join("\n").toStdString();
  // The widgets take their sizes and the views their first frames before any input.
  ASSERT_TRUE(guitest::waitForViewsSized({widget(0), widget(1), widget(2)}));
  window().UpdateRenderWindows();
  QApplication::processEvents();
}

ViewWidget* WindowTest::widget(int view) {
  switch (view) {
    case 0:
      return window().m_axialView;
    case 1:
      return window().m_coronalView;
    default:
      return window().m_sagittalView;
  }
}

// The result holds for the camera and window size at the time of the call, so compute it again
// after a zoom, pan or resize. In a window 400 pixels high, display y 10.4 rounds to 10 and
// becomes Qt row 400 - 1 - 10 = 389.
QPoint WindowTest::widgetPointOf(SlicerManager* manager, int view, const double world[3]) {
  vtkRenderer* renderer = manager->GetSlicer(view)->GetRenderer();
  renderer->SetWorldPoint(world[0], world[1], world[2], 1.0);
  renderer->WorldToDisplay();
  double display[3];
  renderer->GetDisplayPoint(display);
  // Display y grows upwards from the window's bottom row; Qt's grows downwards from the top.
  const int height = manager->GetSlicer(view)->GetRenderWindow()->GetSize()[1];
  return QPoint(static_cast<int>(std::lround(display[0])), height - 1 - static_cast<int>(std::lround(display[1])));
}

std::vector<double> WindowTest::voxelCentre(SlicerManager* manager, int view, const int index[3]) {
  double origin[3], spacing[3];
  manager->GetSlicer(view)->GetInputOrigin(origin);
  manager->GetSlicer(view)->GetInputSpacing(spacing);
  return {index[0] * spacing[0] + origin[0], index[1] * spacing[1] + origin[1], index[2] * spacing[2] + origin[2]};
}

void WindowTest::press(int view, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers) {
  keepActive();
  QTest::mousePress(widget(view), button, modifiers, at);
}

void WindowTest::move(int view, QPoint to, Qt::MouseButtons held, Qt::KeyboardModifiers modifiers) {
  keepActive();
  // QTest moves the pointer for a widget without sending the event: send what the window system sends.
  QWidget* target = widget(view);
  // A move has no button of its own that changed, hence NoButton; the buttons still down go in
  // held.
  QMouseEvent event(QEvent::MouseMove, to, target->mapToGlobal(to), Qt::NoButton, held, modifiers);
  QApplication::sendEvent(target, &event);
}

void WindowTest::release(int view, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers) {
  keepActive();
  QTest::mouseRelease(widget(view), button, modifiers, at);
}

void WindowTest::click(int view, QPoint at, Qt::KeyboardModifiers modifiers) {
  keepActive();
  QTest::mouseClick(widget(view), Qt::LeftButton, modifiers, at);
}

void WindowTest::doubleClick(int view, QPoint at) {
  keepActive();
  // What the window system delivers for a double click: press, release, double click, release.
  QTest::mouseClick(widget(view), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(widget(view), Qt::LeftButton, Qt::NoModifier, at);
  // For a widget, mouseDClick sends the double-click event alone, so the release has to follow
  // separately.
  QTest::mouseRelease(widget(view), Qt::LeftButton, Qt::NoModifier, at);
}

// Sends a single event whatever the count: 3 notches give one delta of 360, not three steps of
// 120.
void WindowTest::wheel(int view, int notches, Qt::KeyboardModifiers modifiers) {
  keepActive();
  QWidget* target = widget(view);
  const QPointF at = QPointF(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(at, target->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

void WindowTest::key(int view, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  keepActive();
  QTest::keyClick(widget(view), key, modifiers);
}

}  // namespace interaction
