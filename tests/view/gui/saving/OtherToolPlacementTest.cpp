// Images and masks saved on files whose headers other tools read differently: a saved file keeps its
// source's sform and qform (codes and matrices), so nibabel places it where it places the source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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
