// The main window in-process: its tabs, menus, per-run folder, flag files and close handling.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "DialogHelpers.h"
#include "GuiTestHelpers.h"
#include "Landmarks.h"
#include "RealInput.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "fMainWindow.h"

namespace fs = std::filesystem;

namespace {

// An entry that opens a submenu is listed by that menu's title, and other entries by their own
// text. The order of the actions is kept, so comparing with a list also checks the order.
QStringList actionTexts(const QList<QAction*>& actions) {
  QStringList texts;
  for (auto* action : actions)
    texts << (action->menu() ? action->menu()->title() : action->text());
  return texts;
}

// Records the message boxes that the toolkit would show.
struct RecordedBoxes {
  QStringList texts;
  RecordedBoxes() {
    // The responder holds a pointer to this object, so the object must stay where it is while it
    // is installed. It only notes the text and presses no button. The destructor installs an empty
    // responder, so later boxes do not reach a destroyed recorder.
    norvid::setMessageBoxResponder([this](QMessageBox& box) { texts << box.text(); });
  }
  ~RecordedBoxes() { norvid::setMessageBoxResponder({}); }
};

// Receives what the window asks the desktop to open, so that no browser starts.
class UrlRecorder : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  // Qt calls this slot by its name, given as the string "open", so renaming it breaks the URL
  // handler without a compile error.
  void open(const QUrl& url) { urls << url; }
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // main creates the per-user folders before the window.
    fs::create_directories(norvid::userVersionFolder);
    // A close file left by an earlier test would switch off the confirmation, so each test starts
    // without one.
    fs::remove(norvid::closeFile);
    window = std::make_unique<fMainWindow>();
  }
  // Held by pointer so that a test can destroy the window early with reset() and then look at what
  // it left on disk.
  std::unique_ptr<fMainWindow> window;
};

}  // namespace

TEST_F(MainWindowTest, TitleTabsAndMenusInOrder) {
  EXPECT_EQ(window->windowTitle(), "Halvo");
  QTabWidget* tabs = window->toolTabs();
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), "Images");
  EXPECT_EQ(tabs->tabText(1), "Drawing");
  EXPECT_EQ(tabs->tabText(2), "Segmentation");
  EXPECT_EQ(tabs->tabText(3), "Training");
  EXPECT_EQ(tabs->currentIndex(), 0);

  EXPECT_EQ(actionTexts(window->menuBar()->actions()), QStringList({"File", "Preprocessing", "Help"}));
  EXPECT_EQ(actionTexts(window->m_fileMenu->actions()), QStringList({"Load", "Save", "Preferences", "Exit"}));
  EXPECT_EQ(actionTexts(window->m_loadMenu->actions()), QStringList({"Image(s)", "ROI"}));
  EXPECT_EQ(actionTexts(window->m_saveMenu->actions()), QStringList({"Image (NIfTI)", "ROI (NIfTI)"}));
  EXPECT_EQ(actionTexts(window->m_helpMenu->actions()), QStringList({"Usage"}));
  EXPECT_EQ(actionTexts(window->m_preprocessingMenu->actions()),
            QStringList({"BiasCorrection", "Quietpass-SUSAN", "Registration", "HistogramMatching", "Scalevane",
                         "Skull Stripping (DeepLearning)", "Glimra Pipeline"}));
  for (auto* action : window->m_preprocessingMenu->actions()) {
    EXPECT_TRUE(action->shortcut().isEmpty());
    EXPECT_TRUE(action->icon().isNull());
  }
}

TEST_F(MainWindowTest, PreprocessingEntriesEndWithABlankEntryAndScalevaneDoesNothing) {
  const auto& entries = window->m_preprocessingEntries;
  // Seven menu items and the blank one. The positions of the first seven match the menu, which is
  // why the tests can pick an item by index: 4 is Scalevane and 5 is Skull Stripping.
  ASSERT_EQ(entries.size(), 8u);
  EXPECT_EQ(entries.back().action, nullptr);
  EXPECT_EQ(entries.back().name, "");
  // Each entry is the menu's action of the same place: a slot found through an entry acts for that item.
  const QList<QAction*> menu = window->m_preprocessingMenu->actions();
  ASSERT_EQ(menu.size(), 7);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(entries[static_cast<std::size_t>(i)].action, menu[i]) << i;
  }

  RecordedBoxes boxes;
  entries[4].action->trigger();  // Scalevane
  // Gives queued events a chance to run, so a box opened with a delay would be noticed too.
  QApplication::processEvents();
  EXPECT_TRUE(boxes.texts.isEmpty());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, SkullStrippingNeedsFourImages) {
  RecordedBoxes boxes;
  // No image has been loaded, so the action has to stop at its check for the four images.
  window->m_preprocessingEntries[5].action->trigger();
  EXPECT_EQ(boxes.texts, QStringList({"This model needs the following images to work: T1CE, T1, T2, FLAIR"}));
}

TEST_F(MainWindowTest, UsageAsksTheDesktopForTheOnlinePage) {
  UrlRecorder recorder;
  // Qt keeps a pointer to the recorder for this scheme, so the handler is removed again before the
  // recorder goes out of scope.
  QDesktopServices::setUrlHandler("https", &recorder, "open");
  window->m_usageAction->trigger();
  QDesktopServices::unsetUrlHandler("https");
  ASSERT_EQ(recorder.urls.size(), 1);
  EXPECT_EQ(recorder.urls[0].scheme(), "https");
}

TEST_F(MainWindowTest, UsageWithoutAWebBrowserSaysSoInABoxOnTheWindow) {
  if (!realinput::available())
    GTEST_SKIP() << "xdotool is needed for real input";
  // No browser to be found: a PATH that holds only xdotool, and no browser named in the environment.
  const testsupport::TempDir bin("nobrowser");
  // Looked up before PATH is replaced, because the search itself uses PATH.
  const std::string xdotool = QStandardPaths::findExecutable("xdotool").toStdString();
  fs::create_symlink(xdotool, bin / "xdotool");
  // Copied into a string, since the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", bin.path().c_str(), 1);
  unsetenv("BROWSER");
  unsetenv("DEFAULT_BROWSER");
  ASSERT_TRUE(realinput::showActive(window.get(), 900, 600));

  QString text;
  QWidget* parent = nullptr;
  realinput::Steps steps;
  realinput::chooseMenuEntry(steps, window->m_menuBar, window->m_helpMenu, window->m_usageAction)
      .then(
          "the box", []() { return realinput::visibleWindow("Usage") != nullptr; },
          [&]() {
            auto* box = static_cast<QMessageBox*>(realinput::visibleWindow("Usage"));
            // Text and parent are copied out before the click, because the box may be gone by the
            // time the checks run. The steps are only queued here and take place in run().
            text = box->text();
            parent = box->parentWidget();
            realinput::click(realinput::buttonOf(box, "OK"));
          })
      .then(
          "the box closed", []() { return realinput::visibleWindow("Usage") == nullptr; }, nullptr);
  const bool ran = steps.run();
  // Restored before the assertion, which leaves the test on failure; otherwise later tests would
  // run with a PATH that holds nothing but xdotool.
  setenv("PATH", path.c_str(), 1);
  ASSERT_TRUE(ran) << steps.failure();
  EXPECT_EQ(parent, window.get());
  EXPECT_TRUE(text.contains("No web browser")) << text.toStdString();
  EXPECT_TRUE(text.contains("https://")) << "the box names the page: " << text.toStdString();
}

TEST_F(MainWindowTest, ControlsStartDisabledAndViewsHidden) {
  // The window is not shown in this test, so isVisible() would be false for any child.
  // isVisibleTo() tells whether the view would appear along with the window, and so finds views
  // that were hidden on purpose.
  EXPECT_FALSE(window->m_axialView->isVisibleTo(window.get()));
  EXPECT_FALSE(window->m_coronalView->isVisibleTo(window.get()));
  EXPECT_FALSE(window->m_sagittalView->isVisibleTo(window.get()));
  EXPECT_EQ(window->m_axialView->renderWindow(), window->m_axialRenderWindow.Get());
  EXPECT_TRUE(window->acceptDrops());
  EXPECT_EQ(window->m_statusLabel->text(), ":");
  EXPECT_EQ(window->m_progressBar->value(), 0);
  EXPECT_TRUE(window->m_slicerManagers.empty());
}

TEST_F(MainWindowTest, TheThreePointSetsExistFromTheStart) {
  ASSERT_NE(window->m_landmarks, nullptr);
  ASSERT_NE(window->m_seedPoints, nullptr);
  ASSERT_NE(window->m_tissuePoints, nullptr);
  EXPECT_EQ(window->m_landmarks->GetType(), 0);
  EXPECT_EQ(window->m_seedPoints->GetType(), 1);
  EXPECT_EQ(window->m_tissuePoints->GetType(), 2);
}

TEST_F(MainWindowTest, PerRunFolderIsReusedWithATimeSuffixAndRemovedWhenEmpty) {
  const std::string first = window->m_tempFolder;
  EXPECT_EQ(first.rfind(norvid::userVersionFolder + "tmp_", 0), 0u) << first;
  EXPECT_TRUE(fs::is_directory(first));

  // The same thread asks for the same name again: the second window adds the time of day.
  auto second = std::make_unique<fMainWindow>();
  const std::string other = second->m_tempFolder;
  // Of the seven added characters the last is a slash, which leaves six for the time of day.
  ASSERT_EQ(other.size(), first.size() + 7) << other;
  EXPECT_EQ(other.substr(0, first.size()), first);
  EXPECT_EQ(other.back(), '/');
  EXPECT_TRUE(fs::is_directory(other));
  // Destroying the window removes its empty folder. The first window keeps its own, which is given
  // a file below to show the opposite case.
  second.reset();
  EXPECT_FALSE(fs::exists(other));

  // A folder that still holds a file stays.
  testsupport::writeFile(first + "/left.nii.gz", "x");
  window.reset();
  EXPECT_TRUE(fs::exists(first + "/left.nii.gz"));
  // The window has left the folder in place, so the test clears it away itself.
  fs::remove_all(first);
}

TEST_F(MainWindowTest, SkippingTheTutorialWritesItsFlagFile) {
  // Removed first, so the file read at the end must come from this run.
  fs::remove(norvid::tutorialFile);
  window->m_helpTutorial.skipTutorialOnNextRun(true);
  window.reset();
  EXPECT_EQ(testsupport::readFile(norvid::tutorialFile), "User doesn't need the tutorial screen.\n");
}

TEST_F(MainWindowTest, ClosingIsRefusedWhileAnOutsideProgramRuns) {
  RecordedBoxes boxes;
  window->m_runningApplications = 1;
  EXPECT_FALSE(window->close());
  // The list holds this one text, so the refusal comes without the usual question about closing.
  EXPECT_EQ(boxes.texts, QStringList({"Please close all external applications before exiting."}));
  window->m_runningApplications = 0;
}

TEST_F(MainWindowTest, TheCloseFileSkipsTheConfirmation) {
  testsupport::writeFile(norvid::closeFile, "User doesn't want close confirmation.\n");
  bool asked = false;
  // No box is expected. If one did appear, the watcher would close it and set asked, so the test
  // would fail and not hang. The QPointer becomes null when the timer is already gone, and
  // deleting null does nothing.
  QPointer<QTimer> watcher = guitest::answerNextModal([](QWidget* box) { box->close(); }, &asked);
  EXPECT_TRUE(window->close());
  EXPECT_FALSE(asked);
  delete watcher.data();
}

TEST_F(MainWindowTest, ConfirmationTable) {
  struct Case {
    const char* name;
    QMessageBox::StandardButton answer;  // NoButton: the box is dismissed
    bool tick;
    bool closes;
    bool writesCloseFile;
  };
  const Case cases[] = {
      {"No", QMessageBox::No, false, false, false},
      {"No with the box ticked", QMessageBox::No, true, false, false},
      {"dismissed", QMessageBox::NoButton, false, false, false},
      {"Yes", QMessageBox::Yes, false, true, false},
      {"Yes with the box ticked", QMessageBox::Yes, true, true, true},
  };
  for (const auto& c : cases) {
    fs::remove(norvid::closeFile);
    // Each case needs a new window, because a case that answers Yes closes it.
    auto candidate = std::make_unique<fMainWindow>();
    QString title, text;
    // Set up before close(), which does not return until the box is answered. The callback runs
    // inside that call, so the local variables it refers to are still alive.
    guitest::answerNextModal([&](QWidget* widget) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      ASSERT_NE(box, nullptr);
      title = box->windowTitle();
      text = box->text();
      EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
      auto* neverAsk = box->findChild<QCheckBox*>();
      ASSERT_NE(neverAsk, nullptr);
      EXPECT_EQ(neverAsk->text(), "Never ask again");
      if (c.tick)
        neverAsk->click();  // ticking alone keeps the box open
      EXPECT_TRUE(box->isVisible());
      if (c.answer == QMessageBox::NoButton) {
        // Stands for dismissing the box without choosing a button, which must keep the window open
        // just as No does.
        box->reject();
      } else {
        box->button(c.answer)->click();
      }
    });
    EXPECT_EQ(candidate->close(), c.closes) << c.name;
    EXPECT_EQ(title, "Close Confirmation!") << c.name;
    EXPECT_EQ(text, "Are you certain you would like to exit?") << c.name;
    // Ticking counts only together with Yes: the case that ticks and answers No must leave no
    // file, or the question would vanish for a user who chose to stay.
    EXPECT_EQ(fs::exists(norvid::closeFile), c.writesCloseFile) << c.name;
    if (c.writesCloseFile) {
      EXPECT_EQ(testsupport::readFile(norvid::closeFile), "User doesn't want close confirmation.\n");
      // Every later close goes through without asking.
      auto later = std::make_unique<fMainWindow>();
      bool asked = false;
      QPointer<QTimer> watcher = guitest::answerNextModal([](QWidget* box) { box->close(); }, &asked);
      EXPECT_TRUE(later->close());
      EXPECT_FALSE(asked);
      delete watcher.data();
    }
  }
}

#include "MainWindowTest.moc"
