// Drags a 5x5 brush and the fill tool across the axial view of a 240x240x155 image loaded into the real
// main window, as mouse moves with the left button held, and times each move from the event to the drawn
// view. Prints the medians against their goals (16 ms for the brush, 50 ms for fill), the same moves
// through the drawing routine alone (paint and render, no event dispatch), a render with nothing changed
// (software OpenGL under Xvfb makes it most of a move; a loaded machine slows it), and the bytes the undo
// stack holds after a 200-move brush stroke.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" drawing_bench [moves]
//
// It runs with a throw-away HOME and settings folder, so the user's own files are left alone.
#include <QApplication>
#include <QMouseEvent>
#include <QSettings>
#include <QSurfaceFormat>
#include <QTest>
#include <QVTKOpenGLNativeWidget.h>
#include "ViewWidget.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
#include <unistd.h>

#include <vtkRenderWindow.h>
#include <vtkRenderer.h>

#include "BenchImages.h"
#include "DrawingMode.h"
#include "ImageWriting.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "ViewDrawing.h"
#include "fDrawingPanel.h"
#include "fMainWindow.h"

namespace {

using benchsupport::brainSizedImage;
using benchsupport::median;
using Clock = std::chrono::steady_clock;

// Widget position of the centre of in-plane voxel (x, y) on the axial view's slice.
QPoint axialPoint(Slicer* axial, double x, double y) {
  double origin[3], spacing[3];
  axial->GetInputOrigin(origin);
  axial->GetInputSpacing(spacing);
  vtkRenderer* renderer = axial->GetRenderer();
  renderer->SetWorldPoint(x * spacing[0] + origin[0], y * spacing[1] + origin[1],
                          axial->GetSlice() * spacing[2] + origin[2], 1.0);
  renderer->WorldToDisplay();
  double display[3];
  renderer->GetDisplayPoint(display);
  const int height = axial->GetRenderWindow()->GetSize()[1];
  return QPoint(static_cast<int>(display[0] + 0.5), height - 1 - static_cast<int>(display[1] + 0.5));
}

// Voxels along a diagonal inside the ring of label 1, there and back.
void voxelAt(int i, double& x, double& y) {
  const double t = (i % 100) / 100.0;
  const double s = (i / 100) % 2 ? 1 - t : t;
  x = 80 + 80 * s;
  y = 90 + 50 * s;
}

}  // namespace

int main(int argc, char** argv) {
  // A fresh HOME before anything reads it (the per-user folders are fixed before main).
  if (!getenv("DRAWING_BENCH_HOME")) {
    char folder[] = "/tmp/drawing-bench-XXXXXX";
    if (!mkdtemp(folder))
      return 1;
    setenv("DRAWING_BENCH_HOME", folder, 1);
    setenv("HOME", folder, 1);
    execv("/proc/self/exe", argv);
    return 1;
  }
  const std::string home = getenv("DRAWING_BENCH_HOME");
  const int moves = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;

  // The window's help browser refuses to start as root without this.
  if (geteuid() == 0)
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  QApplication app(argc, argv);
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, QString::fromStdString(home + "/settings"));
  std::filesystem::create_directories(norvid::userVersionFolder);

  const std::string imageFile = home + "/brain.nii.gz";
  WriteImage<ImageTypeFloat3D>(brainSizedImage(), imageFile);

  double brushMedian = 0, fillMedian = 0, directBrush = 0, directFill = 0, renderMedian = 0;
  size_t undoBytes = 0, undoRecords = 0;
  bool drew = false;
  {
    fMainWindow window;
    window.resize(1400, 1000);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
      std::fprintf(stderr, "drawing_bench: the main window did not become active\n");
      return 1;
    }
    window.LoadSlicerImages(imageFile, false);
    if (window.m_slicerManagers.empty()) {
      std::fprintf(stderr, "drawing_bench: the image did not load\n");
      return 1;
    }
    QTest::qWait(100);
    window.UpdateRenderWindows();
    app.processEvents();

    // A ring of label 1 on every slice, so the fill has a region to stop at.
    vtkImageData* mask = window.m_mask;
    auto* m = static_cast<float*>(mask->GetScalarPointer());
    for (int z = 0; z < 155; ++z)
      for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) {
          const int dx = x - 120, dy = y - 120, r2 = dx * dx + dy * dy;
          if (r2 >= 70 * 70 && r2 < 73 * 73)
            m[x + 240 * (y + 240 * z)] = 1;
        }
    mask->Modified();

    fDrawingPanel* panel = window.m_drawingPanel;
    window.toolTabs()->setCurrentIndex(1);
    panel->m_brushSizeComboBox->setCurrentIndex(2);
    Slicer* axial = window.m_slicerManagers[0]->GetSlicer(0);
    QWidget* view = window.m_axialView;

    auto drag = [&](QPushButton* tool, int count) {
      tool->click();
      std::vector<double> times;
      double x, y;
      voxelAt(0, x, y);
      QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, axialPoint(axial, x, y));
      for (int i = 1; i <= count; ++i) {
        voxelAt(i, x, y);
        const QPoint to = axialPoint(axial, x, y);
        QMouseEvent event(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        const auto start = Clock::now();
        QApplication::sendEvent(view, &event);
        axial->GetRenderWindow()->WaitForCompletion();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, axialPoint(axial, x, y));
      return median(times);
    };

    const size_t stepsBefore = window.m_undoStack.size();
    brushMedian = drag(panel->m_freeHandButton, moves);
    if (window.m_undoStack.size() > stepsBefore) {
      drew = true;
      undoRecords = window.m_undoStack.back().points.size();
      undoBytes = window.m_undoStack.back().points.capacity() * sizeof(PointVal) + sizeof(fMainWindow::MaskUndoStep);
    }
    window.UndoFunctionality();
    fillMedian = drag(panel->m_fillButton, std::min(moves, 60));
    window.UndoFunctionality();  // a fill drag is one undo step

    // The drawing routine alone: paint, mark modified, render the axial view.
    auto direct = [&](int mode, int count) {
      window.m_drawingMode = mode;
      std::vector<PointVal> stroke, preview;
      PointVal anchor;
      std::vector<double> times;
      for (int i = 1; i <= count; ++i) {
        double x, y;
        voxelAt(i, x, y);
        const QPoint at = axialPoint(axial, x, y);
        const double displayY = axial->GetRenderWindow()->GetSize()[1] - 1 - at.y();
        const auto start = Clock::now();
        drawing::drawAtDisplayPosition(axial, mask, &window, {stroke, preview, anchor}, at.x(), displayY);
        axial->GetRenderWindow()->WaitForCompletion();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      drawing::restoreRecords(stroke, mask);
      return median(times);
    };
    // The axial view's render with nothing changed: the floor under every move.
    std::vector<double> renders;
    for (int i = 0; i < 50; ++i) {
      const auto start = Clock::now();
      axial->Render();
      axial->GetRenderWindow()->WaitForCompletion();
      renders.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    renderMedian = median(renders);
    directBrush = direct(DRAW_FREE_HAND, moves);
    directFill = direct(DRAW_FILL, std::min(moves, 60));
    window.m_drawingMode = DRAW_NONE;
  }

  std::printf("drawing_bench: 240x240x155 image in the main window, axial view, brush 5x5 (index 2)\n");
  if (!drew)
    std::printf("warning: the mouse drag drew nothing (no undo step): the event times below are cursor moves\n");
  std::printf("brush drag, %d moves: median %.2f ms per move (%.2f of the 16 ms goal)\n", moves, brushMedian,
              brushMedian / 16.0);
  std::printf("fill drag, %d moves: median %.2f ms per move (%.2f of the 50 ms goal)\n", std::min(moves, 60),
              fillMedian, fillMedian / 50.0);
  std::printf("drawing routine alone (paint and render): brush %.2f ms, fill %.2f ms per move\n", directBrush,
              directFill);
  std::printf("axial view render with nothing changed: %.2f ms\n", renderMedian);
  std::printf("undo stack after the %d-move brush stroke: %zu records, %zu bytes\n", moves, undoRecords, undoBytes);
  std::filesystem::remove_all(home);
  return 0;
}
