// The check box and radio button that report their state through their own signals.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include "QCustomCheckBox.h"
#include "QCustomRadioButton.h"

namespace {

// Two spies listen to one check box, one for each new state. They count from their creation on and
// are never reset, so every later expectation includes the earlier clicks: after the second click
// "on" is still 1 and "off" has become 1.
TEST(QCustomCheckBox, EachClickEmitsOneSignalByTheNewState) {
  QWidget window;
  auto* box = new QCustomCheckBox("Use GPU", &window);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy on(box, &QCustomCheckBox::clickedOnActive);
  QSignalSpy off(box, &QCustomCheckBox::clickedOnInActive);

  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(on.count(), 1);
  EXPECT_EQ(off.count(), 0);

  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(on.count(), 1);
  EXPECT_EQ(off.count(), 1);

  box->setChecked(true);  // from code: no click, no signal
  box->setChecked(false);
  EXPECT_EQ(on.count(), 1);
  EXPECT_EQ(off.count(), 1);
}

// Qt makes radio buttons with the same parent exclusive by default, so these three form a group
// without a QButtonGroup.
TEST(QCustomRadioButton, GroupReportsOnlyTheNewlySelectedButton) {
  QWidget window;
  auto* first = new QCustomRadioButton("3dresunet", &window);
  auto* second = new QCustomRadioButton("deepmedic", &window);
  auto* third = new QCustomRadioButton("deepscan", &window);
  // Without a layout, child widgets all start at the window's top left corner; the moves give each
  // button a row of its own.
  second->move(0, 30);
  third->move(0, 60);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QSignalSpy firstOn(first, &QCustomRadioButton::toggledOnActive);
  QSignalSpy secondOn(second, &QCustomRadioButton::toggledOnActive);
  QSignalSpy thirdOn(third, &QCustomRadioButton::toggledOnActive);

  QTest::mouseClick(second, Qt::LeftButton);
  EXPECT_EQ(secondOn.count(), 1);
  // This one click toggles two buttons, the third on and the second off, but only the one switched
  // on emits toggledOnActive.
  QTest::mouseClick(third, Qt::LeftButton);
  EXPECT_TRUE(third->isChecked());
  EXPECT_FALSE(second->isChecked());
  EXPECT_EQ(thirdOn.count(), 1);
  EXPECT_EQ(secondOn.count(), 1);  // being switched off says nothing
  EXPECT_EQ(firstOn.count(), 0);

  // Unlike the check box, which stays silent when set from code. The third button is switched off
  // by this, and its count stays at 1.
  first->setChecked(true);  // follows the toggling, so code counts too
  EXPECT_EQ(firstOn.count(), 1);
  EXPECT_EQ(thirdOn.count(), 1);
}

}  // namespace
