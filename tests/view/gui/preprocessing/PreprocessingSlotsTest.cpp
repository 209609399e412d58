// The main window's in-process preprocessing on images written by the tests: denoising and bias correction
// of the selected image into a chosen file, and histogram matching of two files.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWebEngineView>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <itkImageRegionConstIterator.h>

#include "GuiTestHelpers.h"
#include "ImageReading.h"
#include "N3BiasCorrection.h"
#include "PreprocessingFixtures.h"
#include "SlicerManager.h"
#include "SusanDenoising.h"
#include "fHelpDialog.h"
#include "fHistoMatcher.h"

namespace {

using preproc::Geometry;
using preproc::RecordedBoxes;
using preproc::ScriptedChoosers;
using preproc::WindowFixture;

using Slot = void (fMainWindow::*)();

// A head-like blob off the centre of the grid under a smooth multiplicative field, on a zero background.
float biasedBlob(long x, long y, long z) {
  // An ellipsoid centred on (13, 11, 7) with half-axes 10, 8 and 6. On the 32 x 28 x 16 grid it
  // spans x 3 to 23, y 3 to 19 and z 1 to 13, so background surrounds it on every side.
  const double dx = (x - 13.0) / 10.0, dy = (y - 11.0) / 8.0, dz = (z - 7.0) / 6.0;
  if (dx * dx + dy * dy + dz * dz > 1.0)
    return 0.0f;
  // Tissue takes seven levels, 100 to 160 in steps of 10. At the centre the sum is 13 + 22 + 21 =
  // 56, whose remainder by 7 is 0, so the level is 100.
  const double tissue = 100.0 + 10.0 * ((x + 2 * y + 3 * z) % 7);
  // The field grows with x alone, from 1.0 at x = 0 to 1.3875 at x = 31. The centre voxel becomes
  // 100 * 1.1625 = 116.25.
  return static_cast<float>(tissue * (1.0 + 0.4 * x / 32.0));
}

ImageTypeFloat3D::Pointer susan(ImageTypeFloat3D::Pointer image) {
  SusanDenoising run;
  // The denoising cases compare with a tolerance of 0, so these three settings have to agree with
  // the ones the window's slot runs with.
  run.sigma = 0.5f;
  run.intensityVariationThreshold = 80.0f;
  run.radius = 1;
  return run.Run<ImageTypeFloat3D>(image);
}

ImageTypeFloat3D::Pointer n3(ImageTypeFloat3D::Pointer image) {
  // Nothing is set here: the bias correction cases expect the slot to give what the class's
  // default settings give.
  N3BiasCorrection run;
  return run.Run<ImageTypeFloat3D>(image);
}

// Largest voxel difference of two images of one size, or infinity when the sizes differ.
double largestDifference(const ImageTypeFloat3D* a, const ImageTypeFloat3D* b) {
  // Sizes are compared first because the loop below tests only the first iterator for its end
  // while it advances both.
  if (a->GetLargestPossibleRegion().GetSize() != b->GetLargestPossibleRegion().GetSize())
    return INFINITY;
  itk::ImageRegionConstIterator<ImageTypeFloat3D> ia(a, a->GetLargestPossibleRegion());
  itk::ImageRegionConstIterator<ImageTypeFloat3D> ib(b, b->GetLargestPossibleRegion());
  double largest = 0;
  for (; !ia.IsAtEnd(); ++ia, ++ib)
    largest = std::max(largest, std::fabs(double(ia.Get()) - double(ib.Get())));
  return largest;
}

double meanOf(const ImageTypeFloat3D* image) {
  itk::ImageRegionConstIterator<ImageTypeFloat3D> it(image, image->GetLargestPossibleRegion());
  double sum = 0;
  size_t n = 0;
  for (; !it.IsAtEnd(); ++it, ++n)
    sum += it.Get();
  // An image without voxels gives 0 instead of a division by zero.
  return n ? sum / n : 0;
}

void expectSameFrame(const ImageTypeFloat3D* written, const ImageTypeFloat3D* source) {
  EXPECT_EQ(written->GetLargestPossibleRegion().GetSize(), source->GetLargestPossibleRegion().GetSize());
  // NIfTI headers hold the frame in single precision, so it is compared within tolerances. The
  // origin gets a wider one: its values reach 60 here, where neighbouring single-precision numbers
  // are already about 4e-6 apart.
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NEAR(written->GetSpacing()[i], source->GetSpacing()[i], 1e-6) << "spacing " << i;
    EXPECT_NEAR(written->GetOrigin()[i], source->GetOrigin()[i], 1e-4) << "origin " << i;
    for (unsigned j = 0; j < 3; ++j)
      EXPECT_NEAR(written->GetDirection()[i][j], source->GetDirection()[i][j], 1e-6) << "direction " << i << j;
  }
}

// One run of a preprocessing slot: the source image to write, the slot to call, and what the save
// dialog, the status line and the resulting voxels must then show.
struct RunCase {
  const char* name;
  Slot slot;
  // Computes the expected result directly, without the window, from the image that the window
  // shows.
  ImageTypeFloat3D::Pointer (*algorithm)(ImageTypeFloat3D::Pointer);
  // The bare file name; the test puts the source file's folder in front of it.
  const char* proposedName;
  const char* finishedText;
  Geometry geometry;
  preproc::VoxelValue value;
  double tolerance;  // N3 filters multi-thread: last bits may differ between runs
};

Geometry geometryOf(std::array<unsigned, 3> size, std::array<double, 3> spacing, std::array<double, 3> origin,
                    std::array<double, 9> direction) {
  Geometry g;
  g.size = size;
  g.spacing = spacing;
  g.origin = origin;
  g.direction = direction;
  return g;
}

const std::array<double, 9> kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};
// Reverses the first two axes, a half turn about the third, so the frame stays right-handed.
const std::array<double, 9> kFlippedXY{-1, 0, 0, 0, -1, 0, 0, 0, 1};
// Each column is the direction of one index axis: x runs along the second physical axis, y along
// the third and z along the first. A result written with its axes in another order would show up
// in the frame check.
const std::array<double, 9> kPermuted{0, 0, 1, 1, 0, 0, 0, 1, 0};

TEST(PreprocessingRuns, ResultIsWrittenInTheSourceFrameAndLoadedOverTheSource) {
  const std::vector<RunCase> cases = {
      {"denoise, identity", &fMainWindow::ImageDenoising, susan, "denoise.nii.gz", "Susan noise removal finished",
       geometryOf({12, 10, 8}, {1, 1, 1}, {0, 0, 0}, kIdentity), preproc::rampValue, 0},
      {"denoise, diag(-1,-1,1)", &fMainWindow::ImageDenoising, susan, "denoise.nii.gz", "Susan noise removal finished",
       geometryOf({12, 10, 8}, {0.9, 1.1, 2}, {40, 30, -5}, kFlippedXY), preproc::rampValue, 0},
      {"denoise, permuted axes", &fMainWindow::ImageDenoising, susan, "denoise.nii.gz", "Susan noise removal finished",
       geometryOf({12, 10, 7}, {0.8, 1.2, 2.5}, {3, -4, 5}, kPermuted), preproc::rampValue, 0},
      {"bias correction, identity", &fMainWindow::ImageBiasCorrection, n3, "biasCorrect.nii.gz",
       "Bias correction finished", geometryOf({32, 28, 16}, {1, 1, 1}, {0, 0, 0}, kIdentity), biasedBlob, 1e-3},
      {"bias correction, diag(-1,-1,1)", &fMainWindow::ImageBiasCorrection, n3, "biasCorrect.nii.gz",
       "Bias correction finished", geometryOf({32, 28, 16}, {1, 1, 1.5}, {60, 50, 10}, kFlippedXY), biasedBlob, 1e-3},
  };
  // Each case gets its own window and folder, so the row counts start from zero and no file of an
  // earlier case is found.
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowFixture fixture;
    fMainWindow& window = fixture.window();
    // The source lies in the temporary folder, which is where the save dialog is expected to
    // start.
    const std::string sourceFile = preproc::writeNifti(fixture.dir() / "t1.nii.gz", c.geometry, c.value);
    window.LoadSlicerImages(sourceFile, true);
    ASSERT_EQ(fixture.rows(), 1);
    const std::string outputFile = fixture.dir() / "result.nii.gz";

    RecordedBoxes boxes;
    // The answer has to be in place before the slot runs, because the slot asks for its output
    // file during the call.
    ScriptedChoosers choosers({QString::fromStdString(outputFile)});
    (window.*c.slot)();

    // Exactly one chooser may open; the checks below read its entry.
    ASSERT_EQ(choosers.requests.size(), 1u);
    const std::string folder = fixture.dir().path() + "/";
    EXPECT_EQ(choosers.requests[0].startDirectory.toStdString(), folder);
    // The proposed name is a full path, for example the temporary folder, a slash and
    // denoise.nii.gz.
    EXPECT_EQ(choosers.requests[0].defaultFileName.toStdString(), folder + c.proposedName);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
    // Stops the case here if no second row was added, since the voxel comparison below indexes the
    // second slicer manager.
    ASSERT_EQ(fixture.rows(), 2) << "the result is loaded as a second image";
    EXPECT_EQ(fixture.status(), c.finishedText);

    // On disk it has the source file's own frame, so other viewers overlay it on the source.
    ImageTypeFloat3D::Pointer written = ReadImage<ImageTypeFloat3D>(outputFile);
    // The source is read back from its file too, so both frames have gone through the same writing
    // and reading.
    ImageTypeFloat3D::Pointer source = ReadImage<ImageTypeFloat3D>(sourceFile);
    ASSERT_TRUE(written && source);
    expectSameFrame(written, source);

    // In the GUI it lies voxel for voxel on the image it was computed from.
    ImageTypeFloat3D::Pointer shown = window.m_slicerManagers[0]->GetITKImage();
    // The expectation starts from the image as the window holds it, not from the file, so a
    // reordering of axes on loading would affect both sides alike.
    ImageTypeFloat3D::Pointer expected = c.algorithm(shown);
    ASSERT_TRUE(expected);
    EXPECT_LE(largestDifference(window.m_slicerManagers[1]->GetITKImage(), expected), c.tolerance);
    // Keeps the comparison above from passing for nothing: if the algorithm left the image as it
    // was, a slot that merely copied its input would also match.
    EXPECT_GT(largestDifference(expected, shown), 0.5) << "the algorithm changed the image";
  }
}

TEST(PreprocessingRuns, SecondRunIntoTheSameFileRewritesItButSkipsTheDuplicate) {
  WindowFixture fixture;
  fMainWindow& window = fixture.window();
  // The default geometry is a 12 x 10 x 8 grid with unit spacing, filled with the ramp.
  window.LoadSlicerImages(preproc::writeNifti(fixture.dir() / "t1.nii.gz", Geometry()), true);
  const std::string outputFile = fixture.dir() / "denoise.nii.gz";
  RecordedBoxes boxes;
  // One answer for each run; with a single one the second save dialog would count as cancelled.
  ScriptedChoosers choosers({QString::fromStdString(outputFile), QString::fromStdString(outputFile)});
  window.ImageDenoising();
  ASSERT_EQ(fixture.rows(), 2);
  // The bytes are kept now because the second run writes over this file.
  const std::string first = testsupport::readFile(outputFile);
  // The result is selected now; denoising it again gives another file at the same path.
  window.ImageDenoising();
  // The path is already in the table, so the second run adds no third row.
  EXPECT_EQ(fixture.rows(), 2);
  // Different bytes show that the file was written again, and from the denoised image: the same
  // source would have given the same voxels.
  EXPECT_NE(testsupport::readFile(outputFile), first);
  EXPECT_EQ(fixture.status(), "Susan noise removal finished");
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
}

TEST(PreprocessingRuns, BiasCorrectionWithoutResultShowsItsErrorText) {
  WindowFixture fixture;
  fMainWindow& window = fixture.window();
  Geometry g;
  // The grid is about as large as in the bias correction runs that succeed; what differs is the
  // content, a constant 70 with no variation to correct.
  g.size = {32, 32, 16};
  window.LoadSlicerImages(preproc::writeNifti(fixture.dir() / "flat.nii.gz", g, [](long, long, long) { return 70.0f; }),
                          true);
  const std::string outputFile = fixture.dir() / "biasCorrect.nii.gz";
  RecordedBoxes boxes;
  ScriptedChoosers choosers({QString::fromStdString(outputFile)});
  window.ImageBiasCorrection();
  // This failure is told through the status line alone: no message box appears, no file is written
  // and the table keeps its single row.
  EXPECT_EQ(fixture.status(), "Error in Bias correction!");
  EXPECT_EQ(fixture.rows(), 1);
  EXPECT_FALSE(testsupport::exists(outputFile));
  EXPECT_TRUE(boxes.texts.isEmpty());
}

TEST(PreprocessingRuns, FailedWriteIsReportedAndNothingIsLoaded) {
  WindowFixture fixture;
  fMainWindow& window = fixture.window();
  window.LoadSlicerImages(preproc::writeNifti(fixture.dir() / "t1.nii.gz", Geometry()), true);
  // No image can be written there: a plain file holds the name of the output's folder.
  testsupport::writeFile(fixture.dir() / "plain", "x");
  // The path needs plain to be a folder, but plain is a file, so neither the folder nor the output
  // can be created.
  const std::string outputFile = fixture.dir() / "plain/denoise.nii.gz";
  RecordedBoxes boxes;
  ScriptedChoosers choosers({QString::fromStdString(outputFile)});
  window.ImageDenoising();
  // The box names the file and why it could not be written.
  EXPECT_EQ(boxes.texts, QStringList{QString::fromStdString("Couldn't write to file: " + outputFile +
                                                            "\n\nthe folder '" + fixture.dir().path() +
                                                            "/plain/' does not exist and could not be created")});
  EXPECT_EQ(boxes.titles, QStringList{"Error"});
  // Only the source is listed; a result that could not be saved is not loaded from memory either.
  EXPECT_EQ(fixture.rows(), 1);
  // The same default volume is denoised without trouble in the tests above, so the error text here
  // stems from the write.
  EXPECT_EQ(fixture.status(), "Error in Susan noise removal!!");
}

TEST(PreprocessingRuns, WithoutSelectionOrChosenFileNothingRuns) {
  struct Case {
    Slot slot;
    const char* message;
  };
  // Both slots go through three stages in one window: no image loaded, an image loaded but not
  // selected, and an image selected with the save dialog cancelled.
  for (const Case& c : {Case{&fMainWindow::ImageDenoising, "Please load the image you would like to de-noise"},
                        Case{&fMainWindow::ImageBiasCorrection, "Please load an image to run bias correction on"}}) {
    SCOPED_TRACE(c.message);
    WindowFixture fixture;
    fMainWindow& window = fixture.window();
    RecordedBoxes boxes;
    ScriptedChoosers choosers;  // every chooser cancelled
    (window.*c.slot)();
    EXPECT_EQ(boxes.texts, QStringList{c.message}) << "nothing loaded";
    // The missing image is noticed before any file name is asked for.
    EXPECT_TRUE(choosers.requests.empty());

    window.LoadSlicerImages(preproc::writeNifti(fixture.dir() / "t1.nii.gz", Geometry()), true);
    // Loading leaves the new image selected, as the runs above depend on, so the selection has to
    // be removed by hand.
    window.m_imagesTable->clearSelection();
    // Cleared so that the next comparison sees only the box of the next call.
    boxes.texts.clear();
    (window.*c.slot)();
    EXPECT_EQ(boxes.texts, QStringList{c.message}) << "nothing selected";
    EXPECT_TRUE(choosers.requests.empty());

    window.m_imagesTable->selectRow(0);
    boxes.texts.clear();
    (window.*c.slot)();
    // The recorded requests were never cleared, so a count of 1 means that only this third call
    // opened a chooser.
    EXPECT_EQ(choosers.requests.size(), 1u);
    // The chooser's empty answer ends the run with a message, and the table keeps its one row.
    EXPECT_EQ(boxes.texts, QStringList{"No file selected; please try again"}) << "cancelled save dialog";
    EXPECT_EQ(fixture.rows(), 1);
  }
}

// Histogram matching.

struct MatchCheckCase {
  const char* name;
  bool referenceExists;
  bool inputExists;
  // When false, an empty output name is passed although both input files are there.
  bool outputGiven;
  const char* message;
  bool helpShown;
};

TEST(HistogramMatching, FieldsAndFilesAreCheckedReferenceFirst) {
  const std::vector<MatchCheckCase> cases = {
      {"no output", true, true, false, "Please provide all inputs before trying histogram matching", true},
      {"neither file", false, false, true, "Reference Image is not a valid file, please re-check", false},
      {"no input file", true, false, true, "Input Image is not a valid file, please re-check", false},
  };
  for (const MatchCheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    WindowFixture fixture;
    fMainWindow& window = fixture.window();
    const std::string reference = fixture.dir() / "reference.nii.gz";
    const std::string input = fixture.dir() / "input.nii.gz";
    if (c.referenceExists)
      preproc::writeNifti(reference, Geometry());
    if (c.inputExists)
      preproc::writeNifti(input, Geometry());
    RecordedBoxes boxes;
    window.CallImageHistogramMatching(reference, input, c.outputGiven ? fixture.dir() / "out.nii.gz" : "");
    EXPECT_EQ(boxes.texts, QStringList{c.message});
    EXPECT_EQ(boxes.titles, QStringList{"Error"});
    EXPECT_EQ(window.m_helpDialog->isVisible(), c.helpShown);
    if (c.helpShown) {
      QWebEngineView* view = window.m_helpDialog->webView();
      // The home page loads first and stays behind the page asked for in the history.
      static_cast<void>(
          QTest::qWaitFor([view] { return view->url().fileName() == "preprocessing_histoMatch.html"; }, 30000));
      EXPECT_EQ(view->url().fileName(), "preprocessing_histoMatch.html");
    }
    EXPECT_EQ(fixture.rows(), 0);
    EXPECT_FALSE(testsupport::exists(fixture.dir() / "out.nii.gz"));
  }
}

TEST(HistogramMatching, UnreadableInputsGiveAnErrorBox) {
  struct Case {
    const char* name;
    bool brokenReference;  // otherwise the input is the bad file
    bool series;           // a 4-D file instead of a corrupt one
  };
  // Every file here exists, so these cases get past the checks of the test above and fail only
  // when the image is read.
  for (const Case& c :
       {Case{"corrupt input", false, false}, Case{"4-D input", false, true}, Case{"corrupt reference", true, false}}) {
    SCOPED_TRACE(c.name);
    WindowFixture fixture;
    fMainWindow& window = fixture.window();
    const std::string good = preproc::writeNifti(fixture.dir() / "good.nii.gz", Geometry());
    const std::string bad = fixture.dir() / "bad.nii.gz";
    if (c.series)
      preproc::writeSeriesNifti(bad, Geometry());
    else
      testsupport::writeFile(bad, "not an image at all");
    const std::string output = fixture.dir() / "out.nii.gz";
    RecordedBoxes boxes;
    // The other file is a good image in each case, so the error can only come from the bad one.
    window.CallImageHistogramMatching(c.brokenReference ? bad : good, c.brokenReference ? good : bad, output);
    // Exactly one box is needed before its text can be read below.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_EQ(boxes.titles, QStringList{"Error"});
    EXPECT_TRUE(boxes.texts[0].contains(QString::fromStdString(bad))) << boxes.texts[0].toStdString();
    // The text must also say which role the file had. The names good and bad contain neither word,
    // so the file name cannot satisfy this check.
    EXPECT_TRUE(boxes.texts[0].contains(c.brokenReference ? "reference" : "input")) << boxes.texts[0].toStdString();
    EXPECT_EQ(fixture.rows(), 0);
    EXPECT_FALSE(testsupport::exists(output));
  }
}

TEST(HistogramMatching, UnwritableOutputGivesAnErrorBoxAndLoadsNothing) {
  WindowFixture fixture;
  fMainWindow& window = fixture.window();
  const std::string reference = preproc::writeNifti(fixture.dir() / "reference.nii.gz", Geometry());
  const std::string input = preproc::writeNifti(fixture.dir() / "input.nii.gz", Geometry());
  // The reference is loaded first, which gives a table of one row to compare with after the failed
  // run and after the good one.
  window.LoadSlicerImages(reference, true);
  // The output's folder cannot be made: a plain file holds its name.
  testsupport::writeFile(fixture.dir() / "plain", "x");
  const std::string output = fixture.dir() / "plain/out.nii.gz";
  RecordedBoxes boxes;
  window.CallImageHistogramMatching(reference, input, output);
  // The box names the file and why it could not be written.
  EXPECT_EQ(boxes.texts, QStringList{QString::fromStdString("Couldn't write to file: " + output + "\n\nthe folder '" +
                                                            fixture.dir().path() +
                                                            "/plain/' does not exist and could not be created")});
  EXPECT_EQ(fixture.rows(), 1);
  // The window still works: a good run afterwards loads its result.
  boxes.texts.clear();
  // The inputs are the same as before and only the output path differs, so the earlier failure
  // left nothing behind that blocks a run.
  window.CallImageHistogramMatching(reference, input, fixture.dir() / "out.nii.gz");
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
  EXPECT_EQ(fixture.rows(), 2);
}

TEST(HistogramMatching, DialogRunMatchesTheInputToTheReferenceAndAddsARow) {
  WindowFixture fixture;
  fMainWindow& window = fixture.window();
  const std::string reference = preproc::writeNifti(fixture.dir() / "reference.nii.gz", Geometry());
  // The same anatomy at twice the brightness and an offset.
  const std::string input = preproc::writeNifti(fixture.dir() / "input.nii.gz", Geometry(), [](long x, long y, long z) {
    return 2.0f * preproc::rampValue(x, y, z) + 10.0f;
  });
  window.LoadSlicerImages(reference, true);
  const QString folder = window.m_lastInputFolder;
  ASSERT_EQ(folder.toStdString(), fixture.dir().path() + "/");

  RecordedBoxes boxes;
  bool seen = false;
  QString startFolder, proposedOutput;
  guitest::answerNextModal(
      [&](QWidget* modal) {
        auto* dialog = qobject_cast<fHistoMatcher*>(modal);
        if (!dialog) {
          modal->close();
          return;
        }
        startFolder = dialog->m_startFolder;
        proposedOutput = dialog->outputImageName->text();
        dialog->referenceImageName->setText(QString::fromStdString(reference));
        dialog->inputImageName->setText(QString::fromStdString(input));
        QTest::mouseClick(dialog->confirm, Qt::LeftButton);
      },
      &seen);
  window.ImageHistogramMatching();

  ASSERT_TRUE(seen);
  EXPECT_EQ(startFolder, folder);
  const QString output = folder + "histoMatch_output.nii.gz";
  EXPECT_EQ(proposedOutput, output);
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("\n").toStdString();
  EXPECT_FALSE(window.histoMatcher().isVisible());
  ASSERT_EQ(fixture.rows(), 2);

  ImageTypeFloat3D::Pointer matched = ReadImage<ImageTypeFloat3D>(output.toStdString());
  ImageTypeFloat3D::Pointer original = ReadImage<ImageTypeFloat3D>(reference);
  ASSERT_TRUE(matched && original);
  const double referenceMean = meanOf(original);
  EXPECT_NEAR(meanOf(matched), referenceMean, 0.1 * referenceMean);
}

}  // namespace
