// Drags a 5x5 brush and the fill tool across the axial view of a 240x240x155 image with a full-size label
// mask, in three 400x400 views, and times each mouse move: the voxels painted, the mask marked modified and
// the view rendered, as a pick does. Prints the medians against their goals (16 ms for the brush, 50 ms for
// fill) and the bytes a 200-move brush stroke's undo step holds.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" drawing_bench [moves]
#include <QApplication>
#include <QHBoxLayout>
#include <QSurfaceFormat>
#include <QVTKOpenGLNativeWidget.h>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <vtkGenericOpenGLRenderWindow.h>
#include <vtkRenderer.h>

#include "DrawingMode.h"
#include "InteractorStyleNavigator.h"
#include "MaskLabelVisibility.h"
#include "SlicerManager.h"
#include "ViewDrawing.h"
#include "ViewerHost.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

ImageTypeFloat3D::Pointer brainSizedImage() {
  auto image = ImageTypeFloat3D::New();
  ImageTypeFloat3D::RegionType region;
  region.SetSize({{240, 240, 155}});
  image->SetRegions(region);
  image->Allocate();
  float* p = image->GetBufferPointer();
  const size_t n = region.GetNumberOfPixels();
  for (size_t i = 0; i < n; ++i)
    p[i] = static_cast<float>((i * 2654435761u) % 1000);
  return image;
}

// The main window's drawing choices, fixed for the run.
class BenchHost : public ViewerHost {
 public:
  int mode = DRAW_FREE_HAND;
  int size = 2;
  MaskLabelVisibility shown;
  int GetDrawingMode() const override { return mode; }
  int GetToolTabIndex() const override { return 1; }
  int GetDrawingLabel() const override { return 2; }
  int GetBrushSize() const override { return size; }
  MaskLabelVisibility* GetMaskLabelVisibility() override { return &shown; }
  void UpdateLinkedNavigation(Slicer*) override {}
  void SetOpacity() override {}
  void SetImageInfoIntensityValue(double) override {}
  void SetImageInfoZSlicePosition(int) override {}
  void OnSliderMovedInComparisonMode(int) override {}
  void SetWindowLevel(double, double) override {}
};

}  // namespace

int main(int argc, char** argv) {
  const int moves = argc > 1 ? std::max(20, std::atoi(argv[1])) : 200;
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
  std::fill(m, m + mask->GetNumberOfPoints(), 0.0f);
  // A ring of label 1 on every slice, so the fill has a region to stop at.
  for (int z = 0; z < 155; ++z)
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 240; ++x) {
        const int dx = x - 120, dy = y - 120, r2 = dx * dx + dy * dy;
        if (r2 >= 70 * 70 && r2 < 73 * 73)
          m[x + 240 * (y + 240 * z)] = 1;
      }
  BenchHost host;
  manager.SetMask(mask);
  manager.SetMaskLabelVisibility(&host.shown);

  QWidget window;
  auto* layout = new QHBoxLayout(&window);
  vtkSmartPointer<vtkGenericOpenGLRenderWindow> windows[3];
  for (int i = 0; i < 3; ++i) {
    auto* widget = new QVTKOpenGLNativeWidget(&window);
    windows[i] = vtkSmartPointer<vtkGenericOpenGLRenderWindow>::New();
    widget->setRenderWindow(windows[i]);
    widget->setFixedSize(400, 400);
    layout->addWidget(widget);
  }
  window.show();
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
  manager.UpdateViews(0);
  manager.Render();

  // Display positions across the view: a diagonal inside the ring, back and forth.
  auto positionAt = [&](int i, double& x, double& y) {
    const double t = (i % 100) / 100.0;
    const double s = (i / 100) % 2 ? 1 - t : t;
    x = 150 + 100 * s;
    y = 150 + 60 * s;
  };
  auto drag = [&](int mode, int count, std::vector<PointVal>& stroke) {
    host.mode = mode;
    std::vector<PointVal> preview;
    PointVal anchor;
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
      double x, y;
      positionAt(i, x, y);
      const auto start = Clock::now();
      drawing::drawAtDisplayPosition(axial, mask, &host, {stroke, preview, anchor}, x, y);
      windows[0]->WaitForCompletion();
      times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    if (!preview.empty())
      drawing::restoreRecords(stroke, mask);
    return times;
  };

  std::vector<PointVal> brushStroke;
  const auto brush = drag(DRAW_FREE_HAND, moves, brushStroke);
  const size_t strokeBytes = brushStroke.capacity() * sizeof(PointVal);
  brushStroke.shrink_to_fit();
  std::vector<PointVal> fillStroke;
  const auto fill = drag(DRAW_FILL, std::min(moves, 60), fillStroke);

  const double brushMedian = median(brush), fillMedian = median(fill);
  std::printf("drawing_bench: 240x240x155 image and mask, three 400x400 views, axial view drawn\n");
  std::printf("brush 5x5 drag, %d moves: median %.2f ms per move (%.2f of the 16 ms goal)\n", moves, brushMedian,
              brushMedian / 16.0);
  std::printf("fill drag, %zu moves: median %.2f ms per move (%.2f of the 50 ms goal)\n", fill.size(), fillMedian,
              fillMedian / 50.0);
  std::printf("undo step of the %d-move brush stroke: %zu records, %zu bytes held (%zu after trimming)\n", moves,
              brushStroke.size(), strokeBytes, brushStroke.capacity() * sizeof(PointVal));
  return 0;
}
