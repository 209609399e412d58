// What the three views show after an action, checked on the pixels of their frames: a T1-Gd image is shown
// like any other (nothing is drawn over the view name), and every view is drawn at its fitted zoom after a
// load (the axial and coronal views show the image's x axis equally wide).
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include "ViewWidget.h"
#include <algorithm>
#include <vector>

#include "ImageModality.h"
#include "InteractionFixture.h"
#include "RealInput.h"
#include "SlicerManager.h"
#include "fImagesPanel.h"

using interaction::WindowTest;

namespace {

// The lower-left quarter of a view's frame, where the view's name is written in white.
QImage lowerLeft(ViewWidget* view) {
  const QImage frame = view->grabFramebuffer();
  return frame.copy(0, frame.height() / 2, frame.width() / 2, frame.height() - frame.height() / 2);
}

// Where the image is white or nearly so (the cursor cross, whose colour tells the current view, is not).
std::vector<QPoint> whitePixels(const QImage& image) {
  std::vector<QPoint> white;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::min({qRed(p), qGreen(p), qBlue(p)}) > 180)
        white.emplace_back(x, y);
    }
  }
  return white;
}

// Width in pixels of the image's bright frame along the row a quarter of the way down a view's frame (the
// cursor cross runs through the middle).
int frameWidth(ViewWidget* view) {
  const QImage frame = view->grabFramebuffer();
  const int y = frame.height() / 4;
  int first = -1, last = -1;
  for (int x = 0; x < frame.width(); ++x) {
    const QRgb p = frame.pixel(x, y);
    if (std::min({qRed(p), qGreen(p), qBlue(p)}) > 150) {
      if (first < 0)
        first = x;
      last = x;
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

}  // namespace

TEST_F(WindowTest, EveryViewIsDrawnAtItsFittedZoomAfterALoad) {
  // Its y axis is the longest: the axial and sagittal slices are larger than the coronal one, so a coronal
  // view fitted on its own slice would be drawn zoomed in.
  interaction::Volume volume;
  volume.size = {21, 41, 21};
  volume.value = [](long x, long y, long z) {
    const bool edge = x == 0 || x == 20 || y == 0 || y == 40 || z == 0 || z == 20;
    return edge ? 100.0f : 40.0f;
  };
  load({"a.nii.gz"}, volume);
  const int axial = frameWidth(widget(0));
  ASSERT_GT(axial, 40);
  EXPECT_NEAR(frameWidth(widget(1)), axial, 2) << "first load";

  // Close All and File > Load with the window on the screen, and nothing else done.
  const QString file = QString::fromStdString(image(0)->GetFileName());
  window().CloseAllImages();
  window().openImages({file});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  QApplication::processEvents();
  EXPECT_NEAR(frameWidth(widget(0)), axial, 2) << "after Close All and a new load";
  EXPECT_NEAR(frameWidth(widget(1)), axial, 2) << "after Close All and a new load";
}

TEST_F(WindowTest, AT1GdImageIsShownWithNothingOverItsViewNames) {
  if (!realinput::available())
    GTEST_SKIP() << "xdotool is needed for real input";
  // The same voxels under two names: the file names make the first one T1-Gd.
  load({"t1ce.nii.gz", "t2.nii.gz"});
  ASSERT_EQ(image(0)->GetImageModality(), QUILLON::T1Gd);
  std::vector<QImage> t2;
  for (int view = 0; view < 3; ++view) {
    t2.push_back(lowerLeft(widget(view)));
    ASSERT_GT(whitePixels(t2.back()).size(), 20u) << "no view name in view " << view;
  }

  // A real click on the T1-Gd image's row number shows it.
  QTableWidget* table = window().m_imagesPanel->m_imagesTable;
  QHeaderView* rows = table->verticalHeader();
  QApplication::processEvents();
  realinput::click(rows->viewport(),
                   QPoint(rows->width() / 2, rows->sectionViewportPosition(0) + rows->sectionSize(0) / 2));
  ASSERT_TRUE(QTest::qWaitFor([&]() { return image(0)->GetSlicer(0)->GetDisplayMode(); }, 10000));
  QApplication::processEvents();
  for (int view = 0; view < 3; ++view)
    EXPECT_EQ(whitePixels(lowerLeft(widget(view))), whitePixels(t2[view]))
        << "something more is drawn in view " << view;
}
