// Images and masks saved on files whose headers other tools read differently: a saved file keeps its
// source's sform and qform (codes and matrices), so nibabel places it where it places the source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ImageReading.h"
#include "OtherToolFiles.h"
#include "SavingWindow.h"

namespace {

TEST(OtherToolPlacementTest, SavedImagesAndMasksKeepTheSourcesSformAndQform) {
  saving::SavingWindow w;
  ASSERT_TRUE(othertools::write({"scaled", w.path("base.nii"), "1", "0"}));
  ASSERT_TRUE(othertools::write({"reorient", othertools::nibabelFile("anatomical.nii"), w.path("pir.nii"), "PIR"}));
  struct Case {
    std::string name;
    std::string from;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"disagree.nii.gz", w.path("base.nii"), {"qform_code=1", "qoffset_x=10", "sform_code=1", "srow_x=1.5,0,0,-20"}},
      {"pir-disagree.nii", w.path("pir.nii"), {"qform_code=2", "sform_code=4", "srow_y=0,0,-2.5,31"}},
      {"agree.nii", othertools::nibabelFile("anatomical.nii"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = w.path(c.name);
    std::vector<std::string> patch{"patch", c.from, source};
    patch.insert(patch.end(), c.fields.begin(), c.fields.end());
    ASSERT_TRUE(othertools::write(patch));
    w.window().CloseAllImages();
    w.load({source});
    ASSERT_EQ(w.window().m_slicerManagers.size(), 1u) << w.boxTexts.join("\n").toStdString();
    std::vector<float> mask = w.maskVoxels();
    for (size_t i = 0; i < mask.size(); i += 7)
      mask[i] = 1;
    w.setMaskVoxels(mask);

    const std::string savedMask = w.path("mask-" + c.name);
    w.chooserAnswer = QString::fromStdString(savedMask);
    w.boxTexts.clear();
    w.window().SaveDrawing();
    ASSERT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
    const std::string savedImage = w.path("image-" + c.name);
    w.window().SaveImage_withFile(0, QString::fromStdString(savedImage));
    ASSERT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();

    EXPECT_TRUE(othertools::write({"placement", source, savedMask}));
    EXPECT_TRUE(othertools::write({"placement", source, savedImage}));
  }
}

}  // namespace

// In a folder of two series, a mask drawn on the second one saves on that series' grid, and the series
// loads back as a mask by one of its files.
TEST(OtherToolPlacementTest, AMaskDrawnOnTheSecondSeriesOfAFolderSavesOnItsGrid) {
  saving::SavingWindow w;
  ASSERT_TRUE(othertools::write({"series", w.path("two"), "4", "16", "12", "0.8", "1.2"}));
  ASSERT_TRUE(othertools::write({"series", w.path("two"), "6", "20", "24", "0.7", "2", "prefix=IMB"}));
  w.load({w.path("two/IMB0004")});
  ASSERT_EQ(w.window().m_slicerManagers.size(), 1u) << w.boxTexts.join("\n").toStdString();
  std::vector<float> mask = w.maskVoxels();
  ASSERT_EQ(mask.size(), 24u * 20u * 6u);
  for (size_t i = 0; i < mask.size(); i += 5)
    mask[i] = 2;
  w.setMaskVoxels(mask);
  const std::string saved = w.path("mask.nii.gz");
  w.chooserAnswer = QString::fromStdString(saved);
  w.window().SaveDrawing();
  ASSERT_TRUE(w.boxTexts.isEmpty()) << w.boxTexts.join("\n").toStdString();
  ImageTypeFloat3D::Pointer file = ReadImage<ImageTypeFloat3D>(saved);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->GetLargestPossibleRegion().GetSize(), (itk::Size<3>{{24, 20, 6}}));

  // A file of the series loads as a mask on it (the folder's first series, of another grid, is refused).
  w.boxTexts.clear();
  w.window().readMaskFile(w.path("two/IMB0002"));
  EXPECT_EQ(w.status(), "Mask loaded") << w.boxTexts.join("\n").toStdString();
}
