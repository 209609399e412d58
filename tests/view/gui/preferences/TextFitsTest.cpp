// No text is cut off at the fonts Preferences offers, in either theme: every shown button, label, check
// box and box of the main window, the Preferences dialog and the histogram-matching dialog is at least as
// wide as its text needs; the image table keeps its columns (the names readable, the type whole) when
// Preferences opens; the histogram-matching dialog's path fields show a whole path.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "AppearancePage.h"
#include "GuiTestHelpers.h"
#include "OtherToolFiles.h"
#include "RealInput.h"
#include "PreferencesDialog.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "fImagesPanel.h"
#include "fMainWindow.h"

namespace fs = std::filesystem;

namespace {

// What a widget's text needs: a label's or box's own size hint; a button's text and icon with the style's
// margins, or its size hint when that is less (the hint may hold a minimum width of the style besides).
int neededWidth(QWidget* widget, const QString& text) {
  auto* button = qobject_cast<QPushButton*>(widget);
  if (!button)
    return widget->sizeHint().width();
  QString shown = text;
  shown.remove('&');
  const QStyle* style = button->style();
  int width = button->fontMetrics().horizontalAdvance(shown) +
              2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
              2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
  if (!button->icon().isNull())
    width += button->iconSize().width() + 4;
  return std::min(width, button->sizeHint().width());
}

// Shown widgets of `top` narrower than their text needs, with what they show. A widget zero wide is hidden
// on purpose.
std::vector<std::string> cutOff(QWidget* top) {
  std::vector<std::string> cut;
  for (QWidget* widget : top->findChildren<QWidget*>()) {
    if (!widget->isVisible() || widget->window() != top || widget->width() == 0)
      continue;
    QString text;
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
      text = button->text();
    else if (auto* label = qobject_cast<QLabel*>(widget))
      text = label->wordWrap() ? QString() : label->text();
    else if (auto* box = qobject_cast<QComboBox*>(widget))
      text = box->currentText();
    if (text.isEmpty())
      continue;
    const int needed = neededWidth(widget, text);
    if (widget->width() < needed - 1)
      cut.push_back(std::string(widget->metaObject()->className()) + " \"" + text.toStdString() + "\" " +
                    std::to_string(widget->width()) + " < " + std::to_string(needed));
  }
  return cut;
}

struct Look {
  const char* name;
  int pointSize;
  bool dark;
};

class TextFitsTest : public ::testing::TestWithParam<Look> {
 protected:
  void SetUp() override {
    fs::create_directories(norvid::userVersionFolder);
    m_font = QApplication::font();
    m_styleSheet = qApp->styleSheet();
    // The font and theme chosen in Preferences before, as the window applies them when it is built.
    QFont font = QApplication::font();
    font.setPointSize(GetParam().pointSize);
    QSettings settings(QSettings::IniFormat, QSettings::SystemScope, "Lakeside", "Quillon");
    settings.beginGroup("Appearance");
    settings.setValue("Font", font.toString());
    settings.setValue("Theme", GetParam().dark ? "Dark" : "Light");
    settings.endGroup();
    settings.sync();
    window = std::make_unique<fMainWindow>();
    ASSERT_EQ(QApplication::font().pointSize(), GetParam().pointSize);
    window->LoadFromCommandLine({QString::fromStdString(othertools::nibabelFile("anatomical.nii"))}, false, "", "", "",
                                1.0f, false);
    ASSERT_EQ(window->m_slicerManagers.size(), 1u);
    window->resize(1700, 1000);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::processEvents();
  }
  void TearDown() override {
    window.reset();
    QApplication::setFont(m_font);
    qApp->setStyleSheet(m_styleSheet);
  }

  std::unique_ptr<fMainWindow> window;

 private:
  QFont m_font;
  QString m_styleSheet;
};

}  // namespace

TEST_P(TextFitsTest, NoTextOfTheWindowItsTabsAndDialogsIsCutOff) {
  QTabWidget* tabs = window->toolTabs();
  auto checkTabs = [&](const char* when) {
    for (int tab = 0; tab < tabs->count(); ++tab) {
      tabs->setCurrentIndex(tab);
      QApplication::processEvents();
      for (const std::string& cut : cutOff(window.get()))
        ADD_FAILURE() << when << ", tab " << tabs->tabText(tab).toStdString() << ": " << cut;
    }
    tabs->setCurrentIndex(0);
  };
  checkTabs("as built");
  // A larger font chosen while the window is up, applied as the Preferences page applies it.
  QFont larger = QApplication::font();
  larger.setPointSize(larger.pointSize() + 2);
  QApplication::setFont(larger);
  QApplication::processEvents();
  checkTabs("after a larger font");

  PreferencesDialog* preferences = &window->preferencesDialog();
  guitest::answerNextModal([&](QWidget* modal) {
    EXPECT_EQ(modal, preferences);
    for (const std::string& cut : cutOff(preferences))
      ADD_FAILURE() << "Preferences: " << cut;
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  window->OnPreferencesMenuClicked();

  fHistoMatcher& histogram = window->histoMatcher();
  histogram.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&histogram));
  for (const std::string& cut : cutOff(&histogram))
    ADD_FAILURE() << "Histogram Matching: " << cut;
  const QFontMetrics metrics(histogram.font());
  for (QLineEdit* field : histogram.findChildren<QLineEdit*>())
    EXPECT_GE(field->width(), metrics.horizontalAdvance(QString(40, 'x'))) << "a path field shows little of a path";
  histogram.close();
}

TEST_P(TextFitsTest, TheImageTableKeepsItsColumnsWhenPreferencesOpens) {
  if (!realinput::available())
    GTEST_SKIP() << "xdotool is needed for real input";
  QTableWidget* table = window->m_imagesPanel->m_imagesTable;
  auto check = [&](const char* when) {
    const QFontMetrics metrics(table->font());
    const int name = table->horizontalHeader()->sectionSize(2);
    EXPECT_GE(name, metrics.horizontalAdvance(table->item(0, 2)->text()) + 10) << when << ": Name column";
    EXPECT_GE(name, table->viewport()->width() / 3) << when << ": the Name column no longer takes the free width";
    auto* type = qobject_cast<QLabel*>(table->cellWidget(0, 1));
    ASSERT_NE(type, nullptr);
    EXPECT_GE(table->horizontalHeader()->sectionSize(1), type->sizeHint().width()) << when << ": Type column";
  };
  check("loaded");

  // The pointer rests on the axial view, then File > Preferences with real clicks, and Cancel.
  window->activateWindow();
  PreferencesDialog* preferences = &window->preferencesDialog();
  realinput::Steps steps;
  steps.then(
      "the pointer on the axial view", [this]() { return window->m_axialView->isVisible(); },
      [this]() { realinput::click(window->m_axialView, QPoint(window->m_axialView->width() / 2, 20)); });
  realinput::chooseMenuEntry(steps, window->m_menuBar, window->m_fileMenu, window->m_preferencesAction)
      .then(
          "Preferences", [preferences]() { return preferences->isVisible(); },
          [preferences]() {
            auto* buttons = preferences->findChild<QDialogButtonBox*>();
            realinput::click(buttons->button(QDialogButtonBox::Cancel));
          })
      .then(
          "Preferences closed", [preferences]() { return !preferences->isVisible(); }, nullptr);
  ASSERT_TRUE(steps.run()) << steps.failure();
  QApplication::processEvents();
  check("after Preferences");
}

INSTANTIATE_TEST_SUITE_P(Fonts, TextFitsTest,
                         ::testing::Values(Look{"Light9", 9, false}, Look{"Dark9", 9, true}, Look{"Light11", 11, false},
                                           Look{"Dark11", 11, true}, Look{"Dark14", 14, true}),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });
