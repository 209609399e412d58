// The small viewer program as a process: its screenshot shows the image, the mask and the cursor in each
// of the three views (checked by pixel colours).
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "TestSupport.h"

namespace {

struct ViewPixels {
  int grey = 0;    // image voxels: equal channels, not black
  int cursor = 0;  // red or green dominated
  int mask = 0;    // blue dominated (label 4)
};

ViewPixels countPixels(const QImage& shot, int view, int size) {
  ViewPixels counts;
  for (int y = 0; y < size; ++y)
    for (int x = view * size; x < (view + 1) * size; ++x) {
      const QRgb p = shot.pixel(x, y);
      const int r = qRed(p), g = qGreen(p), b = qBlue(p);
      if (r > 20 && std::abs(r - g) < 8 && std::abs(g - b) < 8)
        ++counts.grey;
      else if ((r > g + 40 && r > b + 40) || (g > r + 40 && g > b + 40))
        ++counts.cursor;
      else if (b > r + 40 && b > g + 40)
        ++counts.mask;
    }
  return counts;
}

TEST(ViewerDemo, ScreenshotShowsImageMaskAndCursorInThreeViews) {
  testsupport::TempDir dir;
  const std::string shotPath = dir / "shot.png";
  const int size = 200;
  const auto result =
      testsupport::runProgram("viewer_demo", {"--output", shotPath, "--size", std::to_string(size), "--preset", "0"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  QImage shot(QString::fromStdString(shotPath));
  ASSERT_FALSE(shot.isNull());
  ASSERT_EQ(shot.width(), 3 * size);
  ASSERT_EQ(shot.height(), size);
  for (int view = 0; view < 3; ++view) {
    const ViewPixels counts = countPixels(shot, view, size);
    EXPECT_GT(counts.grey, size * size / 10) << "view " << view;
    EXPECT_GT(counts.cursor, size / 2) << "view " << view;  // two lines across the view
    EXPECT_GT(counts.mask, 50) << "view " << view;
  }
}

TEST(ViewerDemo, MissingOutputIsAUsageError) {
  const auto result = testsupport::runProgram("viewer_demo", {});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.err.find("usage"), std::string::npos);
}

}  // namespace
