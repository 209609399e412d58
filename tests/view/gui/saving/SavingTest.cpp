// Saving images and the label mask from the real main window: the files written must lie voxel for voxel
// on the files that were loaded, whatever their orientation, and every failed write must be reported.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <set>

#include <itkImageFileWriter.h>
#include <itkImageRegionConstIteratorWithIndex.h>

#include "ImageInfo.h"
#include "ImageReading.h"
#include "SavingFixtures.h"
#include "SavingWindow.h"
#include "SlicerManager.h"

namespace {

using saving::Geometry;

// A label for a voxel of the source file, from its value alone: a mask drawn by this rule on the shown
// image and saved must follow the same rule on the file.
float labelFor(float value) {
  // The test for 7 comes first, so a code divisible by both gets 2: 21 gives 2, 9 gives 1, 10
  // gives 0. Codes start at 1; a voxel of 0 would also get label 2.
  const int code = static_cast<int>(value);
  if (code % 7 == 0)
    return 2.0f;
  if (code % 3 == 0)
    return 1.0f;
  return 0.0f;
}

// Draws labelFor over the shown image.
void drawByRule(saving::SavingWindow& w) {
  // Image and mask are paired by buffer offset, and the label depends on the value alone, so the
  // way the shown image is turned against the file does not matter. The size check guards the
  // reads of `values`. A failed ASSERT returns from this helper only, not from the test.
  ImageTypeFloat3D::Pointer shown = w.displayImage();
  ASSERT_TRUE(shown);
  const float* values = shown->GetBufferPointer();
  std::vector<float> mask = w.maskVoxels();
  ASSERT_EQ(mask.size(), shown->GetBufferedRegion().GetNumberOfPixels());
  for (size_t i = 0; i < mask.size(); ++i)
    mask[i] = labelFor(values[i]);
  w.setMaskVoxels(mask);
}

// Voxels of `mask` (a file) that break the rule against `source` (the loaded file read as stored).
long voxelsOffRule(const ImageTypeFloat3D* mask, const ImageTypeFloat3D* source) {
  // Both images are read at the same index, so `mask` must cover the grid of `source`; GetPixel
  // does no bounds check. Zero means that mask and file agree on every voxel.
  long off = 0;
  itk::ImageRegionConstIteratorWithIndex<ImageTypeFloat3D> it(source, source->GetLargestPossibleRegion());
  for (; !it.IsAtEnd(); ++it)
    if (mask->GetPixel(it.GetIndex()) != labelFor(it.Get()))
      ++off;
  return off;
}

// ReadImage<ImageTypeFloat3D> hands back floats whatever the file stores, so the stored type has
// to be asked for separately.
std::string componentType(const std::string& file) {
  return norvid::ImageInfo(file).getComponentTypeAsString();
}

// Each test runs once per geometry with a window of its own, so no image, mask, message or status
// carries over from one run to the next.
class SaveImageTest : public ::testing::TestWithParam<Geometry> {
 protected:
  saving::SavingWindow w;
};

// SaveImage_withFile takes the target name directly, so the file chooser plays no part. The int16
// codes are held exactly by a float, which allows an exact voxel comparison after the change of
// type.
TEST_P(SaveImageTest, Int16FileSavesAsFloatOnTheSameVoxels) {
  const std::string source = saving::writeShortNifti(w.path("source.nii.gz"), GetParam());
  w.load({source});
  ASSERT_EQ(w.window().m_slicerManagers.size(), 1u);

  const std::string saved = w.path("saved.nii.gz");
  w.window().SaveImage_withFile(0, QString::fromStdString(saved));
  EXPECT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  EXPECT_EQ(w.status(), "Image saved! (" + saved + ")");
  EXPECT_EQ(componentType(saved), "float");
  saving::expectSameImage(ReadImage<ImageTypeFloat3D>(saved), ReadImage<ImageTypeFloat3D>(source), GetParam().name);
}

// Two checks back each other up. Comparing the saved file with the source by labelFor catches a
// save in the wrong frame; comparing the reloaded mask with `drawn` catches a wrong load. The
// second alone would pass if save and load made mirrored mistakes that cancel out.
TEST_P(SaveImageTest, MaskSavedClosedAndLoadedAgainLandsOnTheSameVoxels) {
  const std::string source = saving::writeShortNifti(w.path("source.nii.gz"), GetParam());
  w.load({source});
  drawByRule(w);
  const std::vector<float> drawn = w.maskVoxels();

  const std::string saved = w.path("roi.nii.gz");
  // The chooser responder returns this value, so it has to be set before SaveDrawing asks for a
  // name.
  w.chooserAnswer = QString::fromStdString(saved);
  w.window().SaveDrawing();
  ASSERT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  EXPECT_EQ(w.status(), "ROI saved!(" + saved + ")");
  EXPECT_EQ(componentType(saved), "unsigned_short");
  // The saved mask lies on the file it was drawn on, in the file's own frame.
  ImageTypeFloat3D::Pointer file = ReadImage<ImageTypeFloat3D>(source);
  ImageTypeFloat3D::Pointer mask = ReadImage<ImageTypeFloat3D>(saved);
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->GetLargestPossibleRegion().GetSize(), file->GetLargestPossibleRegion().GetSize());
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(mask->GetOrigin()[i], file->GetOrigin()[i], 1e-4);
    EXPECT_NEAR(mask->GetSpacing()[i], file->GetSpacing()[i], 1e-5);
    for (unsigned j = 0; j < 3; ++j)
      EXPECT_NEAR(mask->GetDirection()[i][j], file->GetDirection()[i][j], 1e-5);
  }
  // Say axis 0 of size 6 were saved flipped: label 2 of voxel (3,1,0), code 14, would land on
  // (2,1,0), whose code 13 asks for 0, and both voxels would count as off.
  EXPECT_EQ(voxelsOffRule(mask, file), 0);

  w.window().CloseAllImages();
  w.load({source});
  w.window().readMaskFile(saved);
  EXPECT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  EXPECT_EQ(w.status(), "Mask loaded");
  EXPECT_EQ(w.maskVoxels(), drawn);
}

// The geometry's name becomes the test suffix, so names have to be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Orientations, SaveImageTest,
                         ::testing::Values(saving::identityGeometry(), saving::flippedGeometry(),
                                           saving::permutedGeometry(), saving::obliqueGeometry()),
                         [](const ::testing::TestParamInfo<Geometry>& info) { return info.param.name; });

class SavingTest : public ::testing::Test {
 protected:
  // Tests call this themselves, since some need no open image or load another kind of file. A
  // failed ASSERT here returns to the test, which goes on.
  void loadSource(const Geometry& geometry = saving::flippedGeometry()) {
    source = saving::writeShortNifti(w.path("source.nii.gz"), geometry);
    w.load({source});
    ASSERT_EQ(w.window().m_slicerManagers.size(), 1u);
  }
  saving::SavingWindow w;
  std::string source;
};

TEST_F(SavingTest, MaskOfADicomSeriesWithATurnedDirectionComesBackOnTheSameVoxels) {
  Geometry geometry = saving::obliqueGeometry();
  geometry.name = "dicom";
  const std::string folder = saving::writeDicomSeries(w.path("series"), geometry);
  w.load({folder + "/slice100.dcm"});
  ASSERT_EQ(w.window().m_slicerManagers.size(), 1u) << w.boxTexts.join("\n").toStdString();
  drawByRule(w);
  const std::vector<float> drawn = w.maskVoxels();

  const std::string saved = w.path("dicom_roi.nii.gz");
  w.chooserAnswer = QString::fromStdString(saved);
  w.window().SaveDrawing();
  ASSERT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  // The reference is the folder as read, not the geometry it was written from, so mask and series
  // are compared in the slice order the reader gives.
  EXPECT_EQ(voxelsOffRule(ReadImage<ImageTypeFloat3D>(saved), ReadImage<ImageTypeFloat3D>(folder)), 0);

  w.window().CloseAllImages();
  w.load({folder + "/slice100.dcm"});
  w.window().readMaskFile(saved);
  EXPECT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  EXPECT_EQ(w.maskVoxels(), drawn);
}

TEST_F(SavingTest, TimeSeriesVolumeAndMaskGoBackIntoTheSeriesSpatialFrame) {
  const Geometry& geometry = saving::permutedGeometry();
  // The three volumes start at codes 1, 1001 and 2001, so a save that took a later one would
  // differ in every voxel. The 3-D reference below has the codes of volume 0, as 1000 * 0 adds
  // nothing.
  const std::string series = saving::writeSeriesNifti(w.path("perfusion.nii.gz"), geometry, 3);
  w.load({series});
  ASSERT_EQ(w.window().m_slicerManagers.size(), 1u) << w.boxTexts.join("\n").toStdString();
  // The first volume of the series, as a 3-D file would hold it.
  const std::string reference = saving::writeShortNifti(w.path("volume0.nii.gz"), geometry);
  ImageTypeFloat3D::Pointer volume0 = ReadImage<ImageTypeFloat3D>(reference);

  const std::string saved = w.path("volume.nii.gz");
  w.window().SaveImage_withFile(0, QString::fromStdString(saved));
  ASSERT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  saving::expectSameImage(ReadImage<ImageTypeFloat3D>(saved), volume0, "first volume");

  drawByRule(w);
  const std::string mask = w.path("perfusion_roi.nii.gz");
  w.chooserAnswer = QString::fromStdString(mask);
  w.window().SaveDrawing();
  ASSERT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  // Voxel (0,0,0) has code 1 in volume 0 and so label 0; drawn from volume 1, its code 1001 = 7 *
  // 143 would have given 2.
  EXPECT_EQ(voxelsOffRule(ReadImage<ImageTypeFloat3D>(mask), volume0), 0);
}

TEST_F(SavingTest, NameWithoutExtensionGetsNiftiAndIsReportedAsTyped) {
  loadSource();
  const std::string typed = w.path("plain");
  w.chooserAnswer = QString::fromStdString(typed);
  // Unlike SaveImage_withFile, SaveImage takes no index, so a row is selected first.
  w.window().m_imagesTable->selectRow(0);
  w.window().SaveImage();
  EXPECT_EQ(w.chooserCalls, 1);
  // The suffixed file must exist and the bare name must not, which rules out that both were
  // written.
  EXPECT_TRUE(testsupport::exists(typed + ".nii.gz"));
  EXPECT_FALSE(testsupport::exists(typed));
  EXPECT_EQ(w.status(), "Image saved! (" + typed + ")");
}

TEST_F(SavingTest, ThresholdPresetWritesOnesAtOrBelowTheThresholdAndNoStatus) {
  loadSource();
  SlicerManager* manager = w.window().m_slicerManagers[0];
  manager->SetPreset(4);
  // Read after SetPreset, so the test follows the manager's own threshold instead of assuming a
  // number.
  const double threshold = manager->m_ZThresholdValue;
  // Empties the status text, so the later comparison with "" shows that this save wrote none.
  w.window().updateProgress(0, "");

  const std::string saved = w.path("threshold.nii.gz");
  w.window().SaveImage_withFile(0, QString::fromStdString(saved));
  EXPECT_TRUE(w.boxTexts.isEmpty());
  EXPECT_EQ(w.status(), "");
  ImageTypeFloat3D::Pointer file = ReadImage<ImageTypeFloat3D>(source);
  ImageTypeFloat3D::Pointer binary = ReadImage<ImageTypeFloat3D>(saved);
  ASSERT_TRUE(binary);
  long ones = 0, wrong = 0;
  itk::ImageRegionConstIteratorWithIndex<ImageTypeFloat3D> it(file, file->GetLargestPossibleRegion());
  for (; !it.IsAtEnd(); ++it) {
    const float expected = it.Get() <= threshold ? 1.0f : 0.0f;
    ones += expected == 1.0f;
    wrong += binary->GetPixel(it.GetIndex()) != expected;
  }
  // Without this, a threshold below all voxels would let an all-zero file pass.
  EXPECT_GT(ones, 0);
  EXPECT_EQ(wrong, 0);
}

TEST_F(SavingTest, FailedImageWritesShowTheErrorBox) {
  loadSource();
  testsupport::writeFile(w.path("afile"), "x");
  // A path through a plain file fails for root as well, so at least one place is tried on each
  // run.
  std::vector<std::string> places = {w.path("afile") + "/inside/image.nii.gz"};
  if (geteuid() != 0) {  // permissions do not hold for root
    testsupport::makeDirs(w.path("readonly"));
    chmod(w.path("readonly").c_str(), 0555);
    places.push_back(w.path("readonly") + "/image.nii.gz");
  }
  for (const std::string& place : places) {
    // Plain and thresholded saves are both tried at each place, which makes four saves, or two for
    // root.
    for (int preset : {0, 4}) {
      // Boxes and status are cleared on each pass; otherwise an earlier failure would spoil the
      // checks below.
      w.boxTexts.clear();
      w.window().updateProgress(0, "");
      w.window().m_slicerManagers[0]->SetPreset(preset);
      w.window().SaveImage_withFile(0, QString::fromStdString(place));
      // The message says why, after the name.
      ASSERT_EQ(w.boxTexts.size(), 1) << place;
      const std::string shown = w.boxTexts[0].toStdString();
      const std::string head = "Couldn't write to file: " + place + "\n\n";
      EXPECT_EQ(shown.substr(0, head.size()), head) << shown;
      EXPECT_GT(shown.size(), head.size()) << "no reason given";
      EXPECT_EQ(w.boxTitles.last(), "Error");
      EXPECT_EQ(w.status(), "") << place;
    }
  }
}

TEST_F(SavingTest, EmptyMaskGivesItsMessageAndNoDialog) {
  loadSource();
  // The mask of a freshly loaded image has no labels yet, so SaveDrawing gives its message before
  // it asks for a name.
  w.window().SaveDrawing();
  EXPECT_EQ(w.boxTexts, QStringList{"There should be at least one region (near or far) for saving."});
  EXPECT_EQ(w.chooserCalls, 0);
}

TEST_F(SavingTest, LabelsOneAndTwoGiveAnUnsignedShortFileWithThreeValues) {
  loadSource();
  std::vector<float> mask = w.maskVoxels();
  // Offsets into a mask of 7 * 5 * 4 = 140 voxels; the other 137 stay 0 and supply the third
  // value.
  mask[3] = 1;
  mask[10] = 2;
  mask[11] = 2;
  w.setMaskVoxels(mask);
  const std::string saved = w.path("labels.nii.gz");
  w.chooserAnswer = QString::fromStdString(saved);
  w.window().SaveDrawing();
  ASSERT_TRUE(w.boxTexts.isEmpty());
  EXPECT_EQ(componentType(saved), "unsigned_short");
  ImageTypeFloat3D::Pointer file = ReadImage<ImageTypeFloat3D>(saved);
  ASSERT_TRUE(file);
  // The set reduces the voxels to their distinct values, so a blended value such as 0.5 would
  // appear as an extra member.
  std::set<float> values(file->GetBufferPointer(),
                         file->GetBufferPointer() + file->GetBufferedRegion().GetNumberOfPixels());
  EXPECT_EQ(values, (std::set<float>{0, 1, 2}));
}

// A mask gets the image's extension rule: a name without one is written as NIfTI.
TEST_F(SavingTest, MaskUnderABareNameIsSavedAsNifti) {
  loadSource();
  std::vector<float> mask = w.maskVoxels();
  mask[5] = 1;
  w.setMaskVoxels(mask);
  const std::string bare = w.path("mask");
  w.chooserAnswer = QString::fromStdString(bare);
  w.window().SaveDrawing();
  EXPECT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  EXPECT_FALSE(testsupport::exists(bare));
  ImageTypeFloat3D::Pointer saved = ReadImage<ImageTypeFloat3D>(bare + ".nii.gz");
  ASSERT_TRUE(saved);
  EXPECT_EQ(componentType(bare + ".nii.gz"), "unsigned_short");
  // The status for a mask carries the completed name, while the one for an image repeats the name
  // as typed.
  EXPECT_EQ(w.status(), "ROI saved!(" + bare + ".nii.gz)");
  EXPECT_EQ(w.maskVoxels(), mask);
}

// Writes that still fail say why: the system's refusal or the imaging library's text.
TEST_F(SavingTest, FailedMaskWritesSayWhy) {
  loadSource();
  std::vector<float> mask = w.maskVoxels();
  // One label is needed to get past the empty-mask message and reach the write.
  mask[0] = 1;
  w.setMaskVoxels(mask);
  // A folder where the file should go, a plain file where its folder should be, a format no writer takes.
  const std::string taken = w.path("taken.nii.gz");
  testsupport::makeDirs(taken);
  testsupport::writeFile(w.path("plain"), "x");
  const struct {
    std::string name;
    std::string reason;  // a part of the reason shown
  } cases[] = {
      {taken, "a folder of that name exists"},
      {w.path("plain") + "/mask.nii.gz", "could not be created"},
      {w.path("mask.unknownformat"), "Could not create IO object"},
  };
  for (const auto& c : cases) {
    w.boxTexts.clear();
    w.window().updateProgress(0, "");
    w.chooserAnswer = QString::fromStdString(c.name);
    w.window().SaveDrawing();
    ASSERT_EQ(w.boxTexts.size(), 1) << c.name;
    const std::string shown = w.boxTexts[0].toStdString();
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(shown.rfind("Couldn't write to file: " + c.name + "\n\n", 0), 0u) << shown;
    EXPECT_NE(shown.find(c.reason), std::string::npos) << shown;
    EXPECT_EQ(w.status().find("ROI saved!"), std::string::npos);
    // A failed save must leave the drawing alone; the next case also needs it, or it would meet
    // the empty-mask message instead.
    EXPECT_EQ(w.maskVoxels(), mask);
  }
}

// The largest value, 255 + 1000 * 199 = 199255, is below 2^24 and exact in a float, so each pixel
// names its own x and y. The in-plane frame has to survive, and the added axis gets spacing 1 and
// origin 0.
TEST_F(SavingTest, TwoDimensionalFileBecomesAOneSliceVolume) {
  using Slice = itk::Image<float, 2>;
  auto slice = Slice::New();
  Slice::RegionType region;
  region.SetSize({{256, 200}});
  slice->SetRegions(region);
  slice->SetSpacing(0.5);
  Slice::PointType origin;
  origin[0] = 3;
  origin[1] = -4;
  slice->SetOrigin(origin);
  slice->Allocate();
  for (unsigned y = 0; y < 200; ++y)
    for (unsigned x = 0; x < 256; ++x)
      slice->SetPixel({{x, y}}, static_cast<float>(x + 1000 * y));
  const std::string file = w.path("flat.nii.gz");
  auto writer = itk::ImageFileWriter<Slice>::New();
  writer->SetInput(slice);
  writer->SetFileName(file);
  writer->Update();

  const std::string volumeFile = w.window().ConversionFrom2Dto3D(file);
  ASSERT_FALSE(volumeFile.empty());
  ImageTypeFloat3D::Pointer volume = ReadImage<ImageTypeFloat3D>(volumeFile);
  ASSERT_TRUE(volume);
  EXPECT_EQ(volume->GetLargestPossibleRegion().GetSize(), (ImageTypeFloat3D::SizeType{{256, 200, 1}}));
  EXPECT_DOUBLE_EQ(volume->GetSpacing()[0], 0.5);
  EXPECT_DOUBLE_EQ(volume->GetSpacing()[1], 0.5);
  EXPECT_DOUBLE_EQ(volume->GetSpacing()[2], 1.0);
  EXPECT_DOUBLE_EQ(volume->GetOrigin()[0], 3.0);
  EXPECT_DOUBLE_EQ(volume->GetOrigin()[1], -4.0);
  EXPECT_DOUBLE_EQ(volume->GetOrigin()[2], 0.0);
  EXPECT_EQ(volume->GetPixel({{17, 123, 0}}), 17 + 1000 * 123);
}

// Both files are called scan.nii.gz, in different folders. They are converted before either result
// is read, so a shared output file would hold only the second value.
TEST_F(SavingTest, TwoDimensionalFilesOfOneBaseNameKeepTheirOwnVolumes) {
  using Slice = itk::Image<float, 2>;
  std::vector<std::string> converted;
  for (float value : {1.0f, 2.0f}) {
    auto slice = Slice::New();
    Slice::RegionType region;
    region.SetSize({{4, 3}});
    slice->SetRegions(region);
    slice->Allocate();
    slice->FillBuffer(value);
    const std::string folder = w.path("folder" + std::to_string(static_cast<int>(value)));
    testsupport::makeDirs(folder);
    auto writer = itk::ImageFileWriter<Slice>::New();
    writer->SetInput(slice);
    writer->SetFileName(folder + "/scan.nii.gz");
    writer->Update();
    converted.push_back(w.window().ConversionFrom2Dto3D(folder + "/scan.nii.gz"));
  }
  ASSERT_NE(converted[0], converted[1]);
  EXPECT_EQ(ReadImage<ImageTypeFloat3D>(converted[0])->GetPixel({{0, 0, 0}}), 1.0f);
  EXPECT_EQ(ReadImage<ImageTypeFloat3D>(converted[1])->GetPixel({{0, 0, 0}}), 2.0f);
}

// Failure shows in two ways, the empty return value and a single box. The count is asserted first,
// since boxTexts[0] needs an entry.
TEST_F(SavingTest, UnreadableTwoDimensionalFileIsReportedWithAnEmptyName) {
  testsupport::writeFile(w.path("broken.nii"), "not an image");
  EXPECT_EQ(w.window().ConversionFrom2Dto3D(w.path("broken.nii")), "");
  ASSERT_EQ(w.boxTexts.size(), 1);
  EXPECT_TRUE(w.boxTexts[0].startsWith(
      QString::fromStdString("Exception caught while reading the image '" + w.path("broken.nii") + "':\n\n")));
}

}  // namespace
