// The drawing panel on its own: its tool buttons, boxes, buttons and the label-value change checks.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

#include "DialogHelpers.h"
#include "fDrawingPanel.h"

// Each test drives its own freshly built and shown fDrawingPanel through clicks and combo box
// changes, then reads the outcome from signal spies, getters and the widgets. Error messages never
// have to be dismissed by hand: a Boxes object answers them through a responder and keeps their
// texts. Signals with std::string arguments can be unpacked because the type is declared to Qt
// here and registered in SetUp, before the tests create their spies.
Q_DECLARE_METATYPE(std::string)

namespace {

// Records message boxes for as long as it lives. The responder captures this, so the object must
// stay where it was built, and the destructor has to unhook it before the lists go away. It
// installs an empty responder instead of restoring an earlier one, so two of these must not
// overlap.
struct Boxes {
  QStringList texts;
  QStringList titles;
  Boxes() {
    norvid::setMessageBoxResponder([this](QMessageBox& box) {
      texts << box.text();
      titles << box.windowTitle();
    });
  }
  ~Boxes() { norvid::setMessageBoxResponder({}); }
};

class DrawingPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // QSignalSpy can store an argument only if its type is known at run time under the name the
    // signal uses.
    qRegisterMetaType<std::string>("std::string");
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  }
  // Listed in the order of the codes they emit, 0 for view mode up to 7 for the sphere. The checks
  // on checked state loop over this list, so a tool left out here goes untested.
  std::vector<QPushButton*> toolButtons() {
    return {panel.m_viewModeButton,  panel.m_eraserButton, panel.m_freeHandButton, panel.m_lineButton,
            panel.m_rectangleButton, panel.m_circleButton, panel.m_fillButton,     panel.m_sphereButton};
  }
  fDrawingPanel panel;
};

}  // namespace

TEST_F(DrawingPanelTest, BuildsItsFormWithoutEmitting) {
  // The boxes get their current items before they are connected: nothing reached the opacity slot.
  EXPECT_EQ(panel.getLastOpacityValue(), 1);
  EXPECT_EQ(panel.m_opacityComboBox->currentText(), "1.0");
  EXPECT_EQ(panel.m_labelComboBox->currentText(), "1 (Red)");
  EXPECT_EQ(panel.m_brushSizeComboBox->currentText(), "1x1");
  EXPECT_EQ(panel.m_labelComboBox->count(), 9);
  EXPECT_EQ(panel.m_brushSizeComboBox->count(), 5);
  EXPECT_EQ(panel.m_opacityComboBox->count(), 11);
  // Indices start at 0 and labels at 1, so label 9 sits at index 8.
  EXPECT_EQ(panel.m_labelComboBox->itemText(8), "9 (Lt. Blue)");
  EXPECT_EQ(panel.m_opacityComboBox->itemData(4, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
  for (QPushButton* button : toolButtons()) {
    EXPECT_TRUE(button->isCheckable()) << button->text().toStdString();
    EXPECT_FALSE(button->isChecked()) << button->text().toStdString();
    // Its icon comes from the installation's data folder: a missing or misnamed file leaves it blank.
    EXPECT_FALSE(button->icon().pixmap(button->iconSize()).isNull()) << button->text().toStdString();
  }
  EXPECT_EQ(panel.m_fillButton->toolTip(), "Fill Selected Region");
  EXPECT_EQ(panel.m_changeNewValues->placeholderText(), "New Values");
  EXPECT_EQ(panel.getSelectedDrawLabel(), 0);
  EXPECT_EQ(panel.getSelectedDrawSize(), 0);
}

TEST_F(DrawingPanelTest, EachToolButtonChecksOnlyItselfAndEmitsItsCode) {
  QSignalSpy spy(&panel, &fDrawingPanel::shapesButtonClicked);
  // The line button comes twice: a click on the tool already chosen must emit again and leave it
  // checked. View mode comes last, when another tool is checked, so its click has something to
  // change.
  const std::vector<std::pair<QPushButton*, int>> table = {
      {panel.m_lineButton, 3},      {panel.m_lineButton, 3},   {panel.m_fillButton, 6},
      {panel.m_sphereButton, 7},    {panel.m_eraserButton, 1}, {panel.m_freeHandButton, 2},
      {panel.m_rectangleButton, 4}, {panel.m_circleButton, 5}, {panel.m_viewModeButton, 0},
  };
  for (const auto& row : table) {
    QTest::mouseClick(row.first, Qt::LeftButton);
    ASSERT_FALSE(spy.isEmpty());
    // takeLast removes the emission, so the emptiness check after it proves there was exactly one
    // and leaves the spy clear for the next row.
    EXPECT_EQ(spy.takeLast().at(0).toInt(), row.second) << row.first->text().toStdString();
    EXPECT_TRUE(spy.isEmpty());
    for (QPushButton* button : toolButtons())
      EXPECT_EQ(button->isChecked(), button == row.first) << button->text().toStdString();
  }
}

TEST_F(DrawingPanelTest, ViewModeSlotReturnsToViewMode) {
  QTest::mouseClick(panel.m_circleButton, Qt::LeftButton);
  // Created after the click on the circle, so the count covers only what the slot emits.
  QSignalSpy spy(&panel, &fDrawingPanel::shapesButtonClicked);
  panel.shapesNoneButtonFunctionality();
  ASSERT_EQ(spy.count(), 1);
  EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
  EXPECT_TRUE(panel.m_viewModeButton->isChecked());
  EXPECT_FALSE(panel.m_circleButton->isChecked());
}

TEST_F(DrawingPanelTest, BoxesEmitTheirNewIndex) {
  QSignalSpy size(&panel, &fDrawingPanel::CurrentBrushSizeChanged);
  QSignalSpy opacity(&panel, &fDrawingPanel::CurrentMaskOpacityChanged);
  QSignalSpy label(&panel, &fDrawingPanel::CurrentDrawingLabelChanged);
  panel.m_brushSizeComboBox->setCurrentText("5x5");
  panel.m_opacityComboBox->setCurrentText("0.3");
  panel.m_labelComboBox->setCurrentText("9 (Lt. Blue)");
  ASSERT_EQ(size.count(), 1);
  // The signals carry the index in the box, not the text: "5x5" is the third size, hence 2.
  EXPECT_EQ(size.at(0).at(0).toInt(), 2);
  ASSERT_EQ(opacity.count(), 1);
  EXPECT_EQ(opacity.at(0).at(0).toInt(), 3);
  EXPECT_EQ(panel.getLastOpacityValue(), 3);
  ASSERT_EQ(label.count(), 1);
  EXPECT_EQ(label.at(0).at(0).toInt(), 8);
  EXPECT_EQ(panel.getSelectedDrawLabel(), 8);
  EXPECT_EQ(panel.getSelectedDrawSize(), 2);
}

TEST_F(DrawingPanelTest, ClearUndoAndHelpButtons) {
  QSignalSpy clear(&panel, &fDrawingPanel::clearMask);
  QSignalSpy undo(&panel, &fDrawingPanel::UndoButtonClicked);
  QSignalSpy help(&panel, &fDrawingPanel::helpClicked_Interaction);
  panel.m_labelComboBox->setCurrentText("4 (Blue)");
  QTest::mouseClick(panel.m_clearSelectedLabelButton, Qt::LeftButton);
  QTest::mouseClick(panel.m_clearAllLabelButton, Qt::LeftButton);
  QTest::mouseClick(panel.m_undoButton, Qt::LeftButton);
  QTest::mouseClick(panel.m_helpButton, Qt::LeftButton);
  ASSERT_EQ(clear.count(), 2);
  // clearMask carries the label value, 4, whereas CurrentDrawingLabelChanged carries the index,
  // which is one less. Clearing all labels is sent as -1.
  EXPECT_EQ(clear.at(0).at(0).toInt(), 4);
  EXPECT_EQ(clear.at(1).at(0).toInt(), -1);
  EXPECT_EQ(undo.count(), 1);
  ASSERT_EQ(help.count(), 1);
  EXPECT_EQ(help.at(0).at(0).value<std::string>(), "gs_drawing.html");
}

TEST_F(DrawingPanelTest, LabelValueChangeChecksItsFields) {
  struct Case {
    QString oldValues, newValues;
    QString error;  // empty: the texts are emitted unchanged
  };
  const QString oldError = "Old values cannot be empty: use format AxBxC with the same number of inputs as new values";
  const QString newError = "New values cannot be empty: use format AxBxC with the same number of inputs as old values";
  // With both fields empty only the old values are reported, so they are checked first. The last
  // row shows that differing numbers of inputs pass: the panel refuses empty texts only.
  const std::vector<Case> cases = {
      {"", "", oldError}, {"", "3x4", oldError}, {"1x2", "", newError}, {"1x2", "3x4", ""}, {"1x2", "3", ""},
  };
  for (const auto& c : cases) {
    // A new recorder and spy for each case keep the counts from adding up over the loop.
    Boxes boxes;
    QSignalSpy spy(&panel, &fDrawingPanel::sig_ChangeLabelValuesClicked);
    panel.m_changeOldValues->setText(c.oldValues);
    panel.m_changeNewValues->setText(c.newValues);
    QTest::mouseClick(panel.m_proceedButton, Qt::LeftButton);
    const std::string label = (c.oldValues + " / " + c.newValues).toStdString();
    if (c.error.isEmpty()) {
      EXPECT_TRUE(boxes.texts.isEmpty()) << label;
      ASSERT_EQ(spy.count(), 1) << label;
      EXPECT_EQ(spy.at(0).at(0).value<std::string>(), c.oldValues.toStdString());
      EXPECT_EQ(spy.at(0).at(1).value<std::string>(), c.newValues.toStdString());
    } else {
      EXPECT_EQ(spy.count(), 0) << label;
      ASSERT_EQ(boxes.texts.size(), 1) << label;
      EXPECT_EQ(boxes.texts.at(0), c.error);
      EXPECT_EQ(boxes.titles.at(0), "Error");
    }
    // The click leaves the typed text in place, whether it was emitted or refused.
    EXPECT_EQ(panel.m_changeOldValues->text(), c.oldValues) << label;
  }
}
