// What the three views show after an action, checked on the pixels of their frames: a T1-Gd image is shown
// like any other (nothing is drawn over the view name).
#include <QApplication>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <QVTKOpenGLNativeWidget.h>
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
QImage lowerLeft(QVTKOpenGLNativeWidget* view) {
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

}  // namespace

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
