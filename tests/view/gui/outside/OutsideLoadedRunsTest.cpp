// Runs that take the loaded images and the drawn mask: skull stripping through DeepMedic (its result
// comes back as the label mask, aligned with the images whatever the files' orientation) and the 3-D viewer.
#include <gtest/gtest.h>

#include <itkImageRegionConstIteratorWithIndex.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include <QApplication>
#include <QProgressBar>
#include <QTableWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ImageModality.h"
#include "ImageReading.h"
#include "OutsideTestSupport.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "GuiTestHelpers.h"
#include "fMainWindow.h"

namespace fs = std::filesystem;

namespace {

using outsidetest::RecordedBoxes;
using outsidetest::StandinLog;

// Eight by eight by four gives 256 voxels, few enough to compare one by one. The last index in x
// and y is 7, which is where a flipped corner ends up.
constexpr std::array<unsigned, 3> kSize = {8, 8, 4};
// A half turn about z: x and y run backwards and z is kept. Being diagonal, the matrix reads the
// same by rows and by columns.
const std::array<double, 9> kFlippedXY = {-1, 0, 0, 0, -1, 0, 0, 0, 1};

// FLAIR-like image: dim everywhere except a bright 2x2x2 block at the file's first corner, which the
// DeepMedic stand-in labels as tumour.
float cornerBlock(unsigned x, unsigned y, unsigned z) {
  // The background varies from 10 to 12, e.g. 10 + 17 % 3 = 12 at (7, 7, 3), so a threshold of 50
  // separates it clearly from the block at 100.
  return x < 2 && y < 2 && z < 2 ? 100.0f : 10.0f + static_cast<float>((x + y + z) % 3);
}

// Gives each test its own window and temporary folder. A test loads some images through
// loadSubject, arms the answers and recorders it needs, then calls the window's run directly and
// compares the recorded command line, the message boxes and the mask.
class OutsideLoadedRunsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(norvid::userVersionFolder);
    window = std::make_unique<fMainWindow>();
  }
  void TearDown() override {
    // Environment variables belong to the whole process: left set, this one would make DeepMedic
    // runs in later tests end without a result. Here it is cleared even when an assertion ended
    // the test early.
    unsetenv("QUILLON_STANDIN_NOOUTPUT");
    // Members are destroyed in reverse order of declaration, so without this reset the temporary
    // folder would go before the window.
    window.reset();
  }
  // Loads the four modalities from files named after them, on the given direction.
  std::vector<std::string> loadSubject(const std::array<double, 9>& direction = {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                       const std::vector<std::string>& names = {"t1", "t1ce", "t2", "flair"}) {
    const int modalities[] = {QUILLON::T1, QUILLON::T1Gd, QUILLON::T2, QUILLON::FLAIR};
    std::vector<std::string> paths;
    // Kept alive over the whole loop, so that a failed load can print the messages the window
    // gave.
    RecordedBoxes loadBoxes;
    for (std::size_t i = 0; i < names.size(); ++i) {
      paths.push_back(dir / (names[i] + ".nii.gz"));
      outsidetest::writeImage(paths.back(), kSize, cornerBlock, direction, {5, -3, 2});
      window->LoadSlicerImages(paths.back(), false);
      // An EXPECT, because gtest's ASSERT macros need a function that returns void and this one
      // returns the paths.
      EXPECT_EQ(window->m_slicerManagers.size(), i + 1) << paths.back() << loadBoxes.texts().join("|").toStdString();
      // The modality a user would pick for a file of this name.
      const std::string& n = names[i];
      // Chosen by name and not by position, since callers pass shorter lists: "t2" alone has i = 0
      // but must become modalities[2]. A name outside the four, such as "other", gets DEF.
      const int modality = n == "t1"      ? modalities[0]
                           : n == "t1ce"  ? modalities[1]
                           : n == "t2"    ? modalities[2]
                           : n == "flair" ? modalities[3]
                                          : QUILLON::DEF;
      window->m_slicerManagers.back()->SetImageModality(modality);
    }
    return paths;
  }
  // The closing slash matters: the tests compare this string with the recorded argument character
  // for character.
  std::string skullModel() const { return window->deepMedicDialog().m_modelBaseFolder + "/skullStripping/"; }
  // The cast holds for a mask of float scalars. Voxels run with x fastest, so index 3 is (3, 0,
  // 0). Writing through the pointer does not tell VTK of the change, so writers call Modified()
  // afterwards.
  float* maskVoxels() { return static_cast<float*>(window->m_mask->GetScalarPointer()); }

  std::unique_ptr<fMainWindow> window;
  testsupport::TempDir dir;
};

TEST_F(OutsideLoadedRunsTest, SkullStrippingNeedsFourImages) {
  // FLAIR is left out. The message still names all four images, and the dialog must not open.
  loadSubject({1, 0, 0, 0, 1, 0, 0, 0, 1}, {"t1", "t1ce", "t2"});
  RecordedBoxes boxes;
  window->ImageSkullStripping();
  EXPECT_EQ(boxes.texts(), QStringList({"This model needs the following images to work: T1CE, T1, T2, FLAIR"}));
  EXPECT_EQ(boxes.boxes[0].parent, window.get());
  EXPECT_FALSE(window->deepMedicDialog().isVisible());
}

TEST_F(OutsideLoadedRunsTest, SkullStrippingOpensTheDialogOnTheSkullStrippingModel) {
  loadSubject();
  // A model is already chosen before the entry runs; the path shown must be the skull stripping
  // one all the same.
  window->deepMedicDialog().SetDefaultModel(0);
  QString shownModel;
  QString startFolder;
  bool opened = false;
  // Armed before the call, because a modal dialog holds ImageSkullStripping until something closes
  // it; the lambda reads the fields and then cancels.
  guitest::answerNextModal(
      [&](QWidget* modal) {
        auto* dialog = qobject_cast<fDeepMedicDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        shownModel = dialog->modelDirName->text();
        startFolder = dialog->m_startFolder;
        dialog->CancelButtonPressed();
      },
      &opened);
  RecordedBoxes boxes;
  window->ImageSkullStripping();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_EQ(shownModel.toStdString(), skullModel());
  EXPECT_EQ(startFolder, window->m_lastInputFolder);
  // Without this check the comparison above would also pass with two empty strings.
  EXPECT_FALSE(startFolder.isEmpty());
}

TEST_F(OutsideLoadedRunsTest, DeepMedicGetsTheFourImagesAndItsResultBecomesTheMask) {
  loadSubject();
  StandinLog log(dir / "standins.log");
  // The blank in the name would split the argument in two if the command line were not quoted.
  const std::string out = dir / "dm out";
  outsidetest::answerLongRunning(outsidetest::Answer::Ok);
  RecordedBoxes boxes;
  window->CallDeepMedicSegmentation(skullModel(), out);
  EXPECT_TRUE(boxes.boxes.empty()) << boxes.texts().join("|").toStdString();
  const auto calls = log.calls("DeepMedic");
  ASSERT_EQ(calls.size(), 1u);
  const std::string tmp = window->m_tempFolder;
  // DeepMedic gets files from the window's temporary folder and not the loaded ones, joined by
  // commas into one argument in the order T1, T1Gd, T2, FLAIR.
  const std::string inputs =
      norvid::normalizePath(tmp + "/t1.nii.gz") + "," + norvid::normalizePath(tmp + "/t1ce.nii.gz") + "," +
      norvid::normalizePath(tmp + "/t2.nii.gz") + "," + norvid::normalizePath(tmp + "/flair.nii.gz");
  // Eight words in all. Other tests rely on these positions: the image list is word 5, and a drawn
  // mask adds "-m" and its file as words 8 and 9.
  EXPECT_EQ(calls[0], (std::vector<std::string>{"-md", skullModel(), "-o", out, "-i", inputs, "-o", out}))
      << "no -m without a drawn mask";
  EXPECT_TRUE(window->isMaskDefined());
  EXPECT_EQ(window->m_progressBar->value(), 100);
  EXPECT_EQ(window->m_runningApplications.load(), 0);
}

// The images are shown re-oriented; DeepMedic must get them (and return its labels) in the files' own
// frame, so that the loaded result covers exactly the voxels it labelled.
TEST_F(OutsideLoadedRunsTest, DeepMedicResultLiesOnTheLabelledVoxelsForAFlippedImage) {
  // The plain direction serves as the control: a fault in the flip handling alone shows up in the
  // second round only.
  for (const auto& direction : {std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}, kFlippedXY}) {
    // A new window for each direction, as loadSubject expects to start from no images; with four
    // already loaded its first count would be 5 and not 1.
    window = std::make_unique<fMainWindow>();
    loadSubject(direction);
    // The folders become "out1.000000" and "out-1.000000", so the second round cannot pick up the
    // result of the first.
    const std::string out = dir / ("out" + std::to_string(direction[0]));
    outsidetest::answerLongRunning(outsidetest::Answer::Ok);
    RecordedBoxes boxes;
    window->CallDeepMedicSegmentation(skullModel(), out);
    ASSERT_TRUE(boxes.boxes.empty()) << boxes.texts().join("|").toStdString();
    ASSERT_TRUE(window->isMaskDefined());
    // The bright block as shown, against the mask as loaded, voxel for voxel.
    vtkImageData* shown = window->m_slicerManagers[3]->GetImage();
    const float* mask = maskVoxels();
    const vtkIdType count = shown->GetNumberOfPoints();
    // Must hold before the loop, which reads the mask with the image's voxel indices.
    ASSERT_EQ(window->m_mask->GetNumberOfPoints(), count);
    int labelled = 0;
    for (vtkIdType i = 0; i < count; ++i) {
      const bool bright = shown->GetPointData()->GetScalars()->GetComponent(i, 0) > 50;
      EXPECT_EQ(mask[i] > 0, bright) << "voxel " << i << " direction[0] " << direction[0];
      labelled += mask[i] > 0 ? 1 : 0;
    }
    // The block has 2 x 2 x 2 = 8 voxels. The count also rules out an empty mask agreeing with an
    // image in which nothing is bright.
    EXPECT_EQ(labelled, 8);
  }
}

TEST_F(OutsideLoadedRunsTest, DrawnMaskGoesAlongInTheFilesFrame) {
  loadSubject(kFlippedXY);
  // One drawn voxel at the shown index (0, 0, 0): the file's voxel (7, 7, 0) under the flip.
  maskVoxels()[0] = 1.0f;
  window->m_mask->Modified();
  StandinLog log(dir / "standins.log");
  // With no result to load, the drawn mask is not replaced and can be checked at the end.
  setenv("QUILLON_STANDIN_NOOUTPUT", "DeepMedic", 1);
  const std::string out = dir / "out";
  outsidetest::answerLongRunning(outsidetest::Answer::Ok);
  RecordedBoxes boxes;
  window->CallDeepMedicSegmentation(skullModel(), out);
  const auto calls = log.calls("DeepMedic");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].size(), 10u);
  EXPECT_EQ(calls[0][8], "-m");
  EXPECT_EQ(calls[0][9], out + "/dm_mask.nii.gz");
  auto written = ReadImage<ImageTypeFloat3D>(out + "/dm_mask.nii.gz", ".nii.gz", ",");
  ASSERT_TRUE(written);
  // The mask file carries the flipped direction of the image file, so its indices below are those
  // of the file and not of the view.
  EXPECT_EQ(written->GetDirection()(0, 0), -1.0);
  std::vector<std::array<long, 3>> drawn;
  for (itk::ImageRegionConstIteratorWithIndex<ImageTypeFloat3D> it(written, written->GetLargestPossibleRegion());
       !it.IsAtEnd(); ++it) {
    if (it.Get() > 0)
      drawn.push_back({it.GetIndex()[0], it.GetIndex()[1], it.GetIndex()[2]});
  }
  // The whole list is compared: a shifted voxel fails, and so does an extra one.
  EXPECT_EQ(drawn, (std::vector<std::array<long, 3>>{{7, 7, 0}}));
  // No result: reported, and the drawn mask stays as it was.
  EXPECT_EQ(boxes.texts(), QStringList({"DeepMedic failed to generate results"}));
  EXPECT_EQ(maskVoxels()[0], 1.0f);
}

TEST_F(OutsideLoadedRunsTest, ModalityAgnosticModelGetsTheOneImage) {
  loadSubject({1, 0, 0, 0, 1, 0, 0, 0, 1}, {"t2"});
  const std::string model = dir / "BraTS_ModalityAgnostic_v2";
  testsupport::makeDirs(model);
  // A model folder without modelConfig.txt is refused before anything runs.
  testsupport::writeFile(model + "/modelConfig.txt", "modelName = \"agnostic\"\n");
  StandinLog log(dir / "standins.log");
  outsidetest::answerLongRunning(outsidetest::Answer::Ok);
  RecordedBoxes boxes;
  window->CallDeepMedicSegmentation(model, dir / "out");
  const auto calls = log.calls("DeepMedic");
  ASSERT_EQ(calls.size(), 1u);
  // One path without commas, unlike the skull stripping model, which keeps an empty place for each
  // missing image.
  EXPECT_EQ(calls[0][5], norvid::normalizePath(window->m_tempFolder + "/t2.nii.gz"));
}

TEST_F(OutsideLoadedRunsTest, OtherModalitiesAreReportedAndSkipped) {
  loadSubject({1, 0, 0, 0, 1, 0, 0, 0, 1}, {"t1", "other"});
  StandinLog log(dir / "standins.log");
  setenv("QUILLON_STANDIN_NOOUTPUT", "DeepMedic", 1);
  outsidetest::answerLongRunning(outsidetest::Answer::Ok);
  RecordedBoxes boxes;
  window->CallDeepMedicSegmentation(skullModel(), dir / "out");
  // The first message does not stop the run; the second one comes from the run that follows it.
  EXPECT_EQ(boxes.texts(), QStringList({"DeepMedic needs the following images to work: T1-Gd, T1, T2, FLAIR",
                                        "DeepMedic failed to generate results"}));
  const auto calls = log.calls("DeepMedic");
  ASSERT_EQ(calls.size(), 1u);
  // Four places joined by three commas: T1 is filled, while T1Gd, T2 and FLAIR stay empty because
  // "other" matches none of them.
  EXPECT_EQ(calls[0][5], norvid::normalizePath(window->m_tempFolder + "/t1.nii.gz") + ",,,");
}

TEST_F(OutsideLoadedRunsTest, VelmoraGetsTheFullImagePathAndTheMask) {
  {
    // Each recorder has its own scope, so every expected list starts empty.
    RecordedBoxes boxes;
    window->ApplicationVelmora();
    EXPECT_EQ(boxes.texts(), QStringList({"Please load at least a single image before trying 3D Visualizer"}));
  }
  const auto paths = loadSubject({1, 0, 0, 0, 1, 0, 0, 0, 1}, {"t1", "flair"});
  StandinLog log(dir / "standins.log");
  {
    RecordedBoxes boxes;
    window->ApplicationVelmora();
    EXPECT_EQ(boxes.texts(), QStringList({"Please initialize a valid mask before trying 3D Visualizer"}));
  }
  maskVoxels()[3] = 2.0f;
  window->m_mask->Modified();
  // Row 1 is the second image, so the viewer must get paths[1], the loaded file itself and not a
  // temporary copy.
  window->m_imagesTable->selectRow(1);
  RecordedBoxes boxes;
  window->ApplicationVelmora();
  EXPECT_TRUE(boxes.boxes.empty());
  const auto calls = log.calls("Velmora");
  // The log was opened before the refused call without a mask, so a single entry also shows that
  // the refusal started nothing.
  ASSERT_EQ(calls.size(), 1u);
  const std::string mask = window->m_tempFolder + "/velmora_mask.nii.gz";
  EXPECT_EQ(calls[0], (std::vector<std::string>{"-i", fs::absolute(paths[1]).string(), "-m", mask}));
  EXPECT_TRUE(testsupport::exists(mask));
  EXPECT_EQ(window->m_runningApplications.load(), 0);
}

}  // namespace
