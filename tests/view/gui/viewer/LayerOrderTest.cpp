// The layers of a view are laid one over the other in their order, each with its own alpha: the labels over
// the image, the overlay over both, the point sets over all. Checked on the pixels of the view's frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <vtkDataArray.h>
#include <vtkImageMapToWindowLevelColors.h>
#include <vtkPointData.h>
#include <vtkRenderer.h>

#include "Landmarks.h"
#include "Slicer.h"
#include "ViewPoints.h"
#include "ViewerTestSupport.h"

using namespace viewertest;

namespace {

struct Rgb {
  double r, g, b;
};

// `top` with alpha `alpha` over `under`.
Rgb over(Rgb top, double alpha, Rgb under) {
  return {alpha * top.r + (1 - alpha) * under.r, alpha * top.g + (1 - alpha) * under.g,
          alpha * top.b + (1 - alpha) * under.b};
}

// Grey of `value` under a window-level ramp, in 0 to 255.
double grey(double value, double window, double level) {
  return std::max(0.0, std::min(1.0, (value - (level - window / 2)) / window)) * 255;
}

constexpr int kSize = 20;

// One axial view of a kSize x kSize x 5 image of 100 everywhere under window 200 and level 50.
std::unique_ptr<SlicerManager> showFlatImage(ViewWindows& windows) {
  auto manager =
      showImage(makeImage({kSize, kSize, 5}, {1, 1, 1}, {0, 0, 0}, [](int, int, int) { return 100.0f; }), windows, 1);
  manager->SetColorWindow(200);
  manager->SetColorLevel(50);
  return manager;
}

}  // namespace

TEST(SlicerLayers, EachLayerIsLaidOverTheOnesBelowItInTheirOrder) {
  // Labels 1 (red) on the left half of every slice, none on the right; an overlay of 40.
  ViewWindows windows(1, 200);
  auto manager = showFlatImage(windows);
  Slicer* view = manager->GetSlicer(0);
  vtkSmartPointer<vtkImageData> mask = makeMask(view->GetImage());
  auto* label = static_cast<float*>(mask->GetScalarPointer());
  for (vtkIdType i = 0; i < mask->GetNumberOfPoints(); ++i)
    label[i] = (i % kSize) < kSize / 2 ? 1.0f : 0.0f;
  view->SetMask(mask);  // labels at alpha 0.5; the image becomes 75 % opaque
  const Rgb black{0, 0, 0}, red{255, 0, 0};
  const double image = grey(100, 200, 50);
  const Rgb imageOnBlack = over({image, image, image}, 0.75, black);
  const Rgb labelled = over(red, 0.5, imageOnBlack);

  auto overlay = vtkSmartPointer<vtkImageData>::New();
  overlay->DeepCopy(view->GetImage());
  overlay->GetPointData()->GetScalars()->Fill(40);

  struct Case {
    std::string name;
    double overlayOpacity;  // < 0: no overlay
    bool reattach;          // the view leaves its window and comes back first, as in comparison mode
    Rgb left, right;        // expected colours on the labelled and the unlabelled half
  };
  const double o = grey(40, 200, 50);
  const Rgb overlayGrey{o, o, o};
  const std::vector<Case> cases = {
      {"labels over the image", -1, false, labelled, imageOnBlack},
      {"an opaque overlay covers all", 1.0, false, overlayGrey, overlayGrey},
      {"a half transparent overlay", 0.5, false, over(overlayGrey, 0.5, labelled),
       over(overlayGrey, 0.5, imageOnBlack)},
      {"back in its window", 0.5, true, over(overlayGrey, 0.5, labelled), over(overlayGrey, 0.5, imageOnBlack)},
  };
  for (const Case& c : cases) {
    if (c.overlayOpacity >= 0) {
      view->SetOverlay(overlay);
      view->GetOverlayColorMap()->SetWindow(200);
      view->GetOverlayColorMap()->SetLevel(50);
      view->SetOverlayOpacity(c.overlayOpacity);
    }
    if (c.reattach) {
      view->SetRenderWindow(0, nullptr);
      view->SetRenderWindow(0, windows.window(0));
    }
    view->Render();
    QApplication::processEvents();
    const QImage frame = windows.widget(0)->grabFramebuffer();
    const int k = view->GetSlice();
    for (const auto& [x, expected] : {std::make_pair(kSize / 4, c.left), std::make_pair(3 * kSize / 4, c.right)}) {
      const QPoint at = guitest::widgetPointOfVoxel(view, x, kSize / 3, k);
      ASSERT_TRUE(frame.rect().contains(at)) << c.name;
      const QRgb shown = frame.pixel(at);
      const std::string where = c.name + ", voxel x " + std::to_string(x);
      EXPECT_NEAR(qRed(shown), expected.r, 3) << where;
      EXPECT_NEAR(qGreen(shown), expected.g, 3) << where;
      EXPECT_NEAR(qBlue(shown), expected.b, 3) << where;
    }
  }
}

TEST(SlicerLayers, PointCirclesShowOverTheSliceWhereverInItsSlabThePointLies) {
  ViewWindows windows(1, 200);
  auto manager = showFlatImage(windows);
  Slicer* view = manager->GetSlicer(0);
  view->SetMask(makeMask(view->GetImage()));
  const int k = view->GetSlice();
  // Seed points are drawn in magenta; the axial camera looks along +z, so a larger z lies behind the slice.
  for (const double offset : {-0.4, 0.0, 0.4}) {
    Landmarks seeds(1);
    seeds.AddLandmark(0, 10, 10, static_cast<float>(k + offset), 4, 0);
    view->SetLandmarks(&seeds, 1);
    view->Render();
    QApplication::processEvents();
    const QImage frame = windows.widget(0)->grabFramebuffer();
    // Two points of the circle away from the cross's arms and from the number beside the point.
    for (const double angle : {M_PI / 4, 3 * M_PI / 4}) {
      vtkRenderer* renderer = view->GetRenderer();
      renderer->SetWorldPoint(10 + 4 * std::cos(angle), 10 + 4 * std::sin(angle), k, 1.0);
      renderer->WorldToDisplay();
      double display[3];
      renderer->GetDisplayPoint(display);
      const QPoint at(static_cast<int>(std::lround(display[0])),
                      frame.height() - 1 - static_cast<int>(std::lround(display[1])));
      bool magenta = false;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const QRgb pixel = frame.pixel(at + QPoint(dx, dy));
          magenta = magenta || (qRed(pixel) > 200 && qGreen(pixel) < 80 && qBlue(pixel) > 200);
        }
      EXPECT_TRUE(magenta) << "no circle at angle " << angle << " for a point " << offset << " voxel off the slice";
    }
  }
}
