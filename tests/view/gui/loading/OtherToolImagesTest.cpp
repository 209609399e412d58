// Images written by other tools, opened in the real main window as a user opens them: nibabel's and
// pydicom's test files and files written by those libraries (scaled int16, big-endian, other axis orders,
// extension-less DICOM series, NaN geometry, 2-D images).
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <itkImageFileReader.h>

#include "GuiTestHelpers.h"
#include "LoadingFixtures.h"
#include "OtherToolFiles.h"
#include "SlicerManager.h"
#include "fBottomImageInfoTip.h"

namespace fs = std::filesystem;

namespace {

// These tests write or copy image files into the fixture's directory, open them through the main
// window and check what it then holds. The outcome is read from the number of managers, the voxels
// they show, the three views and the texts of any message boxes. A RecordedBoxes object collects
// those texts and has to exist before the call whose boxes are wanted. The window keeps its images
// between calls, so a test that opens several unrelated sets closes all images first.
class OtherToolImagesTest : public ::testing::Test {
 protected:
  std::string path(const std::string& name) { return fixture.dir() / name; }
  fMainWindow& window() { return fixture.window(); }
  loading::WindowFixture fixture;
};

// Keeps the order of the files, which matters because later files are checked against the grid of
// the first one loaded.
QStringList asList(const std::vector<std::string>& files) {
  QStringList list;
  for (const std::string& file : files)
    list << QString::fromStdString(file);
  return list;
}

// Every voxel of two shown images, exactly.
::testing::AssertionResult sameShownVoxels(SlicerManager* a, SlicerManager* b) {
  ImageTypeFloat3D::Pointer ia = a->GetITKImage(), ib = b->GetITKImage();
  if (!ia || !ib)
    return ::testing::AssertionFailure() << "no image";
  // Sizes are compared first, so that one index stays inside both buffers in the loop below.
  if (ia->GetLargestPossibleRegion().GetSize() != ib->GetLargestPossibleRegion().GetSize())
    return ::testing::AssertionFailure() << "shown sizes " << ia->GetLargestPossibleRegion().GetSize() << " and "
                                         << ib->GetLargestPossibleRegion().GetSize();
  const size_t count = ia->GetLargestPossibleRegion().GetNumberOfPixels();
  // Voxels are paired by their place in the buffer, so two images pass only when they are shown in
  // the same axis order. A NaN voxel fails even against another NaN, because it is unequal to
  // itself.
  for (size_t i = 0; i < count; ++i)
    if (ia->GetBufferPointer()[i] != ib->GetBufferPointer()[i])
      return ::testing::AssertionFailure()
             << "voxel " << i << ": " << ia->GetBufferPointer()[i] << " and " << ib->GetBufferPointer()[i];
  return ::testing::AssertionSuccess();
}

// The manager must already hold a non-empty image: the pointer is not checked, and max_element on
// an empty range gives an end pointer that must not be read.
float largestShown(SlicerManager* manager) {
  ImageTypeFloat3D::Pointer image = manager->GetITKImage();
  const size_t count = image->GetLargestPossibleRegion().GetNumberOfPixels();
  return *std::max_element(image->GetBufferPointer(), image->GetBufferPointer() + count);
}

}  // namespace

// Each call opens files that belong together; every one shows in the three views and no box appears.
TEST_F(OtherToolImagesTest, ValidFilesOfOtherToolsOpenTogetherWithNoMessageBox) {
  const std::string anatomical = othertools::nibabelFile("anatomical.nii");
  ASSERT_TRUE(othertools::write({"scaled", path("spm.nii"), "0.5", "-20"}));
  // The copy gets a folder of its own, so that the same file is opened once with neighbours and
  // once without any.
  testsupport::makeDirs(path("alone"));
  ASSERT_TRUE(othertools::copyFile(anatomical, path("alone/anatomical.nii")));
  // Both copies hold the same voxels in other axis orders. They can match the original in
  // sameShownVoxels only if loading brings all three to one orientation.
  ASSERT_TRUE(othertools::write({"reorient", anatomical, path("lps.nii.gz"), "LPS"}));
  ASSERT_TRUE(othertools::write({"reorient", anatomical, path("pir.nii.gz"), "PIR"}));
  ASSERT_TRUE(othertools::write({"series", path("scanner"), "6", "24", "20", "0.8", "1.2"}));
  // Built from the series folder, so the series must be written before it.
  ASSERT_TRUE(othertools::write({"series-nifti", path("scanner"), path("from-series.nii.gz")}));
  ASSERT_TRUE(othertools::write({"volume", othertools::nibabelFile("functional.nii"), path("volume4.nii.gz"), "4"}));

  struct Case {
    std::string name;
    std::vector<std::string> files;
    size_t images;
    bool sameVoxels;  // the images are one image stored in different ways: shown voxel for voxel alike
  };
  // The expected count is of images, not files on disk: one DICOM file stands for its whole
  // series, whether it is IM0001 or IM0003, and a 4-D file gives one image. The series and its
  // NIfTI are opened in both orders, because whichever comes first sets the grid for the other.
  const std::vector<Case> cases = {
      {"scaled int16", {path("spm.nii")}, 1, false},
      {"big-endian beside DICOM files", {anatomical}, 1, false},
      {"big-endian alone in its folder", {path("alone/anatomical.nii")}, 1, false},
      {"LPS and PIR copies", {path("lps.nii.gz"), path("pir.nii.gz"), anatomical}, 3, true},
      {"extension-less DICOM series", {path("scanner/IM0001")}, 1, false},
      {"series and a NIfTI on its grid", {path("scanner/IM0003"), path("from-series.nii.gz")}, 2, true},
      {"NIfTI on a series' grid and the series", {path("from-series.nii.gz"), path("scanner/IM0001")}, 2, true},
      {"4-D file and a volume of it", {othertools::nibabelFile("functional.nii"), path("volume4.nii.gz")}, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the images of the case before would stay, add to the count and set the grid
    // that this case is checked against.
    window().CloseAllImages();
    // Made anew for each case, so a box from one case cannot be counted in the next.
    loading::RecordedBoxes boxes;
    window().openImages(asList(c.files));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
    ASSERT_EQ(window().m_slicerManagers.size(), c.images);
    std::string blank;
    EXPECT_TRUE(loading::everyViewShowsAnImage(window(), &blank)) << "no image in: " << blank;
    if (c.sameVoxels) {
      // Image 0 is the reference, so comparing each later one with it is enough to show that all
      // are alike.
      for (size_t i = 1; i < c.images; ++i)
        EXPECT_TRUE(sameShownVoxels(window().m_slicerManagers[0], window().m_slicerManagers[i])) << "image " << i;
    }
  }

  // The scaled file shows stored * slope + inter: the largest stored value is 5 + 60 + 400 - 300.
  window().CloseAllImages();
  window().openImages({QString::fromStdString(path("spm.nii"))});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  // The stored 165 becomes 165 * 0.5 - 20 = 62.5; a loader that ignored the scaling would show
  // 165.
  EXPECT_FLOAT_EQ(largestShown(window().m_slicerManagers[0]), 165 * 0.5f - 20);
  // The big-endian file shows its own voxels, not the DICOM files beside it.
  window().CloseAllImages();
  window().openImages({QString::fromStdString(anatomical)});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  EXPECT_EQ(window().m_slicerManagers[0]->GetITKImage()->GetLargestPossibleRegion().GetSize(),
            (itk::Size<3>{{33, 41, 25}}));
}

// A DICOM series of another grid goes through the same check as a file, whichever way it is opened.
TEST_F(OtherToolImagesTest, ADicomSeriesOfAnotherGridIsRefusedLikeAFile) {
  ASSERT_TRUE(othertools::write({"series", path("ct"), "5", "16", "16", "0.7", "3"}));
  ASSERT_TRUE(othertools::write({"scaled", path("mr.nii.gz"), "1", "0"}));
  // Opened first and alone, so that its grid is the one the series has to match.
  window().openImages({QString::fromStdString(path("mr.nii.gz"))});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);

  loading::RecordedBoxes boxes;
  window().openImages({QString::fromStdString(path("ct/IM0002"))});
  // Only the file that was named is listed, not each slice of its series. The text starts with the
  // inconsistent-files section, since no file was unsupported or unreadable.
  EXPECT_EQ(boxes.texts, QStringList({QString::fromStdString(
                             "\n\nAnd the following files are inconsistent with the first loaded image:\n\n" +
                             path("ct/IM0002") + "\n")}));
  // The same series is now opened by its folder, which gives a message of its own instead of a
  // file list.
  window().openDicomImages(QString::fromStdString(path("ct")));
  // The recorder lives through both calls, so the second box is at index 1; the assertion guards
  // that access.
  ASSERT_EQ(boxes.texts.size(), 2);
  EXPECT_EQ(boxes.texts[1],
            "The physical dimensions of the previously loaded image and current image are "
            "inconsistent; cannot load");
  // A refused series neither replaces nor removes the image that was there.
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  std::string blank;
  EXPECT_TRUE(loading::everyViewShowsAnImage(window(), &blank)) << "no image in: " << blank;
}

// Unreadable files are listed as unreadable with their reasons, wherever they stand in the call; they are
// never the grid the good files are checked against.
TEST_F(OtherToolImagesTest, UnreadableFilesAreListedAndTheGoodOnesLoad) {
  const std::string notes = path("notes.nii.gz");
  testsupport::writeFile(notes, "these are notes, not voxels\n");
  const std::string cut = path("cut.nii.gz");
  ASSERT_TRUE(othertools::write({"scaled", cut, "1", "0"}));
  ASSERT_TRUE(othertools::write({"scaled", path("ch2.nii.gz"), "1", "0"}));
  ASSERT_TRUE(othertools::write({"scaled", path("ch2bet.nii.gz"), "2", "0"}));
  // Only the first matrix row is damaged. The non-zero sform_code marks the matrix as in use, so
  // its NaN values matter.
  ASSERT_TRUE(othertools::write({"patch", path("ch2.nii.gz"), path("nan.nii.gz"), "srow_x=nan,0,0,0", "sform_code=2"}));
  // A gzip file ends with an 8-byte trailer, so taking off 40 bytes also removes compressed data.
  // The file must be written in full before it is cut.
  fs::resize_file(cut, fs::file_size(cut) - 40);
  const std::string text = path("readme.txt");
  testsupport::writeFile(text, "read me\n");

  // The unreadable files stand first, between the good ones and last, and the third order adds an
  // unsupported extension and a NaN geometry. In each order ch2 comes before ch2bet, so the same
  // two managers are expected every time.
  const std::vector<std::vector<std::string>> orders = {
      {notes, cut, path("ch2.nii.gz"), path("ch2bet.nii.gz")},
      {path("ch2.nii.gz"), notes, path("ch2bet.nii.gz"), cut},
      {text, cut, notes, path("ch2.nii.gz"), path("nan.nii.gz"), path("ch2bet.nii.gz")},
  };
  for (const auto& files : orders) {
    SCOPED_TRACE(files.front());
    window().CloseAllImages();
    loading::RecordedBoxes boxes;
    window().openImages(asList(files));
    // All failures of one call are gathered in a single box, whatever their reasons.
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join("|").toStdString();
    const std::string box = boxes.texts[0].toStdString();
    EXPECT_NE(box.find("following files could not be read:\n\n"), std::string::npos) << box;
    // The good files must not be blamed for a grid taken from a file that failed.
    EXPECT_EQ(box.find("inconsistent"), std::string::npos) << box;
    // The colon after the name shows that a reason follows; its wording is left open here, unlike
    // that of the cut file.
    EXPECT_NE(box.find(notes + ": "), std::string::npos) << box;
    EXPECT_NE(box.find(cut + ": the file ends inside its compressed data"), std::string::npos) << box;
    if (std::find(files.begin(), files.end(), path("nan.nii.gz")) != files.end()) {
      EXPECT_NE(box.find(path("nan.nii.gz") + ": Cannot read '" + path("nan.nii.gz") +
                         "': its sform (the voxel-to-world matrix) holds a value that is not a finite number"),
                std::string::npos)
          << box;
    }
    if (files.front() == text) {
      // rfind with start position 0 can match only at the beginning, so this checks that the
      // unsupported files are listed first.
      EXPECT_EQ(box.rfind("Extensions for the following files were not supported", 0), 0u) << box;
    }
    ASSERT_EQ(window().m_slicerManagers.size(), 2u);
    // Managers follow the order of the call with the failed files left out, so no empty place
    // remains for them.
    EXPECT_EQ(window().m_slicerManagers[0]->GetFileName(), path("ch2.nii.gz"));
    EXPECT_EQ(window().m_slicerManagers[1]->GetFileName(), path("ch2bet.nii.gz"));
  }

  // Alone, a NaN geometry gives one box naming the file and the reason, and the window goes on.
  window().CloseAllImages();
  loading::RecordedBoxes boxes;
  window().openImages({QString::fromStdString(path("nan.nii.gz"))});
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_TRUE(boxes.texts[0].contains(QString::fromStdString(path("nan.nii.gz"))));
  EXPECT_TRUE(boxes.texts[0].contains("not a finite number")) << boxes.texts[0].toStdString();
  EXPECT_TRUE(window().m_slicerManagers.empty());
}

// A 2-D image is shown like a volume and saved back on its source: same affine, same voxels.
TEST_F(OtherToolImagesTest, ATwoDimensionalImageIsSavedBackOnItsSource) {
  using Slice = itk::Image<float, 2>;
  ASSERT_TRUE(othertools::write({"twod", path("slice.nii")}));
  window().openImages({QString::fromStdString(path("slice.nii"))});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  // Index 0 is the only loaded image; saving it must undo whatever loading did to show a 2-D image
  // as a volume.
  window().SaveImage_withFile(0, QString::fromStdString(path("saved.nii.gz")));

  auto sourceReader = itk::ImageFileReader<Slice>::New();
  sourceReader->SetFileName(path("slice.nii"));
  sourceReader->Update();
  Slice::Pointer source = sourceReader->GetOutput();
  auto savedReader = itk::ImageFileReader<ImageTypeFloat3D>::New();
  savedReader->SetFileName(path("saved.nii.gz"));
  savedReader->Update();
  ImageTypeFloat3D::Pointer saved = savedReader->GetOutput();
  // The saved file is a volume one slice thick: 7 by 5 voxels with a third size of 1.
  ASSERT_EQ(saved->GetLargestPossibleRegion().GetSize(), (itk::Size<3>{{7, 5, 1}}));
  // The 2-D source has only two origin values and a 2 by 2 direction matrix, so just that part of
  // the saved geometry can be compared.
  for (unsigned i = 0; i < 2; ++i) {
    EXPECT_DOUBLE_EQ(saved->GetOrigin()[i], source->GetOrigin()[i]);
    for (unsigned j = 0; j < 2; ++j)
      EXPECT_DOUBLE_EQ(saved->GetDirection()[i][j], source->GetDirection()[i][j]) << i << "," << j;
  }
  // Voxels are compared exactly, at their own indices, so a flip or a swap of the axes would fail
  // even where the geometry agrees.
  for (long y = 0; y < 5; ++y)
    for (long x = 0; x < 7; ++x)
      EXPECT_EQ(saved->GetPixel({{x, y, 0}}), source->GetPixel({{x, y}})) << x << "," << y;
}

// Scanner folders and headers other tools write, opened as a user opens them: each file of a two-series
// folder shows its own series, rescaled values are real, and every refusal names the path and the reason
// in the window's one box.
TEST_F(OtherToolImagesTest, ScannerFoldersShowTheNamedSeriesOrSayWhyNot) {
  ASSERT_TRUE(othertools::write({"series", path("two"), "4", "16", "12", "0.8", "1.2"}));
  ASSERT_TRUE(othertools::write({"series", path("two"), "6", "20", "24", "0.7", "2", "prefix=IMB", "offset=5000"}));
  ASSERT_TRUE(othertools::write({"series", path("ct"), "5", "16", "16", "0.7", "3", "slope=0.5,-1024"}));
  ASSERT_TRUE(othertools::write({"series", path("gap"), "6", "16", "16", "0.7", "2", "skip=3"}));
  ASSERT_TRUE(othertools::write({"series", path("tilt"), "6", "16", "16", "0.7", "2", "tilt=15"}));
  ASSERT_TRUE(othertools::write({"scaled", path("plain.nii.gz"), "1", "0"}));
  ASSERT_TRUE(othertools::copyFile(path("plain.nii.gz"), path("packed.nii")));
  testsupport::writeFile(path("pair.hdr"), std::string(348, '\0'));
  // A good series beside files GDCM ends the program on when it is handed them, and a dose grid.
  ASSERT_TRUE(othertools::write({"series", path("mixed"), "4", "16", "12", "0.8", "1.2"}));
  for (const char* name : {"rtdose.dcm", "rtdose_1frame.dcm", "image_dfl.dcm", "dicomdirtests/DICOMDIR-nooffset"}) {
    ASSERT_TRUE(
        othertools::copyFile(othertools::pydicomFile(name), path("mixed/" + fs::path(name).filename().string())));
  }

  struct Case {
    std::string file;
    itk::Size<3> shown;  // {0,0,0}: refused with a box holding `box`
    float largest;
    std::string box;
  };
  const std::vector<Case> cases = {
      {path("two/IM0003"), {{12, 16, 4}}, 461, ""},
      {path("two/IMB0004"), {{24, 20, 6}}, 5000 + 23 + 190 + 500, ""},
      {path("ct/IM0001"), {{16, 16, 5}}, (15 + 150 + 400) * 0.5f - 1024, ""},
      {path("mixed/IM0002"), {{12, 16, 4}}, 461, ""},
      // Dose in Gy: the largest stored value 1254000 times the Dose Grid Scaling 1e-6.
      {path("mixed/rtdose.dcm"), {{10, 10, 15}}, 1.254f, ""},
      {path("mixed/rtdose_1frame.dcm"),
       {},
       0,
       path("mixed/rtdose_1frame.dcm") + ": '" + path("mixed/rtdose_1frame.dcm") +
           "' is not a DICOM image that can be read: it is an RT dose grid without its number of frames"},
      {path("mixed/DICOMDIR-nooffset"),
       {},
       0,
       path("mixed/DICOMDIR-nooffset") + ": '" + path("mixed/DICOMDIR-nooffset") +
           "' is not a DICOM image that can be read: its DICOM structure is broken: an item of sequence (0004,1220) "
           "runs past its end"},
      {path("gap/IM0001"),
       {},
       0,
       path("gap/IM0001") + ": the DICOM series of '" + path("gap/IM0001") +
           "' cannot be shown on one grid: a slice is missing between 'IM0003' (at 10.6 mm) and 'IM0005' (at "
           "14.6 mm): 4 mm apart where the others are 2 mm"},
      {path("tilt/IM0002"), {}, 0, "its slices are tilted by 15 degrees against their planes (gantry tilt)"},
      {path("two"), {}, 0, path("two") + ": it is a folder; to open a DICOM series, open one of its files"},
      {path("pair.hdr"), {}, 0, path("pair.hdr") + ": it is one file of the two-file .hdr/.img format"},
      {path("packed.nii"),
       {},
       0,
       "Cannot read '" + path("packed.nii") + "': it holds gzip-compressed data under a name without .gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    window().CloseAllImages();
    loading::RecordedBoxes boxes;
    window().openImages({QString::fromStdString(c.file)});
    if (c.shown[0] == 0) {
      ASSERT_EQ(boxes.texts.size(), 1);
      EXPECT_TRUE(boxes.texts[0].contains(QString::fromStdString(c.box))) << boxes.texts[0].toStdString();
      EXPECT_TRUE(window().m_slicerManagers.empty());
      continue;
    }
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
    ASSERT_EQ(window().m_slicerManagers.size(), 1u);
    EXPECT_EQ(window().m_slicerManagers[0]->GetITKImage()->GetLargestPossibleRegion().GetSize(), c.shown);
    EXPECT_FLOAT_EQ(largestShown(window().m_slicerManagers[0]), c.largest);
    std::string blank;
    EXPECT_TRUE(loading::everyViewShowsAnImage(window(), &blank)) << "no image in: " << blank;
    if (c.file == path("ct/IM0001")) {
      // The Information bar shows the real value of a voxel typed into it: stored 1, slope 0.5.
      fBottomImageInfoTip* bar = window().m_infoTip;
      for (QLineEdit* field : {bar->m_xField, bar->m_yField, bar->m_zField}) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
      }
      QTest::keyClicks(bar->m_xField, "1");
      QTest::keyClicks(bar->m_yField, "0");
      QTest::keyClicks(bar->m_zField, "0");
      QTest::mouseClick(bar->m_updateButton, Qt::LeftButton);
      EXPECT_TRUE(bar->m_valueLabel->text().contains("-1023.5")) << bar->m_valueLabel->text().toStdString();
    }
  }

  // Both series of the folder open side by side only where their grids agree: here they do not.
  window().CloseAllImages();
  loading::RecordedBoxes boxes;
  window().openImages({QString::fromStdString(path("two/IMB0001")), QString::fromStdString(path("two/IM0001"))});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  EXPECT_EQ(window().m_slicerManagers[0]->GetITKImage()->GetLargestPossibleRegion().GetSize(),
            (itk::Size<3>{{24, 20, 6}}));
  ASSERT_EQ(boxes.texts.size(), 1);
  EXPECT_TRUE(boxes.texts[0].contains("inconsistent with the first loaded image:\n\n" +
                                      QString::fromStdString(path("two/IM0001"))))
      << boxes.texts[0].toStdString();
}

// Files whose voxels hold several values load with a word that they were reduced to one value per voxel.
TEST_F(OtherToolImagesTest, VectorAndColourImagesSayTheyWereReduced) {
  ASSERT_TRUE(othertools::write({"vector", path("vector.nii.gz"), "3"}));
  ASSERT_TRUE(othertools::write({"rgb", path("rgb.nii.gz")}));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {path("vector.nii.gz"), "holds 3 values per voxel"},
      {path("rgb.nii.gz"), "is a colour (rgb) image; it is shown and saved as grey values"},
  };
  for (const auto& [file, note] : cases) {
    SCOPED_TRACE(file);
    window().CloseAllImages();
    loading::RecordedBoxes boxes;
    window().openImages({QString::fromStdString(file)});
    ASSERT_EQ(window().m_slicerManagers.size(), 1u);
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts[0].contains(QString::fromStdString("'" + file + "' " + note)))
        << boxes.texts[0].toStdString();
  }
}

// A label map with values the viewer does not draw (17 and 41, as FreeSurfer writes them) says which were
// not loaded; one holding none that it draws is never reported as a loaded mask without a word.
TEST_F(OtherToolImagesTest, LabelsTheViewerDoesNotDrawAreNamed) {
  ASSERT_TRUE(othertools::write({"scaled", path("t1.nii.gz"), "1", "0"}));
  ASSERT_TRUE(othertools::write({"labels", path("t1.nii.gz"), path("aseg.nii.gz"), "0,17,41"}));
  ASSERT_TRUE(othertools::write({"labels", path("t1.nii.gz"), path("mixed.nii.gz"), "0,17,2,41"}));
  window().openImages({QString::fromStdString(path("t1.nii.gz"))});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  struct Case {
    std::string file;
    std::string box;
    bool anyLoaded;
  };
  const std::vector<Case> cases = {
      {path("aseg.nii.gz"),
       "The mask file '" + path("aseg.nii.gz") +
           "' holds labels the viewer does not draw, which were not loaded: 17, 41.\n\nNo label of the file was "
           "loaded; the mask is empty.",
       false},
      {path("mixed.nii.gz"),
       "The mask file '" + path("mixed.nii.gz") +
           "' holds labels the viewer does not draw, which were not loaded: 17, 41.",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    loading::RecordedBoxes boxes;
    window().readMaskFile(c.file);
    EXPECT_EQ(boxes.texts, QStringList({QString::fromStdString(c.box)}));
    const float* mask = static_cast<const float*>(window().m_mask->GetScalarPointer());
    const float largest = *std::max_element(mask, mask + window().m_mask->GetNumberOfPoints());
    EXPECT_EQ(largest, c.anyLoaded ? 2.0f : 0.0f);
    EXPECT_EQ(window().m_statusLabel->text().toStdString() == "Mask loaded", c.anyLoaded);
  }
}

// A negative pixdim is a spacing taken by its size, as nibabel reads it (the orientation's sign is in
// qfac): the image opens where nibabel places it, and a mask nibabel wrote for it fits.
TEST_F(OtherToolImagesTest, NegativePixdimIsReadAsNiftiReadersReadIt) {
  ASSERT_TRUE(othertools::write({"scaled", path("base.nii"), "1", "0"}));
  struct Case {
    std::string name;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"negative-sform.nii.gz", {"pixdim=1,-1.5,1.5,2,1,1,1,1"}},
      {"negative-qform.nii", {"pixdim=-1,-1.5,1.5,-2,1,1,1,1", "sform_code=0", "qform_code=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> patch{"patch", path("base.nii"), path(c.name)};
    patch.insert(patch.end(), c.fields.begin(), c.fields.end());
    ASSERT_TRUE(othertools::write(patch));
    const std::string labels = path("labels-" + c.name);
    ASSERT_TRUE(othertools::write({"labels", path(c.name), labels, "0,1,2"}));

    window().CloseAllImages();
    loading::RecordedBoxes boxes;
    window().openImages({QString::fromStdString(path(c.name))});
    ASSERT_EQ(window().m_slicerManagers.size(), 1u) << boxes.texts.join("|").toStdString();
    window().readMaskFile(labels);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join("|").toStdString();
    EXPECT_EQ(window().m_statusLabel->text().toStdString(), "Mask loaded");
    // The labels were loaded, not only accepted.
    const float* mask = static_cast<const float*>(window().m_mask->GetScalarPointer());
    const float largest = *std::max_element(mask, mask + window().m_mask->GetNumberOfPoints());
    EXPECT_EQ(largest, 2.0f);
  }
}

// Naming a broken DICOM file beside a good series shows one modal box on the main window naming the file
// and where it breaks; a real key press closes it and the window goes on to open the good series.
TEST_F(OtherToolImagesTest, ABrokenDicomFileGivesItsBoxOnTheMainWindow) {
  ASSERT_TRUE(othertools::write({"series", path("scanner"), "4", "16", "12", "0.8", "1.2"}));
  const std::string broken = path("scanner/DICOMDIR-nooffset");
  ASSERT_TRUE(othertools::copyFile(othertools::pydicomFile("dicomdirtests/DICOMDIR-nooffset"), broken));
  window().show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));

  QString text;
  QWidget* parent = nullptr;
  QPointer<QTimer> answer = guitest::answerNextModal([&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal))
      text = box->text();
    parent = modal->parentWidget();
    QTest::keyClick(modal, Qt::Key_Return);
  });
  window().openImages({QString::fromStdString(broken)});
  delete answer;
  EXPECT_EQ(parent, &window());
  EXPECT_TRUE(text.contains(QString::fromStdString(
      broken + ": '" + broken + "' is not a DICOM image that can be read: its DICOM structure is broken")))
      << text.toStdString();
  EXPECT_TRUE(window().m_slicerManagers.empty());

  window().openImages({QString::fromStdString(path("scanner/IM0001"))});
  ASSERT_EQ(window().m_slicerManagers.size(), 1u);
  EXPECT_EQ(window().m_slicerManagers[0]->GetITKImage()->GetLargestPossibleRegion().GetSize(),
            (itk::Size<3>{{12, 16, 4}}));
}
