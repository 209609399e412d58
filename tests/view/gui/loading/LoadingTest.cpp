// Loading images into the real main window: files, lists, 4-D series, DICOM series, broken files.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QtTest/QTest>
#include <QSlider>
#include <filesystem>
#include <fstream>

#include "ImageReadAhead.h"
#include "ImageSourceFrame.h"
#include "MaskLabelVisibility.h"
#include "LoadingFixtures.h"
#include "SlicerManager.h"
#include "fImagesPanel.h"

namespace fs = std::filesystem;
using loading::form;
using loading::Geometry;

namespace {

// GoogleTest builds a new fixture object for each test, so every test starts with an empty window
// and its own temporary folder, and expected row and image counts start from zero.
class LoadingTest : public ::testing::Test {
 protected:
  fMainWindow& window() { return fixture.window(); }
  std::string path(const std::string& name) { return fixture.dir() / name; }
  QString modalityShown(int row) {
    auto* box = qobject_cast<QComboBox*>(window().m_imagesTable->cellWidget(row, 3));
    return box ? box->currentText() : "<none>";
  }
  loading::WindowFixture fixture;
};

// Differs from the default 8 x 9 x 5 grid only along x, with the same spacing, origin and
// direction, so a refusal can come only from the size.
Geometry otherSize() {
  Geometry g;
  g.size = {10, 9, 5};
  return g;
}

}  // namespace

// The four files have identical voxels and geometry, so only their names can tell the modalities
// apart; "t1ce" must give T1Gd although it also begins with "t1".
TEST_F(LoadingTest, FourModalitiesGiveFourRowsWithModalitiesAndLinkedViews) {
  QStringList files;
  for (const char* name : {"t1.nii.gz", "t1ce.nii.gz", "t2.nii.gz", "flair.nii.gz"})
    files << QString::fromStdString(loading::writeNifti(path(name)));
  loading::RecordedBoxes boxes;
  window().openImages(files);

  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
  // These two are assertions that stop the test, because the code below indexes managers and rows
  // up to 3.
  ASSERT_EQ(window().m_slicerManagers.size(), 4u);
  ASSERT_EQ(window().m_imagesTable->rowCount(), 4);
  EXPECT_EQ(modalityShown(0), "T1");
  EXPECT_EQ(modalityShown(1), "T1Gd");
  EXPECT_EQ(modalityShown(2), "T2");
  EXPECT_EQ(modalityShown(3), "FLAIR");
  for (int row = 0; row < 4; ++row)
    EXPECT_EQ(window().m_imagesTable->item(row, 2)->data(Qt::UserRole).toString().toStdString(),
              window().m_slicerManagers[row]->GetId());
  // Every image is linked with every other one.
  for (auto* manager : window().m_slicerManagers)
    EXPECT_EQ(manager->GetLinks().size(), 3u) << manager->GetId();
  // Only the newest image draws.
  EXPECT_TRUE(window().m_slicerManagers[3]->GetSlicer(0)->GetDisplayMode());
  // The first image was drawn until later ones arrived, so each load has to switch the previous
  // image off.
  EXPECT_FALSE(window().m_slicerManagers[0]->GetSlicer(0)->GetDisplayMode());
  // isVisibleTo tells whether the view would show if the window did; the window itself is never
  // shown in this test.
  EXPECT_TRUE(window().m_axialView->isVisibleTo(&window()));
  EXPECT_TRUE(window().m_coronalView->isVisibleTo(&window()));
  EXPECT_TRUE(form(window()).m_presetComboBox->isEnabled());
  EXPECT_EQ(window().m_statusLabel->text(), "Loading complete");
  // A null override cursor means that each busy cursor set during the load was also restored.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // The label mask takes the first image's grid, all zero.
  EXPECT_EQ(window().m_mask->GetDimensions()[0], 8);
  // Checking x (8) and z (5) of the default 8 x 9 x 5 grid also catches swapped axes.
  EXPECT_EQ(window().m_mask->GetDimensions()[2], 5);
  EXPECT_EQ(window().m_mask->GetScalarRange()[1], 0.0);
}

// The same path is loaded twice. The second call must leave the single image alone and report only
// through the status label.
TEST_F(LoadingTest, DuplicateIsSkippedWithItsStatusText) {
  const std::string file = loading::writeNifti(path("a.nii.gz"));
  window().LoadSlicerImages(file, true);
  window().LoadSlicerImages(file, true);
  EXPECT_EQ(window().m_slicerManagers.size(), 1u);
  EXPECT_EQ(window().m_statusLabel->text().toStdString(), "Duplicate file skipped :" + file);
}

TEST_F(LoadingTest, ImageOfAnotherSizeIsRefusedWithTheInconsistencyMessage) {
  window().LoadSlicerImages(loading::writeNifti(path("t1.nii.gz")), true);
  loading::RecordedBoxes boxes;
  // A 10 x 9 x 5 image meets the 8 x 9 x 5 one already loaded. A direct LoadSlicerImages call
  // reports the mismatch in a box of its own, whereas openImages gathers the problems of its whole
  // list into one box, as the next test shows.
  window().LoadSlicerImages(loading::writeNifti(path("other.nii.gz"), otherSize()), true);
  EXPECT_EQ(boxes.texts, QStringList({"The physical dimensions of the previously loaded image and current image are "
                                      "inconsistent; cannot load"}));
  EXPECT_EQ(boxes.titles, QStringList({"Error"}));
  EXPECT_EQ(window().m_slicerManagers.size(), 1u);
}

TEST_F(LoadingTest, MixedListGivesOneBoxWithBothSectionsAndLoadsTheGoodFile) {
  const std::string good = loading::writeNifti(path("good.nii.gz"));
  const std::string text = path("notes.txt");
  testsupport::writeFile(text, "x");
  const std::string other = loading::writeNifti(path("other.nii.gz"), otherSize());
  loading::RecordedBoxes boxes;
  // The good file comes first and so sets the grid that other.nii.gz is measured against; the text
  // file is turned away by its extension.
  window().openImages({QString::fromStdString(good), QString::fromStdString(text), QString::fromStdString(other)});
  ASSERT_EQ(boxes.texts.size(), 1);
  // The whole text is compared, so the order of the sections, their blank lines and the line break
  // after each path are all fixed by this test.
  EXPECT_EQ(boxes.texts[0].toStdString(),
            "Extensions for the following files were not supported, Quillon will try to load the rest:\n\n" + text +
                "\n" + "\n\nAnd the following files are inconsistent with the first loaded image:\n\n" + other + "\n");
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  EXPECT_EQ(window().m_slicerManagers[0]->GetFileName(), good);
}

TEST_F(LoadingTest, FourDimensionalImageEnablesTheTimeSliderAndShowsEachTimePoint) {
  const std::string file = loading::writeSeriesNifti(path("perf.nii.gz"), Geometry(), 3);
  window().openImages({QString::fromStdString(file)});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  SlicerManager* manager = window().m_slicerManagers[0];
  QSlider* slider = form(window()).m_imageSlider;
  EXPECT_TRUE(slider->isEnabled());
  EXPECT_EQ(slider->minimum(), 0);
  // Three time points are numbered from 0, so the last slider position is 2.
  EXPECT_EQ(slider->maximum(), 2);
  // 9 is the modality code that the table shows as PERFUSION; it is set by hand on a 3-D image
  // further down.
  EXPECT_EQ(manager->GetImageModality(), 9);
  EXPECT_EQ(modalityShown(0), "PERFUSION");

  slider->setValue(2);
  // The third volume must already be in place when setValue returns, as no events are processed in
  // between: the voxel holds 1 + 200 + 30000 + 2 * 1000000 = 2030201.
  EXPECT_EQ(manager->GetITKImage()->GetPixel({{1, 2, 3}}), loading::codeOf(1, 2, 3, 2));
  // Marked as a series by its modality only, a 3-D image ignores the slider.
  window().LoadSlicerImages(loading::writeNifti(path("t1.nii.gz")), true);
  ASSERT_EQ(window().m_slicerManagers.size(), 2u);
  SlicerManager* plain = window().m_slicerManagers[1];
  plain->SetImageModality(9);
  slider->setValue(1);
  // The value stays 1 + 200 + 30000 = 30201, with no time part added.
  EXPECT_EQ(plain->GetITKImage()->GetPixel({{1, 2, 3}}), loading::codeOf(1, 2, 3));
}

TEST_F(LoadingTest, BrokenFilesGiveAnErrorBoxAndTheWindowGoesOn) {
  // Cut short inside its compressed data, and not an image at all.
  const std::string cut = loading::writeNifti(path("cut.nii.gz"));
  // Half of the compressed bytes remain, so the file still begins like a proper gzip file and
  // fails only while it is being read.
  fs::resize_file(cut, fs::file_size(cut) / 2);
  const std::string junk = path("junk.nii.gz");
  testsupport::writeFile(junk, std::string(600, 'j'));
  const std::string good = loading::writeNifti(path("t1.nii.gz"));

  // Both files are opened in the same window, so whatever the first left behind would break the
  // checks for the second. The recorder is created anew in each round to count one box per file.
  for (const std::string& broken : {cut, junk}) {
    loading::RecordedBoxes boxes;
    window().openImages({QString::fromStdString(broken)});
    ASSERT_EQ(boxes.texts.size(), 1) << broken;
    EXPECT_EQ(boxes.titles[0], "Error");
    EXPECT_TRUE(boxes.texts[0].contains(QString::fromStdString(broken))) << boxes.texts[0].toStdString();
    EXPECT_TRUE(window().m_slicerManagers.empty());
    EXPECT_EQ(window().m_imagesTable->rowCount(), 0);
    // The failure path has to restore the cursor too, or the window would stay marked as busy.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(form(window()).m_imageSlider->isEnabled());
  }
  // A good image loads afterwards as the first one, and a broken one next to it changes nothing.
  window().openImages({QString::fromStdString(good)});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  loading::RecordedBoxes boxes;
  // This goes through the single-file call, where the loops above used openImages; the loaded
  // image has to stay in place and keep drawing.
  window().LoadSlicerImages(cut, true);
  EXPECT_EQ(boxes.texts.size(), 1);
  EXPECT_EQ(window().m_slicerManagers.size(), 1u);
  EXPECT_EQ(window().m_imagesTable->rowCount(), 1);
  EXPECT_TRUE(window().m_slicerManagers[0]->GetSlicer(0)->GetDisplayMode());
}

// A command-line start has its compressed NIfTI files probed and read before the window exists; the window
// then shows what a load of the same list without that shows: the same one box, the same images in the
// same order with the same voxels, the same status text. The list starts with a broken file, so the first
// image is one that was read ahead after it.
TEST_F(LoadingTest, ACommandLineListReadAheadLoadsAndReportsAsALoadWithout) {
  const std::string cut = loading::writeNifti(path("cut.nii.gz"));
  fs::resize_file(cut, fs::file_size(cut) / 2);
  const std::string junk = path("junk.nii.gz");
  testsupport::writeFile(junk, std::string(600, 'j'));
  const std::string notes = path("notes.txt");
  testsupport::writeFile(notes, "x");
  // Same size as the default grid but shifted by 1 along z, so this file is refused for its
  // position, not its dimensions.
  Geometry moved;
  moved.origin = {0, 0, 1};
  // The list mixes every outcome: t1.nii.gz, t2.nii.gz and t1ce.nii load; cut and junk are
  // unreadable; other and moved do not fit the first grid; notes has an unsupported extension; the
  // second t1.nii.gz is a duplicate; and the last file does not exist.
  const std::vector<std::string> pieces = {
      cut,
      loading::writeNifti(path("t1.nii.gz")),
      junk,
      loading::writeNifti(path("other.nii.gz"), otherSize()),
      notes,
      loading::writeNifti(path("t2.nii.gz")),
      path("t1.nii.gz"),
      loading::writeNifti(path("t1ce.nii")),
      loading::writeNifti(path("moved.nii.gz"), moved),
      path("missing.nii.gz"),
  };
  // As main hands them on: the files that exist.
  std::vector<QString> existing;
  // The missing file is dropped here but stays in `pieces`, so the read-ahead is also given a path
  // that the window never asks for.
  for (const std::string& piece : pieces)
    if (fs::exists(piece))
      existing.push_back(QString::fromStdString(piece));

  // Holds what a user could notice about a load, copied out so that two loads can be compared
  // after their message recorders are gone.
  struct Outcome {
    QStringList boxes, titles;
    std::vector<std::string> files;
    std::vector<float> voxels;
    QString status;
  };
  // Both loads run through this one function with the same list and arguments; only the read-ahead
  // differs, and a null pointer means loading without it.
  const auto load = [&](fMainWindow& window, ImageReadAhead* readAhead) {
    loading::RecordedBoxes boxes;
    window.useImagesReadAhead(readAhead);
    window.LoadFromCommandLine(existing, false, "", "", "", 1.0f, false);
    Outcome outcome{boxes.texts, boxes.titles, {}, {}, window.m_statusLabel->text()};
    for (SlicerManager* manager : window.m_slicerManagers) {
      outcome.files.push_back(manager->GetFileName());
      // Index {7, 8, 4} is the last voxel of the 8 x 9 x 5 grid, so it exists in every accepted
      // image and is wrong if the data was cut short or shifted. Its value is 7 + 800 + 40000 =
      // 40807.
      outcome.voxels.push_back(manager->GetITKImage()->GetPixel({{7, 8, 4}}));
    }
    return outcome;
  };
  Outcome ahead;
  {
    // The window is handed a plain pointer, so the read-ahead has to outlive the load; the inner
    // block ends it before the comparison load starts.
    ImageReadAhead readAhead(pieces);
    ahead = load(window(), &readAhead);
    // Each probe made ahead was handed over once or dropped by the load.
    EXPECT_FALSE(readAhead.take(path("t2.nii.gz")));
  }
  // A second window is needed because in the first one the same paths would now be skipped as
  // duplicates.
  fMainWindow plainWindow;
  const Outcome plain = load(plainWindow, nullptr);

  // The expected names are spelled out before the two loads are compared, since two equally wrong
  // loads would also agree with each other.
  EXPECT_EQ(ahead.files, std::vector<std::string>({path("t1.nii.gz"), path("t2.nii.gz"), path("t1ce.nii")}));
  EXPECT_EQ(ahead.files, plain.files);
  EXPECT_EQ(ahead.voxels, plain.voxels);
  EXPECT_EQ(ahead.voxels.front(), loading::codeOf(7, 8, 4));
  ASSERT_EQ(ahead.boxes.size(), 1) << ahead.boxes.join("|").toStdString();
  EXPECT_EQ(ahead.boxes, plain.boxes);
  EXPECT_EQ(ahead.titles, plain.titles);
  for (const std::string& named : {cut, junk, path("other.nii.gz"), notes, path("moved.nii.gz")})
    EXPECT_TRUE(ahead.boxes[0].contains(QString::fromStdString(named))) << named;
  EXPECT_EQ(ahead.status, plain.status);
  EXPECT_EQ(ahead.status, "Loading complete");
}

// openImages reports a path that does not exist in one box, unlike a drop of such a file, which is
// ignored without a message.
TEST_F(LoadingTest, MissingFileIsReportedNotFatal) {
  loading::RecordedBoxes boxes;
  window().openImages({QString::fromStdString(path("nowhere.nii.gz"))});
  EXPECT_EQ(boxes.texts.size(), 1);
  EXPECT_TRUE(window().m_slicerManagers.empty());
}

TEST_F(LoadingTest, FlippedImageIsShownReorientedAndKeepsItsFileFrame) {
  Geometry g;
  // The x and y axes point backwards while z is unchanged, so reorienting has to reverse two axes
  // and leave the slice order alone.
  g.direction = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  g.origin = {5, 7, -2};
  const std::string file = loading::writeNifti(path("flipped.nii.gz"), g);
  window().openImages({QString::fromStdString(file)});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  SlicerManager* manager = window().m_slicerManagers[0];
  ImageTypeFloat3D::Pointer shown = manager->GetITKImage();
  // The first shown voxel is the file's last one in x and y: codeOf(7, 8, 0) = 807. The opposite
  // corner holds the file's (0, 0, 4), which is 40000.
  EXPECT_EQ(shown->GetPixel({{0, 0, 0}}), loading::codeOf(7, 8, 0));
  EXPECT_EQ(shown->GetPixel({{7, 8, 4}}), loading::codeOf(0, 0, 4));
  EXPECT_TRUE(shown->GetDirection().GetVnlMatrix().is_identity());

  // The shown image now has an identity direction, so the file's own direction and origin survive
  // only in this record; the checks below compare it with the geometry that was written.
  const ImageSourceFrame* frame = ImageSourceFrame::of(manager);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->fullPath, fs::absolute(file).string());
  EXPECT_FALSE(frame->isDicomSeries);
  EXPECT_EQ(frame->direction[0][0], -1);
  EXPECT_EQ(frame->direction[1][1], -1);
  EXPECT_EQ(frame->direction[2][2], 1);
  EXPECT_DOUBLE_EQ(frame->origin[0], 5);
  EXPECT_DOUBLE_EQ(frame->origin[1], 7);
  EXPECT_DOUBLE_EQ(frame->origin[2], -2);
  EXPECT_EQ(manager->m_PathFileName, frame->fullPath);
}

TEST_F(LoadingTest, DicomSeriesIsShownReorientedAndANiftiAfterItIsCheckedAgainstTheSeries) {
  Geometry g;
  // Four slices keep the codes within a short, the largest being 5 + 600 + 30000 = 30605.
  g.size = {6, 7, 4};
  g.direction = {-1, 0, 0, 0, -1, 0, 0, 0, 1};
  g.origin = {3, 4, 1};
  const std::string folder = path("series");
  const std::string first = loading::writeDicomSeries(folder, g);
  loading::RecordedBoxes boxes;
  // Only the first slice file is named, yet the whole series must load; the image is then called
  // after the folder.
  window().openImages({QString::fromStdString(first)});
  EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  SlicerManager* manager = window().m_slicerManagers[0];
  EXPECT_EQ(manager->GetFileName(), "series");
  // With x and y reversed, the first shown voxel is the file's (5, 6, 0), value 605, and the last
  // is (0, 0, 3), value 30000. The second also proves that the slices were stacked in order.
  EXPECT_EQ(manager->GetITKImage()->GetPixel({{0, 0, 0}}), loading::codeOf(5, 6, 0));
  EXPECT_EQ(manager->GetITKImage()->GetPixel({{5, 6, 3}}), loading::codeOf(0, 0, 3));
  const ImageSourceFrame* frame = ImageSourceFrame::of(manager);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isDicomSeries);
  EXPECT_EQ(frame->fullPath, fs::absolute(folder).string());
  // The direction has passed through decimal text in the DICOM headers, hence the tolerance.
  EXPECT_NEAR(frame->direction[0][0], -1, 1e-6);

  // Checked against the series folder: another grid is refused with the message, never a crash.
  window().LoadSlicerImages(loading::writeNifti(path("other.nii.gz"), otherSize()), true);
  // The recorder has been active since before the series was opened, so this also shows that the
  // refusal is the only box of the test.
  EXPECT_EQ(boxes.texts, QStringList({"The physical dimensions of the previously loaded image and current image are "
                                      "inconsistent; cannot load"}));
  EXPECT_EQ(window().m_slicerManagers.size(), 1u);
}

// Closing the first of two images and opening it again brings the count back to two. An identifier
// made from the number of loaded images would then repeat the one still in use.
TEST_F(LoadingTest, IdentifiersNeverRepeatAfterClosing) {
  const std::string a = loading::writeNifti(path("a.nii.gz"));
  const std::string b = loading::writeNifti(path("b.nii.gz"));
  window().openImages({QString::fromStdString(a), QString::fromStdString(b)});
  ASSERT_EQ(window().m_slicerManagers.size(), 2u);
  const std::string secondId = window().m_slicerManagers[1]->GetId();
  // Row 0 is the first image; its column 2 item carries the identifier of the manager to close.
  window().CloseImage(window().m_imagesTable->item(0, 2));
  window().openImages({QString::fromStdString(a)});
  ASSERT_EQ(window().m_slicerManagers.size(), 2u);
  // The image that stayed has moved to position 0 and the reopened one is at position 1, so the
  // new identifier is checked against the remembered one and the present one.
  EXPECT_NE(window().m_slicerManagers[1]->GetId(), secondId);
  EXPECT_NE(window().m_slicerManagers[1]->GetId(), window().m_slicerManagers[0]->GetId());
}

TEST_F(LoadingTest, ClosingTheWindowDeletesItsImageManagers) {
  const std::string a = loading::writeNifti(path("a.nii.gz"));
  const std::string b = loading::writeNifti(path("b.nii.gz"));
  // A QPointer turns null when its object is destroyed, so deletion can be checked afterwards
  // without touching freed memory.
  std::vector<QPointer<SlicerManager>> managers;
  {
    // A window local to this block is used because the fixture's own window lives until the test
    // is over.
    fMainWindow other;
    other.openImages({QString::fromStdString(a), QString::fromStdString(b)});
    ASSERT_EQ(other.m_slicerManagers.size(), 2u);
    for (SlicerManager* manager : other.m_slicerManagers)
      managers.emplace_back(manager);
  }
  for (const QPointer<SlicerManager>& manager : managers)
    EXPECT_TRUE(manager.isNull());
}

TEST_F(LoadingTest, EveryViewShowsTheWindowsLabelSetAndANewFirstImageShowsAllLabels) {
  const std::string a = loading::writeNifti(path("a.nii.gz"));
  const std::string b = loading::writeNifti(path("b.nii.gz"));
  window().openImages({QString::fromStdString(a), QString::fromStdString(b)});
  ASSERT_EQ(window().m_slicerManagers.size(), 2u);
  // Linked at the load, before any view has had an event.
  for (SlicerManager* manager : window().m_slicerManagers)
    for (int view = 0; view < 3; ++view)
      EXPECT_EQ(manager->GetSlicer(view)->GetMaskLabelVisibility(), &window().m_maskLabelVisibility)
          << manager->GetId() << ", view " << view;

  // Hides label 1 among others, which gives the following loads a choice to keep or to reset.
  window().m_maskLabelVisibility.KeepOnly(2);
  window().openImages({QString::fromStdString(loading::writeNifti(path("c.nii.gz")))});
  EXPECT_FALSE(window().m_maskLabelVisibility.IsShown(1)) << "a further image keeps the choice";
  // With nothing loaded, the next image counts as a first one again and must bring all labels
  // back.
  window().CloseAllImages();
  window().openImages({QString::fromStdString(a)});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  EXPECT_TRUE(window().m_maskLabelVisibility.AllShown());
}

// The voxels and geometry are the usual defaults, so the word "length" in the file name is what
// selects preset 3.
TEST_F(LoadingTest, PresetByFileName) {
  window().openImages({QString::fromStdString(loading::writeNifti(path("length.nii.gz")))});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  EXPECT_EQ(window().m_slicerManagers[0]->GetPreset(), 3);
}

namespace {

// Imitates a drag from outside: the enter event comes first, as in a real drag, then the drop.
// sendEvent delivers each event before it returns and takes no ownership, so the events and their
// data can live on the stack.
void drop(fMainWindow& window, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &event);
}

}  // namespace

TEST_F(LoadingTest, DroppedFilesLoadAndUrlsThatAreNoLocalFilesAreIgnored) {
  const std::string a = loading::writeNifti(path("a.nii.gz"));
  const std::string b = loading::writeNifti(path("b.nii.gz"));
  const std::string c = loading::writeNifti(path("c.nii.gz"));
  loading::RecordedBoxes boxes;
  // One URL is not a local file and the other names a local file that does not exist; both are
  // passed over without a box.
  drop(window(), {QUrl("https://example.org/a.nii.gz"), QUrl::fromLocalFile(QString::fromStdString(path("gone.nii")))});
  EXPECT_TRUE(window().m_slicerManagers.empty());
  EXPECT_TRUE(boxes.texts.isEmpty());

  drop(window(), {QUrl::fromLocalFile(QString::fromStdString(a))});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  // Two files while an image is loaded: both load without a question.
  drop(window(), {QUrl::fromLocalFile(QString::fromStdString(b)), QUrl::fromLocalFile(QString::fromStdString(c))});
  // One image from the earlier drop plus these two gives three.
  EXPECT_EQ(window().m_slicerManagers.size(), 3u);
  // The recorder covers message boxes; this check also catches another kind of modal dialog left
  // open.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(LoadingTest, ShownWindowDrawsTheSelectedImageInItsViews) {
  Geometry g;
  // A larger grid than the default 8 x 9 x 5 gives each view more image to draw for the
  // bright-pixel count.
  g.size = {40, 40, 20};
  window().openImages({QString::fromStdString(loading::writeNifti(path("t1.nii.gz"), g))});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  std::string blank;
  // The message is put together only after the call has returned, so `blank` already holds the
  // names of the failing views.
  EXPECT_TRUE(loading::everyViewShowsAnImage(window(), &blank)) << "no image in: " << blank;
}
