// Font and theme: what start-up applies for each state of the settings file, OK and Cancel of the
// dialog, the font chooser, a missing style sheet, and the settings written when the window goes.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AppearancePage.h"
#include "ApplicationPreferences.h"
#include "GuiTestHelpers.h"
#include "IPreferencePage.h"
#include "InstallationLookups.h"
#include "PreferencesDialog.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "fMainWindow.h"

namespace fs = std::filesystem;

namespace {

// Checks how a stored font and theme travel from the INI settings file through the
// ApplicationPreferences singleton to the running QApplication, and back to the file. Most tests
// follow one order: write or remove the settings file, call ReadFromSettings, then build a
// PreferencesDialog, whose construction applies what was read. The checks look at process-wide
// state (application font, style sheet, singleton, log file), so the fixture resets the first
// three before each test and log checks count only new lines. The constant is a marker sheet: it
// differs from both the empty Light sheet and the installed Dark one, so a sheet left untouched
// can be recognised.
const QString kStartStyleSheet = "QLabel { color: rgb(1, 2, 3); }";

// Lets QSettings work out the path, which creates no file. The format, scope and two names must
// match those in storeSettings, or the tests would remove and check a different file from the one
// they write.
QString settingsFileName() {
  return QSettings(QSettings::IniFormat, QSettings::SystemScope, "Lakeside", "Quillon").fileName();
}

// Writes the keys Appearance/Font and Appearance/Theme. The sync puts them on disk before the
// function returns, so a following ReadFromSettings finds the file. An empty font is a valid
// argument, used by tests that care only about the theme.
void storeSettings(const QString& font, const QString& theme) {
  QSettings settings(QSettings::IniFormat, QSettings::SystemScope, "Lakeside", "Quillon");
  settings.beginGroup("Appearance");
  settings.setValue("Font", font);
  settings.setValue("Theme", theme);
  settings.endGroup();
  settings.sync();
}

// Text mode turns line endings into plain newlines. The check is an EXPECT because a function that
// returns a value cannot use ASSERT; if opening fails, the test is marked failed and the result is
// empty.
QString installedDarkStyleSheet() {
  QFile file(QString::fromStdString(norvid::getDataDirectory() + "../etc/quillon.qss"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  return QString::fromUtf8(file.readAll());
}

// A log that cannot be opened gives an empty list. Callers take the size before an action and then
// index from that size, which relies on the log only growing meanwhile.
std::vector<std::string> logLines() {
  std::vector<std::string> lines;
  std::ifstream in(norvid::userLogFile);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The search covers nested children and gives null when there is no such page. The page still
// belongs to the dialog, so the pointer must not outlive it.
AppearancePage* pageOf(PreferencesDialog& dialog) {
  return dialog.findChild<AppearancePage*>();
}

QComboBox* themeBox(PreferencesDialog& dialog) {
  return dialog.findChild<QComboBox*>("themeComboBox");
}

// A font unlike the default, so that applying it shows.
QFont distinctFont() {
  // Builds on the font in force at the time of the call: from 10 points it gives 17, and once that
  // is applied a further call gives 24. Keep the result in a variable when the application font
  // may change in between.
  QFont font = QApplication::font();
  font.setPointSize(font.pointSize() + 7);
  font.setItalic(true);
  return font;
}

class PreferencesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(norvid::userVersionFolder);
    // Without a file on disk each test starts from the "no settings" state, whatever the previous
    // test or a destroyed main window wrote.
    QFile::remove(settingsFileName());
    // Initialised only the first time SetUp runs in the process, before a test of this fixture has
    // changed the font. Later runs put that same font back, so sizes do not pile up from test to
    // test.
    static const QFont startFont = QApplication::font();
    QApplication::setFont(startFont);
    qApp->setStyleSheet(QString());
    // The singleton outlives each test, so its font, theme and found flag are cleared by hand. The
    // flag is text, "true" or "false", not a bool.
    ApplicationPreferences* preferences = ApplicationPreferences::Instance();
    preferences->SetFont(QString());
    preferences->SetTheme(QString());
    preferences->SetSettingsFound("false");
  }
  // Only the style sheet is undone here; the font, the singleton and the settings file wait for
  // the next SetUp.
  void TearDown() override { qApp->setStyleSheet(QString()); }
};

}  // namespace

TEST_F(PreferencesTest, OneHolderForTheProcess) {
  EXPECT_EQ(ApplicationPreferences::Instance(), ApplicationPreferences::Instance());
}

TEST_F(PreferencesTest, SettingsFoundFollowsTheFile) {
  ApplicationPreferences* preferences = ApplicationPreferences::Instance();
  preferences->SetFont("kept font");
  preferences->SetTheme("Dark");
  preferences->ReadFromSettings();
  EXPECT_EQ(preferences->GetSettingsFound(), "false");
  EXPECT_EQ(preferences->GetFont(), "kept font");  // no file: the values stay
  EXPECT_EQ(preferences->GetTheme(), "Dark");

  storeSettings("Sans,12,-1,5,50,0,0,0,0,0", "Light");
  preferences->ReadFromSettings();
  EXPECT_EQ(preferences->GetSettingsFound(), "true");
  EXPECT_EQ(preferences->GetFont(), "Sans,12,-1,5,50,0,0,0,0,0");
  EXPECT_EQ(preferences->GetTheme(), "Light");
}

TEST_F(PreferencesTest, WriteThenReadKeepsFontAndTheme) {
  ApplicationPreferences* preferences = ApplicationPreferences::Instance();
  preferences->SetFont(distinctFont().toString());
  preferences->SetTheme("Light");
  preferences->WriteToSettings();
  ASSERT_TRUE(QFileInfo::exists(settingsFileName()));
  // Emptying the singleton first means that the values checked below can only have come from the
  // file.
  preferences->SetFont(QString());
  preferences->SetTheme(QString());
  preferences->ReadFromSettings();
  EXPECT_EQ(preferences->GetFont(), distinctFont().toString());
  EXPECT_EQ(preferences->GetTheme(), "Light");
}

TEST_F(PreferencesTest, DialogFormAndPage) {
  ApplicationPreferences::Instance()->ReadFromSettings();
  PreferencesDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Preferences");
  auto* list = dialog.findChild<QListWidget*>("listWidget");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "Appearance");
  EXPECT_EQ(list->currentRow(), 0);
  AppearancePage* page = pageOf(dialog);
  ASSERT_NE(page, nullptr);
  // The page is cast to the interface before comparing, because currentPage() hands out the
  // interface pointer and the widget and interface parts of one object can have different
  // addresses.
  EXPECT_EQ(dialog.currentPage(), qobject_cast<IPreferencePage*>(page));
  QComboBox* box = themeBox(dialog);
  ASSERT_EQ(box->count(), 2);
  EXPECT_EQ(box->itemText(0), "Light");
  EXPECT_EQ(box->itemText(1), "Dark");
  EXPECT_EQ(AppearancePage::themeName(AppearancePage::Dark), "Dark");
  EXPECT_EQ(AppearancePage::themeFromName("Light"), AppearancePage::Light);
  // Names are matched with case. The -1 for an unknown name is also the combo box's index for
  // "nothing selected".
  EXPECT_EQ(AppearancePage::themeFromName("dark"), -1);
}

// What start-up (settings read, then the dialog built) applies for each stored theme.
TEST_F(PreferencesTest, StartUpAppliesTheStoredTheme) {
  struct Case {
    const char* name;
    bool fileExists;
    QString storedTheme;
    QString styleSheetBefore;
    // A flag instead of the text, so that the installed sheet is read from disk at the time of
    // comparison. When it is true, sheetAfter is ignored.
    bool darkSheetAfter;  // otherwise: the sheet expected below
    QString sheetAfter;
    int boxIndex;
    QString recordedTheme;
  };
  // An unknown theme such as "Purple" is not treated like a missing file: the sheet stays, the box
  // selects nothing (-1) and the recorded theme becomes empty, whereas no file at all leads to
  // Dark.
  const std::vector<Case> cases = {
      {"no settings file: dark default", false, "", "", true, "", 1, "Dark"},
      {"stored Light", true, "Light", "", false, "", 0, "Light"},
      {"stored Dark", true, "Dark", "", true, "", 1, "Dark"},
      {"stored unknown theme keeps the sheet", true, "Purple", kStartStyleSheet, false, kStartStyleSheet, -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called again for each row, since one test body holds all four. Without it the font applied
    // by the "stored Light" row would feed into distinctFont() for the next row, and the old
    // settings would linger.
    SetUp();
    const QFont stored = distinctFont();
    if (c.fileExists)
      storeSettings(stored.toString(), c.storedTheme);
    // Must come after SetUp, which clears the sheet, and before the dialog is built, which may
    // replace it.
    qApp->setStyleSheet(c.styleSheetBefore);
    ApplicationPreferences::Instance()->ReadFromSettings();
    PreferencesDialog dialog;
    EXPECT_EQ(qApp->styleSheet(), c.darkSheetAfter ? installedDarkStyleSheet() : c.sheetAfter);
    EXPECT_EQ(themeBox(dialog)->currentIndex(), c.boxIndex);
    EXPECT_EQ(ApplicationPreferences::Instance()->GetTheme(), c.recordedTheme);
    if (c.fileExists) {
      EXPECT_EQ(QApplication::font(), stored);
    }
    // Holds for the row without a file too: start-up records the font actually in use, not an
    // empty text.
    EXPECT_EQ(ApplicationPreferences::Instance()->GetFont(), QApplication::font().toString());
  }
}

TEST_F(PreferencesTest, OkAppliesAndCancelReturnsToTheAppliedTheme) {
  storeSettings(QString(), "Light");
  ApplicationPreferences::Instance()->ReadFromSettings();
  PreferencesDialog dialog;
  ASSERT_EQ(qApp->styleSheet(), QString());

  themeBox(dialog)->setCurrentIndex(1);
  EXPECT_EQ(qApp->styleSheet(), QString());  // choosing applies nothing yet
  // Cancel goes back to the theme last applied, not to the one stored in the file: here that is
  // Light (0), but after the accept below the same step returns to Dark (1).
  dialog.reject();
  EXPECT_EQ(qApp->styleSheet(), QString());
  EXPECT_EQ(themeBox(dialog)->currentIndex(), 0);
  EXPECT_EQ(ApplicationPreferences::Instance()->GetTheme(), "Light");

  themeBox(dialog)->setCurrentIndex(1);
  dialog.accept();
  EXPECT_EQ(qApp->styleSheet(), installedDarkStyleSheet());
  EXPECT_EQ(ApplicationPreferences::Instance()->GetTheme(), "Dark");

  themeBox(dialog)->setCurrentIndex(0);
  dialog.reject();  // closing the window rejects too
  EXPECT_EQ(qApp->styleSheet(), installedDarkStyleSheet());
  EXPECT_EQ(themeBox(dialog)->currentIndex(), 1);

  themeBox(dialog)->setCurrentIndex(0);
  dialog.accept();
  EXPECT_EQ(qApp->styleSheet(), QString());
  EXPECT_EQ(ApplicationPreferences::Instance()->GetTheme(), "Light");
}

// With an unknown stored theme the box shows nothing; a cancelled "Dark" must not come back with a
// later OK that changes nothing.
TEST_F(PreferencesTest, CancelledThemeDoesNotReturnWithALaterOk) {
  storeSettings(QString(), "Purple");
  // With the marker sheet in place, "nothing applied" differs from "Light applied", which would
  // leave an empty sheet.
  qApp->setStyleSheet(kStartStyleSheet);
  ApplicationPreferences::Instance()->ReadFromSettings();
  PreferencesDialog dialog;
  ASSERT_EQ(themeBox(dialog)->currentIndex(), -1);

  themeBox(dialog)->setCurrentIndex(1);
  dialog.reject();
  EXPECT_EQ(themeBox(dialog)->currentIndex(), -1);
  EXPECT_EQ(qApp->styleSheet(), kStartStyleSheet);
  // The index is -1 here, so OK has no theme to apply. Had the cancelled Dark stayed pending in
  // the page, this call would install the dark sheet.
  dialog.accept();
  EXPECT_EQ(qApp->styleSheet(), kStartStyleSheet);
  EXPECT_EQ(ApplicationPreferences::Instance()->GetTheme(), "");
}

TEST_F(PreferencesTest, FontChooserAcceptedCancelledAndDialogCancel) {
  storeSettings(QString(), "Light");
  ApplicationPreferences::Instance()->ReadFromSettings();
  PreferencesDialog dialog;
  AppearancePage* page = pageOf(dialog);
  auto* fontLabel = dialog.findChild<QLabel*>("currentFontLabel");
  auto* selectFont = dialog.findChild<QPushButton*>("selectFontBtn");
  const QFont applied = QApplication::font();
  const QFont chosen = distinctFont();

  bool seen = false;
  // The answer is armed before the click, because the click runs the chooser modally and returns
  // only once it is closed. The flag proves that the chooser really appeared, so it is reset
  // before each further round.
  guitest::answerNextModal(
      [&chosen](QWidget* modal) {
        auto* chooser = qobject_cast<QFontDialog*>(modal);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->windowTitle(), "Pick a font");
        chooser->setCurrentFont(chosen);
        chooser->accept();
      },
      &seen);
  selectFont->click();
  ASSERT_TRUE(seen);
  // Only the point size is compared, which leaves open what family or style details the chooser
  // settles on.
  EXPECT_EQ(page->currentFont().pointSize(), chosen.pointSize());
  EXPECT_EQ(fontLabel->text(), page->currentFont().family());
  EXPECT_EQ(QApplication::font(), applied);  // not applied before OK

  // Cancelling the chooser also drops the font picked in the round before, as that one was never
  // applied with OK.
  seen = false;
  guitest::answerNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); }, &seen);
  selectFont->click();
  ASSERT_TRUE(seen);
  EXPECT_EQ(page->currentFont(), applied);  // back to the font last applied
  EXPECT_EQ(fontLabel->text(), applied.family());

  seen = false;
  guitest::answerNextModal(
      [&chosen](QWidget* modal) {
        auto* chooser = qobject_cast<QFontDialog*>(modal);
        chooser->setCurrentFont(chosen);
        chooser->accept();
      },
      &seen);
  selectFont->click();
  ASSERT_TRUE(seen);
  // Here the chooser is accepted but the dialog is cancelled, so the picked font must vanish from
  // the page and its label as well.
  dialog.reject();
  EXPECT_EQ(QApplication::font(), applied);
  EXPECT_EQ(page->currentFont(), applied);
  EXPECT_EQ(fontLabel->text(), applied.family());

  seen = false;
  guitest::answerNextModal(
      [&chosen](QWidget* modal) {
        auto* chooser = qobject_cast<QFontDialog*>(modal);
        chooser->setCurrentFont(chosen);
        chooser->accept();
      },
      &seen);
  selectFont->click();
  ASSERT_TRUE(seen);
  dialog.accept();
  EXPECT_EQ(QApplication::font().pointSize(), chosen.pointSize());
  EXPECT_EQ(ApplicationPreferences::Instance()->GetFont(), QApplication::font().toString());
}

TEST_F(PreferencesTest, ThemeChangesAreLogged) {
  storeSettings(QString(), "Light");
  ApplicationPreferences::Instance()->ReadFromSettings();
  PreferencesDialog dialog;
  // Counted after the dialog is built, so that lines logged during construction do not disturb the
  // sum.
  const std::size_t before = logLines().size();
  themeBox(dialog)->setCurrentIndex(1);
  themeBox(dialog)->setCurrentIndex(0);
  const std::vector<std::string> lines = logLines();
  // Choosing in the box already logs, without OK. Dark gives two lines, the theme and the sheet
  // file that was read; Light reads no file and gives one, so 2 + 1 = 3.
  ASSERT_EQ(lines.size(), before + 3);
  EXPECT_NE(lines[before].find("applying DARK theme"), std::string::npos);
  EXPECT_NE(lines[before + 1].find("file reading succeeded, qss file path = " + norvid::getDataDirectory() +
                                   "../etc/quillon.qss"),
            std::string::npos)
      << lines[before + 1];
  EXPECT_NE(lines[before + 2].find("applying LIGHT theme"), std::string::npos);
}

// The main window reads the settings and builds the dialog when it is built, and stores the
// preferences when it is destroyed.
TEST_F(PreferencesTest, MainWindowAppliesDarkDefaultAndWritesItOnExit) {
  fs::remove(norvid::closeFile);
  // Held by pointer so that the test can destroy the window at a chosen moment and look at the
  // file before and after.
  auto window = std::make_unique<fMainWindow>();
  EXPECT_EQ(qApp->styleSheet(), installedDarkStyleSheet());
  const QString font = QApplication::font().toString();
  EXPECT_FALSE(QFileInfo::exists(settingsFileName()));
  window.reset();

  ASSERT_TRUE(QFileInfo::exists(settingsFileName()));
  QSettings settings(settingsFileName(), QSettings::IniFormat);
  EXPECT_EQ(settings.value("Appearance/Theme").toString(), "Dark");
  EXPECT_EQ(settings.value("Appearance/Font").toString(), font);
}

TEST_F(PreferencesTest, PreferencesMenuRunsTheDialogModally) {
  fs::remove(norvid::closeFile);
  fMainWindow window;
  bool seen = false;
  QString title;
  guitest::answerNextModal(
      [&title](QWidget* modal) {
        title = modal->windowTitle();
        qobject_cast<QDialog*>(modal)->reject();
      },
      &seen);
  // Returns only after the dialog has closed, so title and seen are filled in by the next line.
  window.m_preferencesAction->trigger();
  ASSERT_TRUE(seen);
  EXPECT_EQ(title, "Preferences");
  EXPECT_EQ(qApp->styleSheet(), installedDarkStyleSheet());
}

// The window applies the stored preferences when it is built and builds the dialog when it is first opened:
// the dialog then shows what was applied, and its OK and Cancel act on it, with clicks and keys.
TEST_F(PreferencesTest, DialogOpenedLaterShowsWhatStartUpAppliedAndActs) {
  fs::remove(norvid::closeFile);
  const QFont stored = distinctFont();
  storeSettings(stored.toString(), "Light");
  fMainWindow window;
  ASSERT_EQ(qApp->styleSheet(), QString());
  ASSERT_EQ(QApplication::font(), stored);

  struct Seen {
    // Starts at -2, which is neither a row nor the -1 of an empty selection, so a record that was
    // never filled in cannot pass the checks.
    int boxIndex = -2;
    QString fontLabel;
  } first, second;
  auto look = [](QWidget* modal, Seen& seen) {
    auto* dialog = qobject_cast<PreferencesDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    seen.boxIndex = themeBox(*dialog)->currentIndex();
    seen.fontLabel = pageOf(*dialog)->form()->currentFontLabel->text();
  };
  bool shown = false;
  guitest::answerNextModal(
      [&](QWidget* modal) {
        look(modal, first);
        // Key Down moves the box from Light (0) to Dark (1), and the click on OK then applies it.
        // The enum values equal the row numbers, which the comparisons below rely on.
        QTest::keyClick(themeBox(*qobject_cast<PreferencesDialog*>(modal)), Qt::Key_Down);
        QTest::mouseClick(modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
      },
      &shown);
  window.m_preferencesAction->trigger();
  ASSERT_TRUE(shown);
  EXPECT_EQ(first.boxIndex, AppearancePage::Light);
  EXPECT_EQ(first.fontLabel, stored.family());
  EXPECT_EQ(qApp->styleSheet(), installedDarkStyleSheet());
  EXPECT_EQ(ApplicationPreferences::Instance()->GetTheme(), "Dark");

  // Reset so that the true from the first opening cannot stand in for the second.
  shown = false;
  guitest::answerNextModal(
      [&](QWidget* modal) {
        look(modal, second);
        // Key Up selects Light again, but Escape rejects the dialog, so Dark must still be in
        // force afterwards.
        QTest::keyClick(themeBox(*qobject_cast<PreferencesDialog*>(modal)), Qt::Key_Up);
        QTest::keyClick(modal, Qt::Key_Escape);
      },
      &shown);
  window.m_preferencesAction->trigger();
  ASSERT_TRUE(shown);
  EXPECT_EQ(second.boxIndex, AppearancePage::Dark);
  EXPECT_EQ(qApp->styleSheet(), installedDarkStyleSheet());
  EXPECT_EQ(ApplicationPreferences::Instance()->GetTheme(), "Dark");
  EXPECT_EQ(QApplication::font(), stored);
}

// Run only inside a throw-away installation without "etc/quillon.qss".
TEST(InstalledPreferencesProbe, MissingStyleSheetChangesNothing) {
  // In an ordinary run of the test program this skips itself;
  // MissingStyleSheetIsLoggedAndChangesNothing sets the variable for the child process it starts.
  // As a plain TEST it gets no fixture reset and relies on being alone in a new process.
  if (!std::getenv("QUILLON_PREFERENCES_PROBE"))
    GTEST_SKIP() << "runs inside the throw-away installation of MissingStyleSheet";
  qApp->setStyleSheet(kStartStyleSheet);
  ApplicationPreferences::Instance()->ReadFromSettings();
  ASSERT_EQ(ApplicationPreferences::Instance()->GetSettingsFound(), "false");
  PreferencesDialog dialog;  // no settings: the dark default is tried
  EXPECT_EQ(qApp->styleSheet(), kStartStyleSheet);
  // The choice and the recorded theme become Dark even though the sheet could not be read; only
  // the application's style sheet keeps its former value.
  EXPECT_EQ(themeBox(dialog)->currentIndex(), 1);
  EXPECT_EQ(ApplicationPreferences::Instance()->GetTheme(), "Dark");
}

TEST_F(PreferencesTest, MissingStyleSheetIsLoggedAndChangesNothing) {
  testsupport::InstallTree tree;
  // Only the program and an empty data folder go into the tree, so the sheet path built from the
  // data directory leads to no file.
  tree.copyFromBuild("bin/preferences_tests");
  tree.mkdir("data");
  const std::size_t before = logLines().size();
  const testsupport::ProcessResult run =
      testsupport::runProgram(tree.bin() + "preferences_tests", {"--gtest_filter=InstalledPreferencesProbe.*"},
                              {{"QUILLON_PREFERENCES_PROBE", "1"}});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // The exit code alone is not enough: GoogleTest also returns 0 when the probe is skipped or the
  // filter matches nothing, but then it reports 0 passed tests.
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;

  const std::vector<std::string> lines = logLines();
  // Has to match the logged text character for character, so the "../data/../" steps are kept and
  // not shortened.
  const std::string path = tree.bin() + "../data/../etc/quillon.qss";
  int failures = 0;
  for (std::size_t i = before; i < lines.size(); ++i) {
    if (lines[i].find("file reading failed, qss file path = " + path) != std::string::npos)
      ++failures;
    EXPECT_EQ(lines[i].find("file reading succeeded"), std::string::npos) << lines[i];
  }
  // At least one failure is asked for, not an exact number, so the test does not fix how often the
  // sheet is tried.
  EXPECT_GE(failures, 1);
}
