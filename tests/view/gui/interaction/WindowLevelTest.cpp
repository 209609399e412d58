// Right-button drags on the shown view change window and level of the shown image's grey presets; a file's
// own name picks its colour preset at load.
#include "ViewWidget.h"
#include <cmath>

#include <vtkImageData.h>
#include <vtkRenderWindow.h>

#include "InteractionFixture.h"
#include "Slicer.h"
#include "SlicerManager.h"

using interaction::WindowTest;

TEST_F(WindowTest, RightDragScalesTheWindowAlongXAndShiftsTheLevelAlongY) {
  load({"a.nii.gz"});
  SlicerManager* m = image(0);
  double range[2];
  m->GetImage()->GetScalarRange(range);
  const double span = range[1] - range[0];
  const int* size = m->GetSlicer(0)->GetRenderWindow()->GetSize();
  const int w = size[0], h = size[1];
  ASSERT_EQ(w, widget(0)->width());

  // Widget-pixel moves (Qt's y grows downwards); dx and dy are the moves over the window size, dy > 0 down.
  struct Case {
    int moveX, moveY;
    Qt::KeyboardModifiers modifiers;
    int preset;  // preset shown when the drag starts
    bool changes;
  } cases[] = {
      {w, 0, Qt::NoModifier, 0, true},   // full width right: window times e^2
      {-w, 0, Qt::NoModifier, 0, true},  // full width left: window times e^-2
      {0, h, Qt::NoModifier, 0, true},   // full height down: level lowered by 0.3 of the range
      {0, -h, Qt::NoModifier, 1, true},  // full height up: level raised by 0.3 of the range
      {w / 10, -h / 5, Qt::NoModifier, 1, true},
      {w, h, Qt::ShiftModifier, 0, false},  // Shift: no window-level drag starts
      {w, h, Qt::ControlModifier, 0, false},
      {w, h, Qt::NoModifier, 2, false},  // label-map colours are not dragged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("move " + std::to_string(c.moveX) + "," + std::to_string(c.moveY) + " preset " +
                 std::to_string(c.preset));
    m->SetPreset(0);
    if (c.preset != 0)
      m->SetPreset(c.preset);
    const double window0 = m->GetColorWindow();
    const double level0 = m->GetColorLevel();
    // Never (0, 0): QTest reads a null position as the widget's centre.
    const QPoint start(c.moveX < 0 ? w : 1, c.moveY < 0 ? h : 1);
    const QPoint end = start + QPoint(c.moveX, c.moveY);
    press(0, Qt::RightButton, start, c.modifiers);
    move(0, start + QPoint(c.moveX / 2, c.moveY / 2), Qt::RightButton, c.modifiers);
    move(0, end, Qt::RightButton, c.modifiers);
    release(0, Qt::RightButton, end, c.modifiers);
    if (!c.changes) {
      EXPECT_DOUBLE_EQ(m->GetColorWindow(), window0);
      EXPECT_DOUBLE_EQ(m->GetColorLevel(), level0);
      EXPECT_EQ(m->GetPreset(), c.preset);
      continue;
    }
    const double dx = static_cast<double>(c.moveX) / w;
    const double dy = static_cast<double>(c.moveY) / h;
    EXPECT_NEAR(m->GetColorWindow(), window0 * std::exp(std::fabs(dx) * dx + dx), 1e-9 * window0);
    EXPECT_NEAR(m->GetColorLevel(), level0 - span * 0.15 * (std::fabs(dy) * dy + dy), 1e-9 * span);
    EXPECT_EQ(m->GetPreset(), 1);  // a dragged image shows "User Scale"
    for (int view = 1; view < 3; ++view)
      EXPECT_DOUBLE_EQ(m->GetSlicer(view)->GetColorWindow(), m->GetColorWindow());
  }
}

TEST_F(WindowTest, WindowLevelDragEndsWithTheButtonAndLaterMovesChangeNothing) {
  load({"a.nii.gz"});
  SlicerManager* m = image(0);
  const int w = widget(0)->width();
  press(0, Qt::RightButton, QPoint(1, 10));
  move(0, QPoint(w / 2, 10), Qt::RightButton);
  release(0, Qt::RightButton, QPoint(w / 2, 10));
  const double window = m->GetColorWindow();
  move(0, QPoint(w, 10), Qt::NoButton);
  EXPECT_DOUBLE_EQ(m->GetColorWindow(), window);
}

// The colour preset a file's name asks for comes from the file's own name; the folders it lies in say
// nothing about it, so a folder called "gt_review" does not turn its scans into label maps.
TEST_F(WindowTest, PresetsByNameLookAtTheFileNameOnly) {
  const struct {
    const char* name;
    int preset;
  } cases[] = {
      {"gt_review/t1.nii.gz", 0},      {"scan_label_map_cases/roiDE_study/t2.nii.gz", 0},
      {"gt_review/case_gt.nii.gz", 3}, {"gt_review/scan_label_map.nii.gz", 2},
      {"gt_review/roiDE_1.nii.gz", 5},
  };
  std::vector<std::string> names;
  for (const auto& c : cases)
    names.push_back(c.name);
  load(names);
  double range[2];
  image(0)->GetImage()->GetScalarRange(range);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(image(static_cast<int>(i))->GetPreset(), cases[i].preset);
    if (cases[i].preset == 0) {
      EXPECT_DOUBLE_EQ(image(static_cast<int>(i))->GetColorWindow(), range[1] - range[0]);
      EXPECT_DOUBLE_EQ(image(static_cast<int>(i))->GetColorLevel(), (range[0] + range[1]) / 2);
    }
  }
}
