// Times one slice step (cursor one slice on, all three views rendered) and one cursor move in the plane
// over a 240x240x155 image with a full-size label mask, in three 400x400 views. Prints the medians and
// their ratio to the 16 ms frame budget (60 per second).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" viewer_bench [repetitions]
#include <QApplication>
#include <QHBoxLayout>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>
#include "ViewWidget.h"
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <vtkGenericOpenGLRenderWindow.h>

#include "BenchImages.h"
#include "InteractorStyleNavigator.h"
#include "MaskLabelVisibility.h"
#include "SlicerManager.h"

namespace {

using benchsupport::brainSizedImage;
using benchsupport::median;
using Clock = std::chrono::steady_clock;

}  // namespace

// Slice steps and in-plane moves take turns in one loop, so both medians come from the same
// stretch of the run; renders without a cursor change follow in their own loop.
int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(5, std::atoi(argv[1])) : 60;
  // Must come before the application object and the widgets, whose OpenGL contexts take the
  // default format when they are created.
  QSurfaceFormat::setDefaultFormat(QVTKOpenGLNativeWidget::defaultFormat());
  QApplication app(argc, argv);

  SlicerManager manager(3, nullptr, nullptr, nullptr);
  manager.SetImage(brainSizedImage());
  vtkImageData* data = manager.GetImage();
  auto mask = vtkSmartPointer<vtkImageData>::New();
  mask->SetExtent(data->GetExtent());
  mask->SetSpacing(data->GetSpacing());
  mask->SetOrigin(data->GetOrigin());
  mask->AllocateScalars(VTK_FLOAT, 1);
  auto* m = static_cast<float*>(mask->GetScalarPointer());
  // Bands one row high with labels 0 to 4: voxel 250 lies in row 1 and gets 1, row 5 gets 0 again.
  // As 240 rows divide evenly by 5, the pattern is the same on each slice.
  for (vtkIdType i = 0; i < mask->GetNumberOfPoints(); ++i)
    m[i] = static_cast<float>((i / 240) % 5);
  MaskLabelVisibility shown;
  manager.SetMask(mask);
  manager.SetMaskLabelVisibility(&shown);

  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> windows[3];
  for (int i = 0; i < 3; ++i) {
    auto* widget = new ViewWidget(&window);
    windows[i] = widget->renderWindow();
    if (getenv("BENCH_NO_MSAA"))
      windows[i]->SetMultiSamples(0);
    widget->setFixedSize(400, 400);
    layout->addWidget(widget);
  }
  window.show();
  // Lets the shown widgets handle their pending show and paint events before their render windows
  // go to the manager.
  for (int i = 0; i < 20; ++i)
    app.processEvents();
  for (int i = 0; i < 3; ++i) {
    manager.SetRenderWindow(i, windows[i]);
    auto style = vtkSmartPointer<InteractorStyleNavigator>::New();
    style->AutoAdjustCameraClippingRangeOn();
    manager.SetInteractorStyleNavigator(i, style);
    manager.GetSlicer(i)->SetMask(mask);
    manager.SetDisplayMode(i, true);
  }
  manager.SetPreset(0);
  Slicer* axial = manager.GetSlicer(0);
  axial->SetCursorToImageCenter();
  // One update and render before any timing keeps first-draw work out of the samples.
  manager.UpdateViews(0);
  manager.Render();

  // Rendering calls may return while the graphics work is still queued; waiting on each window
  // makes the stopped clock include it.
  auto finish = [&]() {
    for (auto& w : windows)
      w->WaitForCompletion();
  };
  std::vector<double> steps, moves;
  double p[3];
  for (int r = 0; r < repetitions; ++r) {
    std::copy(axial->GetCurrentPosition(), axial->GetCurrentPosition() + 3, p);
    // Repetitions 0 to 19 go up, 20 to 39 down, 40 to 59 up again, so the steps stay within 20
    // slices of the start however many are asked for.
    const int direction = (r / 20) % 2 ? -1 : 1;  // up and down through the middle of the volume
    axial->SetCurrentPosition(p[0], p[1], p[2] + direction);
    auto start = Clock::now();
    manager.UpdateViews(0);
    finish();
    steps.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());

    std::copy(axial->GetCurrentPosition(), axial->GetCurrentPosition() + 3, p);
    // The position was read again after the step, so z stays on the slice just reached. The x
    // shifts of +3 and -3 cancel over each pair of repetitions. The clock starts after the cursor
    // is set, so setting it is not counted.
    axial->SetCurrentPosition(p[0] + ((r % 2) ? -3 : 3), p[1] + 1, p[2]);
    start = Clock::now();
    manager.UpdateViews(0);
    finish();
    moves.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::vector<double> renders;
  for (int r = 0; r < repetitions; ++r) {
    auto start = Clock::now();
    manager.Render();
    finish();
    renders.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::printf("render of the three views alone: median %.2f ms\n", median(renders));
  const double budget = 16.0;
  const double step = median(steps), move = median(moves);
  // The share of the budget is median / 16: 8 ms prints 0.50, and above 1.00 the views cannot keep
  // up 60 frames per second.
  std::printf("viewer_bench: 240x240x155 image and mask, three 400x400 views, %d repetitions\n", repetitions);
  std::printf("slice step, three views rendered: median %.2f ms (%.2f of the %.0f ms budget)\n", step, step / budget,
              budget);
  std::printf("cursor move, three views rendered: median %.2f ms (%.2f of the %.0f ms budget)\n", move, move / budget,
              budget);
  return 0;
}
