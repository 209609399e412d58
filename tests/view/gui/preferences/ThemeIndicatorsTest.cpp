// Check boxes and radio buttons of the main window and its dialogs can be seen in both themes: on screen
// (by pixels), every indicator stands out from what lies behind it, ticked or not, enabled or not, and a
// ticked one looks different from an unticked one.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "ImageWriting.h"
#include "InstallationLookups.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "fMainWindow.h"

namespace fs = std::filesystem;

namespace {

// Two colours are told apart when a channel differs by this much (of 255).
constexpr int kContrast = 48;

bool distinct(QRgb a, QRgb b) {
  return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))}) >=
         kContrast;
}

QRect indicatorRect(QAbstractButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.state |= button->isChecked() ? QStyle::State_On : QStyle::State_Off;
  const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
  return button->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                         &option, button);
}

// The button's indicator as drawn over its parent's background, and that background's colour (taken in
// the gap between the indicator and the text).
struct Indicator {
  QImage pixels;
  QRgb background = 0;
};

Indicator capture(QAbstractButton* button) {
  button->repaint();
  QApplication::processEvents();
  QWidget* parent = button->parentWidget();
  const QRect indicator = indicatorRect(button);
  const QImage image = parent->grab(button->geometry()).toImage();
  const qreal scale = image.devicePixelRatio();
  Indicator result;
  result.pixels = image.copy(QRect(indicator.topLeft() * scale, indicator.size() * scale));
  result.background = image.pixel(QPoint(indicator.right() + 2, indicator.top()) * scale);
  return result;
}

int countDistinct(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += distinct(image.pixel(x, y), colour) ? 1 : 0;
  return count;
}

int countDifferent(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y)
    for (int x = 0; x < std::min(a.width(), b.width()); ++x)
      count += distinct(a.pixel(x, y), b.pixel(x, y)) ? 1 : 0;
  return count;
}

// Sets the state without running the button's slots or its group's exclusivity.
void setTicked(QAbstractButton* button, bool ticked) {
  const bool exclusive = button->autoExclusive();
  button->blockSignals(true);
  button->setAutoExclusive(false);
  button->setChecked(ticked);
  button->setAutoExclusive(exclusive);
  button->blockSignals(false);
}

void expectVisibleIndicators(QWidget* window, const std::string& where, int& checked) {
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    if (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button))
      continue;
    if (!button->isVisible())
      continue;
    const bool wasTicked = button->isChecked();
    const bool wasEnabled = button->isEnabled();
    const std::string name = where + " '" + button->text().toStdString() + "' " + button->objectName().toStdString();
    for (bool enabled : {true, false}) {
      button->setEnabled(enabled);
      setTicked(button, false);
      const Indicator unticked = capture(button);
      setTicked(button, true);
      const Indicator ticked = capture(button);
      const int area = unticked.pixels.width() * unticked.pixels.height();
      ASSERT_GT(area, 0) << name;
      // An outline at least: more than a third of the indicator's perimeter (a round one's anti-aliased
      // edge included) stands out from the background.
      const int outline = (unticked.pixels.width() + unticked.pixels.height()) * 3 / 4;
      EXPECT_GE(countDistinct(unticked.pixels, unticked.background), outline)
          << name << (enabled ? "" : " (disabled)") << ": unticked indicator hidden in the background";
      EXPECT_GE(countDistinct(ticked.pixels, ticked.background), outline)
          << name << (enabled ? "" : " (disabled)") << ": ticked indicator hidden in the background";
      EXPECT_GE(countDifferent(ticked.pixels, unticked.pixels), area / 10)
          << name << (enabled ? "" : " (disabled)") << ": ticked and unticked look the same";
    }
    button->setEnabled(wasEnabled);
    setTicked(button, wasTicked);
    ++checked;
  }
}

QString darkStyleSheet() {
  QFile file(QString::fromStdString(norvid::getDataDirectory() + "../etc/quillon.qss"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  return QString::fromUtf8(file.readAll());
}

class ThemeIndicatorsTest : public ::testing::TestWithParam<bool> {};

TEST_P(ThemeIndicatorsTest, EveryCheckBoxAndRadioButtonIsVisible) {
  fs::create_directories(norvid::userVersionFolder);
  testsupport::TempDir dir;
  auto window = std::make_unique<fMainWindow>();
  qApp->setStyleSheet(GetParam() ? darkStyleSheet() : QString());
  window->resize(1200, 800);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // One image, so that the image table shows its overlay button.
  auto image = ImageTypeFloat3D::New();
  ImageTypeFloat3D::SizeType size = {{6, 6, 3}};
  image->SetRegions(ImageTypeFloat3D::RegionType(size));
  image->Allocate();
  image->FillBuffer(1.0f);
  const std::string file = dir / "t1.nii.gz";
  ASSERT_TRUE(WriteImage<ImageTypeFloat3D>(image, file));
  window->openImages({QString::fromStdString(file)});
  ASSERT_EQ(window->m_slicerManagers.size(), 1u);

  int checked = 0;
  for (int tab = 0; tab < window->toolTabs()->count(); ++tab) {
    window->toolTabs()->setCurrentIndex(tab);
    QApplication::processEvents();
    expectVisibleIndicators(window.get(), "main window, tab " + std::to_string(tab), checked);
  }
  for (QDialog* dialog : std::initializer_list<QDialog*>{&window->registrationDialog(), &window->deepMedicDialog()}) {
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    expectVisibleIndicators(dialog, dialog->windowTitle().toStdString(), checked);
    dialog->hide();
  }
  // The overlay button, Change Opacity, the registration modes, the model types at the least.
  EXPECT_GE(checked, 8);
  qApp->setStyleSheet(QString());
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeIndicatorsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Dark" : "Light");
                         });

}  // namespace
