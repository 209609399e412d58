// The main window's navigation, linking, window-level and closing slots on loaded images.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <string>
#include <vector>

#include "LoadingFixtures.h"
#include "SlicerManager.h"
#include "fBottomImageInfoTip.h"
#include "fImagesPanel.h"

using loading::form;
using loading::Geometry;

namespace {

// Each test drives a real main window: it writes small NIfTI files into the fixture's directory,
// opens them through openImages, then calls slots or sets widgets as a user would. Results are
// read back from the slicer managers, the images table, the form's controls and the information
// bar. Tests that index m_slicerManagers must call load first, because the managers come from
// opening files. GoogleTest builds a new fixture object for each test, so a test makes its own
// images.
class NavigationTest : public ::testing::Test {
 protected:
  fMainWindow& window() { return fixture.window(); }
  void load(const std::vector<std::string>& names, const Geometry& geometry = Geometry()) {
    QStringList files;
    // All files of one call share one geometry, so none is refused for a grid that differs from
    // the first image's.
    for (const auto& name : names)
      files << QString::fromStdString(loading::writeNifti(fixture.dir() / name, geometry));
    window().openImages(files);
    // This assertion leaves only the helper: after a wrong count the failure is recorded, but the
    // calling test runs on.
    ASSERT_EQ(window().m_slicerManagers.size(), names.size());
  }
  loading::WindowFixture fixture;
};

}  // namespace

TEST_F(NavigationTest, SliceRangeSetsTheMiddleBeforeTheRange) {
  QSlider* axial = form(window()).m_axialSlider;
  axial->setRange(0, 99);
  axial->setValue(50);
  // The middle of 0 to 9 is 4.5, and the half is dropped to give 4. The old value 50 lies outside
  // the new range, so a slider left to Qt's clamping would end at 9 instead.
  window().UpdateSliceRange(0, 0, 9);
  EXPECT_EQ(axial->value(), 4);
  EXPECT_EQ(axial->maximum(), 9);
  window().UpdateSliceRange(3, 0, 1);  // no such view
  EXPECT_EQ(axial->value(), 4);
}

TEST_F(NavigationTest, CursorMovesToVoxelIndicesAndFollowsAcrossLinkedImages) {
  Geometry g;
  // The three sizes differ, and voxel index 20 used below fits only the second axis, so a mix-up
  // of axes would show.
  g.size = {16, 24, 8};
  g.spacing = {2, 2, 3};
  load({"a.nii.gz", "b.nii.gz"}, g);
  // No view is clicked here, so the picked image is set by hand. The move starts from image a, and
  // the loop then expects image b at the same place.
  window().m_currentPickedImageIndex = 0;
  window().MoveSlicerCursor(10, 20, 5, 1);
  for (auto* manager : window().m_slicerManagers) {
    const double* p = manager->GetSlicer(0)->GetCurrentPosition();
    // Positions are voxel index times spacing: 10 * 2 = 20, 20 * 2 = 40 and 5 * 3 = 15.
    EXPECT_DOUBLE_EQ(p[0], 20);
    EXPECT_DOUBLE_EQ(p[1], 40);
    EXPECT_DOUBLE_EQ(p[2], 15);
  }
  // The information bar's "Update" sends its voxel to the same slot.
  fBottomImageInfoTip* bar = window().m_infoTip;
  bar->m_xField->setText("3");
  bar->m_yField->setText("4");
  bar->m_zField->setText("2");
  bar->m_updateButton->click();
  // Voxel 3, 4, 2 becomes x = 3 * 2 = 6 and z = 2 * 3 = 6. Reading view 2 of the second image
  // shows that the move reached another image as well.
  EXPECT_DOUBLE_EQ(window().m_slicerManagers[1]->GetSlicer(2)->GetCurrentPosition()[0], 6);
  EXPECT_DOUBLE_EQ(window().m_slicerManagers[1]->GetSlicer(2)->GetCurrentPosition()[2], 6);

  // A cursor move inside image a is sent to image b through their link, until the link is removed.
  SlicerManager* a = window().m_slicerManagers[0];
  SlicerManager* b = window().m_slicerManagers[1];
  std::vector<std::string> sentTo;
  QObject::connect(a, &SlicerManager::UpdateLinkManager,
                   [&sentTo](std::string id, int, double, double, double) { sentTo.push_back(id); });
  a->GetSlicer(1)->SetCurrentPosition(8, 10, 12);
  a->UpdateLinked(1);
  // Exactly one entry is expected from the two calls above: one link gives one signal, which
  // carries the identifier of the image to move.
  EXPECT_EQ(sentTo, std::vector<std::string>({b->GetId()}));
  // A link is stored in both managers, so removing it has to clear both lists, whichever
  // identifier comes first.
  window().RemoveLink(a->GetId(), b->GetId());
  EXPECT_TRUE(a->GetLinks().empty());
  EXPECT_TRUE(b->GetLinks().empty());
  a->UpdateLinked(1);
  EXPECT_EQ(sentTo.size(), 1u);
  // Taken after the link is gone, so that only the two calls below could change it.
  const double bx = b->GetSlicer(1)->GetCurrentPosition()[0];

  // Views outside 0 to 2 are ignored, negative ones too.
  window().propogateSlicerPosition(-1, 0);
  window().propogateSlicerPosition(3, 0);
  EXPECT_DOUBLE_EQ(b->GetSlicer(1)->GetCurrentPosition()[0], bx);
}

TEST_F(NavigationTest, PresetBoxEnablesTheThresholdControlsForThresholdAndGeodesic) {
  load({"t1.nii.gz"});
  QComboBox* presets = form(window()).m_presetComboBox;
  QDoubleSpinBox* threshold = form(window()).m_thresholdSpinBox;
  struct Case {
    int index;
    bool enabled;
  };
  // Indices 4 and 6 enable the controls while 5, between them, does not, so a test for a range of
  // indices would fail here. The order switches the controls on and off more than once, so a state
  // left over from the previous preset is noticed.
  for (const Case& c : {Case{4, true}, Case{2, false}, Case{6, true}, Case{0, false}, Case{5, false}}) {
    presets->setCurrentIndex(c.index);
    EXPECT_EQ(threshold->isEnabled(), c.enabled) << c.index;
    EXPECT_EQ(form(window()).m_thresholdLabel->isEnabled(), c.enabled) << c.index;
  }
  // With "Threshold" shown a new value recolours at once and the typed value stays.
  presets->setCurrentIndex(4);
  threshold->setValue(40);
  EXPECT_DOUBLE_EQ(window().m_slicerManagers[0]->m_ZThresholdCount, 40);
  EXPECT_DOUBLE_EQ(threshold->value(), 40);
  EXPECT_EQ(window().m_slicerManagers[0]->GetPreset(), 4);
  // Editing the window makes the preset "User Scale".
  form(window()).m_windowSpinBox->setValue(123);
  // The value was set by the program, so the slot is called directly to act as the end of a user's
  // edit.
  window().WindowLevelEdited();
  EXPECT_EQ(presets->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(window().m_slicerManagers[0]->GetColorWindow(), 123);
}

TEST_F(NavigationTest, ClosingTheSecondOfThreeKeepsTheOthersAndBreaksItsLinks) {
  load({"a.nii.gz", "b.nii.gz", "c.nii.gz"});
  const std::string first = window().m_slicerManagers[0]->GetId();
  const std::string closed = window().m_slicerManagers[1]->GetId();
  const std::string third = window().m_slicerManagers[2]->GetId();
  // The image to close is named by the table item in column 2, which holds the manager's
  // identifier as its user data.
  window().CloseImage(window().m_imagesTable->item(1, 2));

  ASSERT_EQ(window().m_slicerManagers.size(), 2u);
  EXPECT_EQ(window().m_slicerManagers[0]->GetId(), first);
  EXPECT_EQ(window().m_slicerManagers[1]->GetId(), third);
  EXPECT_EQ(window().m_imagesTable->rowCount(), 2);
  // Table rows and managers must stay in the same order, so the third image moves up to row 1 in
  // both.
  EXPECT_EQ(window().m_imagesTable->item(1, 2)->data(Qt::UserRole).toString().toStdString(), third);
  // The row that takes the closed one's place becomes the selected and displayed image.
  EXPECT_TRUE(window().m_imagesTable->item(1, 2)->isSelected());
  EXPECT_TRUE(window().m_slicerManagers[1]->GetSlicer(0)->GetDisplayMode());
  for (auto* manager : window().m_slicerManagers) {
    const auto& links = manager->GetLinks();
    EXPECT_EQ(std::count(links.begin(), links.end(), closed), 0);
    // Each of the two images left is linked to the other and to nothing else.
    EXPECT_EQ(links.size(), 1u);
  }
  // The remaining images still take events: a render and a cursor move reach them.
  window().m_currentPickedImageIndex = 1;
  // Index 1 is the last valid one after closing. The cursor moves in that image, and the first
  // image is read to show that the surviving link still works.
  window().MoveSlicerCursor(1, 1, 1, 1);
  EXPECT_DOUBLE_EQ(window().m_slicerManagers[0]->GetSlicer(0)->GetCurrentPosition()[0], 1);
}

TEST_F(NavigationTest, CloseAllEmptiesTheTableResetsTheBarAndHidesTheViews) {
  load({"a.nii.gz", "b.nii.gz", "c.nii.gz"});
  window().m_imagesPanel->m_closeAllButton->click();
  EXPECT_TRUE(window().m_slicerManagers.empty());
  EXPECT_EQ(window().m_imagesTable->rowCount(), 0);
  // isVisibleTo tells whether the view would show if the window did, so the result does not depend
  // on the window being on screen.
  EXPECT_FALSE(window().m_axialView->isVisibleTo(&window()));
  EXPECT_FALSE(form(window()).m_presetComboBox->isEnabled());
  fBottomImageInfoTip* bar = window().m_infoTip;
  // The reset uses the same formats as a loaded image: whole numbers for the size, three decimals
  // for origin and spacing.
  EXPECT_EQ(bar->m_sizeLabel->text(), "0  0  0    ");
  EXPECT_EQ(bar->m_originLabel->text(), "0.000  0.000  0.000    ");
  EXPECT_EQ(bar->m_spacingLabel->text(), "0.000  0.000  0.000    ");
  EXPECT_EQ(bar->m_xField->text(), "0");
  EXPECT_EQ(bar->m_valueLabel->text(), "0");

  // Loaded again, the first row is added again; one click still closes everything once.
  load({"a.nii.gz"});
  window().m_imagesPanel->m_closeAllButton->click();
  EXPECT_TRUE(window().m_slicerManagers.empty());
}

TEST_F(NavigationTest, ImageInformationShowsTheSelectedImage) {
  Geometry g;
  g.size = {12, 10, 6};
  g.spacing = {1.5, 2, 2.5};
  g.origin = {0, -239, 0};
  load({"t2.nii.gz"}, g);
  fBottomImageInfoTip* bar = window().m_infoTip;
  // Nothing is clicked after loading: opening the image is enough to select it and fill the bar.
  EXPECT_EQ(bar->m_sizeLabel->text(), "12  10  6    ");
  EXPECT_EQ(bar->m_originLabel->text(), "0.000  -239.000  0.000    ");
  EXPECT_EQ(bar->m_spacingLabel->text(), "1.500  2.000  2.500    ");
  EXPECT_EQ(bar->m_typeLabel->text(), "float");
}

TEST_F(NavigationTest, ModalityComboSetsTheManagersModality) {
  load({"t1.nii.gz", "t2.nii.gz"});
  auto* box = qobject_cast<QComboBox*>(window().m_imagesTable->cellWidget(1, 3));
  ASSERT_NE(box, nullptr);
  // The new index must differ from the one already shown, because QComboBox sends no change signal
  // for an equal index.
  box->setCurrentIndex(4);
  EXPECT_EQ(window().m_slicerManagers[1]->GetImageModality(), 4);
  EXPECT_EQ(window().m_slicerManagers[0]->GetImageModality(), 1);
}
