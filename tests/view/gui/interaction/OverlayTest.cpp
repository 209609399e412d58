// The overlay as a user makes it: a real click on a row's Overlay button lays that image over the one shown,
// which stays shown; with Change Opacity ticked, dragging the slider fades the overlay in and out in all three
// views, also on a slice reached afterwards. Checked on the pixels of the views' frames.
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include "ViewWidget.h"
#include <algorithm>
#include <vector>

#include "InteractionFixture.h"
#include "RealInput.h"
#include "Slicer.h"
#include "SlicerManager.h"
#include "fImagesPanel.h"

using interaction::WindowTest;

namespace {

// The overlay image: a 3-D checkerboard of single voxels (0 and 100), so that every view shows a checkerboard
// that turns over from one slice to the next. The shown image is a smooth ramp.
interaction::Volume checkerboard() {
  interaction::Volume volume;
  volume.value = [](long x, long y, long z) { return ((x + y + z) % 2) ? 100.0f : 0.0f; };
  return volume;
}

int brightness(QRgb pixel) {
  return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
}

class OverlayTest : public WindowTest {
 protected:
  void SetUp() override {
    if (!realinput::available())
      GTEST_SKIP() << "xdotool is needed for real input";
    load({"t1.nii.gz", "t2.nii.gz"}, {checkerboard(), interaction::Volume()});
    table = window().m_imagesPanel->m_imagesTable;
    slider = window().m_imagesPanel->m_opacitySlider;
  }

  // The row the table shows as selected (-1 when none).
  int selectedRow() const {
    const QList<QTableWidgetItem*> items = table->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
  }

  // Drags the slider's handle with the real pointer to its left (0) or right (10) end.
  void dragSliderTo(bool right) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = option.sliderValue = slider->value();
    const QRect handle = slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const int y = handle.center().y();
    const QPoint end(right ? slider->width() - 2 : 1, y);
    std::vector<QPoint> path{handle.center()};
    for (int i = 1; i <= 4; ++i)
      path.push_back(QPoint(handle.center().x() + (end.x() - handle.center().x()) * i / 4, y));
    realinput::drag(slider, path);
    const int wanted = right ? slider->maximum() : slider->minimum();
    ASSERT_TRUE(QTest::qWaitFor([&]() { return slider->value() == wanted; }, 10000)) << "slider at " << slider->value();
    QApplication::processEvents();
  }

  // Pixels of view `view` at the centres of a block of voxels of its shown slice, in one fixed order.
  std::vector<int> samples(int view) {
    SlicerManager* shown = image(1);
    Slicer* slicer = shown->GetSlicer(view);
    const QImage frame = widget(view)->grabFramebuffer();
    int extent[6];
    slicer->GetInputWholeExtent(extent);
    const int o = slicer->GetSliceOrientation();
    const int a = o == 0 ? 1 : 0, b = o == 2 ? 1 : 2;  // the two in-plane axes
    std::vector<int> values;
    for (int u = 0; u < 6; ++u) {
      for (int v = 0; v < 6; ++v) {
        int index[3];
        index[o] = slicer->GetSlice();
        // Below and left of the centre: the cursor cross runs through the centre and one slice above it.
        index[a] = (extent[2 * a] + extent[2 * a + 1]) / 2 - 6 + u;
        index[b] = (extent[2 * b] + extent[2 * b + 1]) / 2 - 6 + v;
        const std::vector<double> world = voxelCentre(shown, view, index);
        const QPoint at = widgetPointOf(shown, view, world.data());
        values.push_back(frame.rect().contains(at) ? brightness(frame.pixel(at)) : -1);
      }
    }
    return values;
  }

  QTableWidget* table = nullptr;
  QSlider* slider = nullptr;
};

// Neighbouring voxels of the checkerboard differ clearly: the overlay shows.
bool showsCheckerboard(const std::vector<int>& pixels) {
  int contrasts = 0;
  for (std::size_t i = 0; i + 1 < pixels.size(); ++i)
    if ((i + 1) % 6 != 0 && std::abs(pixels[i] - pixels[i + 1]) > 80)
      ++contrasts;
  return contrasts >= 25;  // 30 neighbouring pairs in a row of 6 x 6 samples
}

}  // namespace

TEST_F(OverlayTest, OverlayButtonLaysThatImageOverTheShownOneAndTheSliderFadesItInEveryView) {
  ASSERT_EQ(selectedRow(), 1);
  std::vector<std::vector<int>> plain;
  for (int view = 0; view < 3; ++view)
    plain.push_back(samples(view));

  auto* overlayButton = qobject_cast<QRadioButton*>(table->cellWidget(0, 4));
  ASSERT_NE(overlayButton, nullptr);
  realinput::click(overlayButton);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return overlayButton->isChecked(); }, 10000));
  QApplication::processEvents();
  EXPECT_EQ(selectedRow(), 1) << "the overlay choice changed the shown image";
  for (int view = 0; view < 3; ++view) {
    EXPECT_TRUE(image(1)->GetSlicer(view)->GetDisplayMode()) << "t2 is no longer shown, view " << view;
    EXPECT_FALSE(image(0)->GetSlicer(view)->GetDisplayMode()) << "t1 is shown, view " << view;
  }

  QCheckBox* opacity = window().m_imagesPanel->m_overlayCheckBox;
  realinput::click(opacity);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return slider->isEnabled(); }, 10000));

  dragSliderTo(false);
  for (int view = 0; view < 3; ++view)
    EXPECT_EQ(samples(view), plain[view]) << "a transparent overlay changed view " << view;

  dragSliderTo(true);
  std::vector<std::vector<int>> opaque;
  for (int view = 0; view < 3; ++view) {
    opaque.push_back(samples(view));
    EXPECT_TRUE(showsCheckerboard(opaque.back())) << "no overlay in view " << view;
  }
  EXPECT_EQ(selectedRow(), 1);

  // A slice further on in every view: the overlay shows that slice, whose checkerboard is turned over.
  for (int view = 0; view < 3; ++view) {
    const int before = image(1)->GetSlicer(view)->GetSlice();
    wheel(view, +1);
    ASSERT_TRUE(QTest::qWaitFor([&]() { return image(1)->GetSlicer(view)->GetSlice() != before; }, 5000));
  }
  for (int view = 0; view < 3; ++view) {
    const std::vector<int> next = samples(view);
    ASSERT_TRUE(showsCheckerboard(next)) << "no overlay on the next slice, view " << view;
    int turned = 0;
    for (std::size_t i = 0; i < next.size(); ++i)
      turned += std::abs(next[i] - opaque[view][i]) > 80;
    EXPECT_GE(turned, 24) << "the overlay stayed on its old slice in view " << view;
  }
  EXPECT_TRUE(m_boxes.isEmpty()) << m_boxes.join("\n").toStdString();
}
