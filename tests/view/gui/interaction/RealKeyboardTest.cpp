// The label keys typed on a real keyboard: xdotool sends key symbols through the X server of the test's own
// display, so the view widget gets what a user's keyboard gives (Shift+3 arrives as "numbersign", Control+8
// as Delete), not the tidy events QTest makes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include "ViewWidget.h"
#include <set>
#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "MaskLabelVisibility.h"
#include "SlicerManager.h"
#include "ViewDigitKeys.h"

namespace interaction {
namespace {

class RealKeyboardTest : public WindowTest {
 protected:
  // Types `keys` (xdotool's names, such as "shift+3") into the axial view, which has the keyboard focus.
  void type(const std::string& keys) {
    keepActive();
    QWidget* view = widget(0);
    view->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([view]() { return QApplication::focusWidget() == view; }, 5000));
    QProcess xdotool;
    xdotool.start("xdotool", {"key", "--clearmodifiers", QString::fromStdString(keys)});
    ASSERT_TRUE(xdotool.waitForFinished(10000)) << "xdotool did not run: " << xdotool.errorString().toStdString();
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
  }
};

std::set<int> shownOf(MaskLabelVisibility* visibility, const std::vector<int>& labels) {
  std::set<int> shown;
  for (int label : labels)
    if (visibility->IsShown(label))
      shown.insert(label);
  return shown;
}

}  // namespace

TEST_F(RealKeyboardTest, ModifierDigitsIsolateAndRestoreLabelsAsDocumented) {
  load({"t1.nii.gz"});
  window().activateWindow();
  MaskLabelVisibility* visibility = window().GetMaskLabelVisibility();
  const std::vector<int> labels = {2, 3, 8};
  struct Step {
    const char* keys;
    std::set<int> shown;
  };
  // Control keeps only the label, Shift and Alt show it again, the 0 key shows them all. Control+8 makes
  // the control character Delete; Shift+digit makes "#", ")" and the like.
  const std::vector<Step> steps = {
      {"ctrl+2", {2}}, {"shift+3", {2, 3}}, {"ctrl+8", {8}},        {"shift+0", {2, 3, 8}},
      {"ctrl+3", {3}}, {"alt+2", {2, 3}},   {"shift+8", {2, 3, 8}},
  };
  for (const Step& step : steps) {
    const unsigned long version = visibility->GetVersion();
    type(step.keys);
    // The key has been handled once the shown set changed.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return visibility->GetVersion() != version; }, 5000)) << step.keys;
    EXPECT_EQ(shownOf(visibility, labels), step.shown) << step.keys;
  }
}

TEST(ViewDigitKeys, TheDigitComesFromTheKeyCodeOrTheDigitRowPlace) {
  struct Case {
    int key;
    quint32 scanCode;
    int digit;
  };
  // X11 key codes 10 to 19 are the digit row "1" ... "9", "0" whatever character a modifier makes of them.
  const std::vector<Case> cases = {
      {Qt::Key_5, 0, 5},           {Qt::Key_Exclam, 10, 1}, {Qt::Key_At, 11, 2},
      {Qt::Key_ParenRight, 19, 0}, {Qt::Key_Delete, 17, 8}, {Qt::Key_Escape, 12, 3},
      {Qt::Key_Escape, 9, -1},     {Qt::Key_A, 38, -1},     {Qt::Key_Exclam, 0, -1},
  };
  for (const Case& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, Qt::ShiftModifier, c.scanCode, 0, 0);
    EXPECT_EQ(ViewDigitKeys::digitOf(event), c.digit) << "key " << c.key << ", code " << c.scanCode;
  }
}

}  // namespace interaction
