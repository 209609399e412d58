// Loading a label mask from a file into the real main window, and changing label values.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QTableWidgetItem>
#include <QTimer>
#include <QUrl>

#include <itkImageFileWriter.h>

#include "GuiTestHelpers.h"
#include "ImageReading.h"
#include "SavingFixtures.h"
#include "SavingWindow.h"
#include "SlicerManager.h"

namespace {

using saving::Geometry;

// A label file on the grid of `geometry` holding `values` at the first voxels (x fastest), 0 elsewhere.
template <class TPixel>
std::string writeLabels(const std::string& fileName, const Geometry& geometry, const std::vector<unsigned>& values) {
  using Image = itk::Image<TPixel, 3>;
  auto image = Image::New();
  // Made with `empty` set, this image only lends its grid: region, spacing, origin and direction
  // are copied so the label file lines up with what `geometry` describes.
  auto shorts = saving::makeShortImage(geometry, true);
  image->SetRegions(shorts->GetLargestPossibleRegion());
  image->SetSpacing(shorts->GetSpacing());
  image->SetOrigin(shorts->GetOrigin());
  image->SetDirection(shorts->GetDirection());
  image->Allocate();
  // Allocate leaves the buffer uninitialised, so the zeros past the end of `values` come from this
  // fill.
  image->FillBuffer(0);
  // There is no bounds check: `values` must not be longer than the grid's voxel count. Values must
  // also fit TPixel, which is why lists holding 300 are written as unsigned short.
  for (size_t i = 0; i < values.size(); ++i)
    image->GetBufferPointer()[i] = static_cast<TPixel>(values[i]);
  auto writer = itk::ImageFileWriter<Image>::New();
  writer->SetInput(image);
  writer->SetFileName(fileName);
  writer->Update();
  return fileName;
}

// Each test gets its own window and temporary folder, with one image already loaded. The mask
// therefore has that image's grid of 6 x 5 x 4 = 120 voxels, and box texts and chooser counts
// start fresh.
class MaskLoadingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    w.load({saving::writeShortNifti(w.path("image.nii.gz"), geometry)});
    ASSERT_EQ(w.window().m_slicerManagers.size(), 1u);
  }
  // A mask drawn before the load, to see what a load keeps or replaces.
  std::vector<float> drawSomething() {
    // Starts from the current mask rather than a blank one, so in a loop the result of the
    // previous round is still underneath. Callers compare with the returned copy, not with a fixed
    // pattern.
    std::vector<float> mask = w.maskVoxels();
    // Voxels 40 to 59 and 100 lie beyond the longest value list of the translation cases (22
    // entries), so a load that merged instead of replacing would leave them visible.
    for (size_t i = 40; i < 60; ++i)
      mask[i] = 3;
    mask[100] = 1;
    w.setMaskVoxels(mask);
    return mask;
  }
  Geometry geometry = saving::identityGeometry();
  saving::SavingWindow w;
};

struct TranslationCase {
  const char* name;
  std::vector<unsigned> values;
  std::vector<float> labels;
  std::string dropped;  // the values named as not loaded; empty: no box
};

TEST_F(MaskLoadingTest, FileValuesBecomeLabelsThroughTheTable) {
  // The label for 5 depends on the largest value in the file. With {0, 5, 1, 9} nothing exceeds 9
  // and 5 stays 5; with {0, 5, 12} it becomes 9. The 12 counts for that choice although it is
  // itself dropped to 0.
  const std::vector<TranslationCase> cases = {
      {"every listed value, largest above 9",
       {1, 175, 185, 255, 2, 100, 3, 250, 4, 25, 200, 5, 150, 6, 7, 10, 8, 9, 11, 12, 300, 0},
       {1, 1, 1, 1, 2, 2, 3, 3, 4, 4, 4, 9, 5, 6, 7, 7, 8, 9, 0, 0, 0, 0},
       "labels the viewer does not draw, which were not loaded: 11, 12, 300."},
      {"five with nothing above 9", {0, 5, 1, 9}, {0, 5, 1, 9}, ""},
      {"five beside twelve", {0, 5, 12}, {0, 9, 0}, "a label the viewer does not draw, which was not loaded: 12."},
      {"plain labels", {0, 1, 2, 4}, {0, 1, 2, 4}, ""},
  };
  for (const TranslationCase& c : cases) {
    const std::vector<float> before = drawSomething();
    // Box texts accumulate in the window, so a box from the previous case would otherwise be
    // counted for this one.
    w.boxTexts.clear();
    w.window().readMaskFile(writeLabels<unsigned short>(w.path("labels.nii.gz"), geometry, c.values));
    if (c.dropped.empty()) {
      EXPECT_TRUE(w.boxTexts.isEmpty()) << c.name << ": " << w.boxTexts.join("\n").toStdString();
    } else {
      // Fatal on purpose: the next check indexes the first box and must not run on an empty list.
      ASSERT_EQ(w.boxTexts.size(), 1) << c.name;
      EXPECT_EQ(w.boxTexts[0].toStdString(), "The mask file '" + w.path("labels.nii.gz") + "' holds " + c.dropped)
          << c.name;
    }
    // Expected in both branches: dropping some values still counts as a completed load.
    EXPECT_EQ(w.status(), "Mask loaded") << c.name;
    const std::vector<float> mask = w.maskVoxels();
    ASSERT_EQ(mask.size(), before.size());
    for (size_t i = 0; i < mask.size(); ++i) {
      // Voxels after the listed labels must be 0, including those drawn before, which proves that
      // the load replaces the whole mask.
      const float expected = i < c.labels.size() ? c.labels[i] : 0.0f;
      ASSERT_EQ(mask[i], expected) << c.name << ": voxel " << i << " (drawn before: " << before[i] << ")";
    }
  }
}

TEST_F(MaskLoadingTest, FilesThatCannotBeReadLeaveTheMaskAsItWas) {
  // The explicit length keeps the bytes after the embedded zero; built from the bare literal, the
  // string would end there after three bytes.
  testsupport::writeFile(w.path("corrupt.nii.gz"), std::string("\x1f\x8b\x08\x00garbage", 12));
  testsupport::writeFile(w.path("text.nii"), "this is not an image at all");
  // A NIfTI header cut short after its first bytes.
  const std::string whole = testsupport::readFile(writeLabels<unsigned short>(w.path("full.nii"), geometry, {1, 2}));
  // A NIfTI-1 header takes 348 bytes, so 200 bytes end inside it.
  testsupport::writeFile(w.path("cut.nii"), whole.substr(0, 200));
  testsupport::makeDirs(w.path("folder.nii.gz"));
  // The first name is never created, and the last one is a folder that merely looks like an image
  // file by its name.
  for (const std::string name : {"missing.nii.gz", "corrupt.nii.gz", "text.nii", "cut.nii", "folder.nii.gz"}) {
    const std::vector<float> before = drawSomething();
    w.boxTexts.clear();
    w.boxTitles.clear();
    w.window().readMaskFile(w.path(name));
    EXPECT_EQ(w.boxTexts.size(), 1) << name;
    // `value(0)` gives an empty string when no box appeared, so this fails cleanly where plain
    // indexing would go out of range.
    EXPECT_EQ(w.boxTitles.value(0), "Error") << name;
    EXPECT_EQ(w.maskVoxels(), before) << name;
  }
}

TEST_F(MaskLoadingTest, MaskOfAnotherSpacingIsRefusedAndChangesNothing) {
  Geometry other = geometry;
  // Size, origin and direction stay those of the loaded image, so the slice spacing alone can
  // cause the refusal.
  other.spacing = {1.0, 1.0, 1.5};
  const std::vector<float> before = drawSomething();
  w.window().readMaskFile(writeLabels<unsigned char>(w.path("spaced.nii.gz"), other, {1, 1, 2}));
  EXPECT_EQ(w.boxTexts, QStringList{"The physical dimensions of the previously loaded image and mask are "
                                    "inconsistent; cannot load"});
  EXPECT_EQ(w.maskVoxels(), before);
}

TEST_F(MaskLoadingTest, FileOfZerosIsReportedAndTheMaskKept) {
  const std::vector<float> before = drawSomething();
  // An empty value list leaves the file all zeros. The status still ends as "Mask loaded", so the
  // box and the unchanged voxels are what show that nothing was replaced.
  w.window().readMaskFile(writeLabels<unsigned short>(w.path("zeros.nii.gz"), geometry, {}));
  EXPECT_EQ(w.boxTexts, QStringList{"Mask file has no pixels greater than '0'"});
  EXPECT_EQ(w.status(), "Mask loaded");
  EXPECT_EQ(w.maskVoxels(), before);
}

TEST_F(MaskLoadingTest, NothingLoadsWithoutAnImage) {
  // Undoes the load done in SetUp. The two calls below must then give one box apiece, and the
  // chooser count of 0 shows that LoadDrawing refuses before asking for a file.
  w.window().CloseAllImages();
  w.boxTexts.clear();
  w.window().readMaskFile(writeLabels<unsigned short>(w.path("labels.nii.gz"), geometry, {1}));
  w.window().LoadDrawing();
  EXPECT_EQ(w.boxTexts, QStringList({"Please load an image before trying to load an ROI",
                                     "Please load an image before trying to load an ROI"}));
  EXPECT_EQ(w.chooserCalls, 0);
}

TEST_F(MaskLoadingTest, FileMenuLoadsTheChosenFile) {
  w.chooserAnswer = QString::fromStdString(writeLabels<unsigned short>(w.path("chosen.nii.gz"), geometry, {0, 2}));
  w.window().LoadDrawing();
  EXPECT_EQ(w.chooserCalls, 1);
  EXPECT_EQ(w.maskVoxels()[1], 2.0f);
  EXPECT_EQ(w.status(), "Mask loaded");
}

// One file dropped on the window while an image is loaded; the image-type question is answered with the
// button of the given text.
QString dropOneFile(fMainWindow& window, const std::string& file, const QString& answer) {
  QString asked;
  // Has to be armed before the events are sent: a modal box blocks inside sendEvent, so nothing
  // after that call could answer it.
  QPointer<QTimer> watcher = guitest::answerNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box) {
      // Closing an unexpected dialog lets the drop return instead of hanging; `asked` then stays
      // empty and the caller's text comparison fails.
      modal->close();
      return;
    }
    asked = box->text();
    for (QAbstractButton* button : box->buttons())
      if (button->text() == answer)
        button->click();
  });
  // Both events keep a pointer to this object, so it must outlive them.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
  // The callback captures locals by reference, so the timer must not survive this function. If it
  // has already deleted itself, the QPointer is null and the delete does nothing.
  delete watcher.data();
  return asked;
}

TEST_F(MaskLoadingTest, FileDroppedAsRoiLoadsAsTheMask) {
  const std::string labels = writeLabels<unsigned short>(w.path("dropped.nii.gz"), geometry, {0, 3, 1});
  EXPECT_EQ(dropOneFile(w.window(), labels, "ROI"), "Please select the type of image being loaded");
  EXPECT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  // Still one image: the dropped file was not opened as a second one.
  EXPECT_EQ(w.window().m_slicerManagers.size(), 1u);
  const std::vector<float> mask = w.maskVoxels();
  EXPECT_EQ(std::vector<float>(mask.begin(), mask.begin() + 4), (std::vector<float>{0, 3, 1, 0}));
  EXPECT_EQ(w.status(), "Mask loaded");
}

TEST_F(MaskLoadingTest, CommandLineMaskLoadsWithItsOpacity) {
  const std::string labels = writeLabels<unsigned short>(w.path("given.nii.gz"), geometry, {2, 0, 4});
  w.window().LoadFromCommandLine({}, false, labels, "", "", 0.4f, false);
  EXPECT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  const std::vector<float> mask = w.maskVoxels();
  EXPECT_EQ(std::vector<float>(mask.begin(), mask.begin() + 4), (std::vector<float>{2, 0, 4, 0}));
  EXPECT_NEAR(w.window().m_slicerManagers[0]->GetSlicer(0)->GetMaskOpacity(), 0.4, 1e-9);
}

TEST_F(MaskLoadingTest, ADicomSeriesOfAnotherGridNeverChangesTheMaskGrid) {
  // A larger DICOM series is refused beside the first image like a file of another grid, so the mask
  // keeps the grid of every loaded image; a mask on the series' grid is refused and changes nothing.
  Geometry large = geometry;
  // 9 x 8 x 6 gives 432 voxels against the 120 of the first image, so the mask size checked below
  // tells which grid is in use.
  large.size = {9, 8, 6};
  const std::string series = saving::writeDicomSeries(w.path("large"), large);
  w.load({series + "/slice100.dcm"});
  ASSERT_EQ(w.window().m_slicerManagers.size(), 1u);
  EXPECT_TRUE(w.boxTexts.join("\n").contains("inconsistent")) << w.boxTexts.join("\n").toStdString();
  const std::vector<float> before = drawSomething();
  ASSERT_EQ(before.size(), 6u * 5u * 4u);

  std::vector<unsigned> values(9 * 8 * 6, 1);
  // Removes the refusal of the series, leaving the refusal of the mask as the only text to
  // compare.
  w.boxTexts.clear();
  w.window().readMaskFile(writeLabels<unsigned short>(w.path("large_mask.nii.gz"), large, values));
  EXPECT_EQ(w.boxTexts, QStringList({"The physical dimensions of the previously loaded image and mask are "
                                     "inconsistent; cannot load"}));
  EXPECT_EQ(w.maskVoxels(), before);
}

TEST_F(MaskLoadingTest, LabelValuesChangeThroughTheTable) {
  struct Change {
    const char* oldValues;
    const char* newValues;
    std::vector<float> before;
    std::vector<float> after;
  };
  // Lists are separated by "x" and paired by position. The swap "1x2" to "2x1" must turn {1, 2, 1,
  // 0} into {2, 1, 2, 0}; replacing one value after the other in place would turn the new 2s back
  // and give {1, 1, 1, 0}.
  const std::vector<Change> changes = {
      {"1", "3", {1, 2, 1, 0}, {3, 2, 3, 0}},
      {"1x2", "2x1", {1, 2, 1, 0}, {2, 1, 2, 0}},
      {"2", "11", {1, 2, 2, 0}, {1, 0, 0, 0}},  // a value the table does not list becomes 0
  };
  for (const Change& c : changes) {
    std::vector<float> mask(w.maskVoxels().size(), 0.0f);
    std::copy(c.before.begin(), c.before.end(), mask.begin());
    w.setMaskVoxels(mask);
    w.boxTexts.clear();
    // Clears the status, so that "Mask loaded" from the previous round cannot satisfy the check
    // below.
    w.window().updateProgress(0, "");
    w.window().CallLabelValuesChange(c.oldValues, c.newValues);
    EXPECT_TRUE(w.boxTexts.isEmpty()) << c.oldValues << " -> " << c.newValues;
    EXPECT_EQ(w.status(), "Mask loaded");
    const std::vector<float> result = w.maskVoxels();
    EXPECT_EQ(std::vector<float>(result.begin(), result.begin() + 4), c.after) << c.oldValues << " -> " << c.newValues;
  }
}

TEST_F(MaskLoadingTest, LabelValueChangeRefusals) {
  // Must come before anything is drawn: the refusal expected here is the one for a mask that is
  // still empty.
  w.window().CallLabelValuesChange("1", "3");
  EXPECT_EQ(w.boxTexts, QStringList{"A valid mask needs to be loaded"});

  const std::vector<float> before = drawSomething();
  w.boxTexts.clear();
  // Two old values against one new value cannot be paired, and the mask must come through without
  // even a partial change.
  w.window().CallLabelValuesChange("1x2", "3");
  EXPECT_EQ(w.boxTexts, QStringList{"Old and New values have the same number of inputs"});
  EXPECT_EQ(w.maskVoxels(), before);
}

TEST(SingleSliceMaskTest, MaskNamedLikeItsTwoDimensionalImageLoadsOnIt) {
  saving::SavingWindow w;
  using Slice = itk::Image<float, 2>;
  auto writeSlice = [](const std::string& fileName, const std::vector<float>& values) {
    auto slice = Slice::New();
    Slice::RegionType region;
    region.SetSize({{5, 4}});
    slice->SetRegions(region);
    slice->SetSpacing(0.7);
    Slice::PointType origin;
    origin[0] = 2;
    origin[1] = 3;
    slice->SetOrigin(origin);
    slice->Allocate();
    slice->FillBuffer(0);
    // The slice has 5 x 4 = 20 pixels, so `values` may hold at most 20; shorter lists leave the
    // rest at 0.
    std::copy(values.begin(), values.end(), slice->GetBufferPointer());
    auto writer = itk::ImageFileWriter<Slice>::New();
    writer->SetInput(slice);
    writer->SetFileName(fileName);
    writer->Update();
    return fileName;
  };
  // Separate folders let the image and the mask share the name scan.nii.gz, which is the clash
  // under test.
  testsupport::makeDirs(w.path("image"));
  testsupport::makeDirs(w.path("mask"));
  w.load({writeSlice(w.path("image/scan.nii.gz"), std::vector<float>(20, 50.0f))});
  ASSERT_EQ(w.window().m_slicerManagers.size(), 1u) << w.boxTexts.join("\n").toStdString();
  ASSERT_EQ(w.maskVoxels().size(), 20u);

  // The first pixel is 0 while the image is 50 throughout. If the mask's volume took the place of
  // the image's, the last check would read 0 at the first voxel. The 255 becomes label 1, as in
  // the translation table.
  w.window().readMaskFile(writeSlice(w.path("mask/scan.nii.gz"), {0, 1, 2, 0, 255}));
  EXPECT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  const std::vector<float> mask = w.maskVoxels();
  EXPECT_EQ(std::vector<float>(mask.begin(), mask.begin() + 6), (std::vector<float>{0, 1, 2, 0, 1, 0}));
  // The image's own converted volume is still there, untouched by the mask's.
  EXPECT_EQ(ReadImage<ImageTypeFloat3D>(w.window().m_slicerManagers[0]->GetFileName())->GetPixel({{0, 0, 0}}), 50.0f);
}

}  // namespace
