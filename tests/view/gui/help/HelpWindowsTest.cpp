// The help browser and the "About Quillon" window: zoom rules, page loading and history, missing
// pages, and the panels' help requests through the main window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QWebEngineHistory>
#include <QWebEngineView>
#include <QWheelEvent>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "InstallationLookups.h"
#include "PathUtils.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "fDrawingPanel.h"
#include "fHelpDialog.h"
#include "fHelpTutorial.h"
#include "fImagesPanel.h"
#include "fMainWindow.h"
#include "fSegmentationPanel.h"
#include "fTrainingPanel.h"

namespace fs = std::filesystem;

namespace {

// Titles of the installed pages, which tell which page a view shows once it has loaded.
const QString kIndexTitle = "Quillon help";
// These repeat the titles inside the installed HTML files, so a page given another title there
// makes the waits below time out until the text here follows.
const QString kGettingStartedTitle = "Getting started";
const QString kDrawingTitle = "Drawing a label mask";
const QString kCreditsTitle = "About Quillon";

// Runs the event loop, which loading needs, until the title matches or the time is up. It returns
// at once if the title is already there, so it can't detect a reload of the same page; the refresh
// test waits for loadFinished instead.
bool waitForTitle(QWebEngineView* view, const QString& title, int timeoutMs = 30000) {
  return QTest::qWaitFor([view, &title] { return view->title() == title; }, timeoutMs);
}

// What must not happen cannot be waited for; the page gets this long to show it happening anyway.
constexpr int kWrongChangeWindowMs = 300;

// Processes of the web engine (its zygote, renderers and GPU process) below this test program.
int webEngineProcesses() {
  std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent) of every web engine process
  // Holds every listed process, since the chain from an engine process up to this program may pass
  // through processes of other names.
  std::vector<std::pair<pid_t, pid_t>> all;
  for (const testsupport::ProcessEntry& process : testsupport::listProcesses()) {
    all.emplace_back(process.pid, process.parent);
    // Linux keeps only 15 characters of a process name, which cuts QtWebEngineProcess to this.
    if (process.name == "QtWebEngineProc")
      parents.emplace_back(process.pid, process.parent);
  }
  // Climbs from a process to its parent until it meets this program. It gives up at pid 1 or
  // below, or after 16 steps, so a loop in the listed parents cannot hang the test.
  auto isOurs = [&all](pid_t pid) {
    for (int depth = 0; depth < 16 && pid > 1; ++depth) {
      if (pid == getpid())
        return true;
      // Stays 0 when the process is not in the list, which ends the climb with false.
      pid_t next = 0;
      for (const auto& [child, parent] : all)
        if (child == pid)
          next = parent;
      pid = next;
    }
    return false;
  };
  int count = 0;
  // The climb starts at the parent, as the engine process itself is never this program. This
  // leaves out engine processes that belong to other programs on the machine.
  for (const auto& process : parents)
    if (isOurs(process.second))
      ++count;
  return count;
}

// Reads the whole log anew at each call; a file that cannot be opened gives no lines. The log
// outlives a single test, so callers compare the count before and after an action rather than
// expect a fixed number.
std::vector<std::string> logLines() {
  std::vector<std::string> lines;
  std::ifstream in(norvid::userLogFile);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Callers add "/" and a file name and compare the result as text with homePage() and
// creditsPage(), so the ".." step must be resolved here.
std::string installedDocumentationFolder() {
  return norvid::normalizePath(norvid::getDataDirectory() + "/../share/doc/");
}

// Delivers the event straight to the target and returns when it has been handled, so the zoom can
// be checked right afterwards. Angle deltas count eighths of a degree: 120 is 15 degrees, one
// notch of a common wheel.
void sendWheel(QWidget* target, QPoint angleDelta, Qt::KeyboardModifiers modifiers) {
  const QPointF where(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent event(where, target->mapToGlobal(where.toPoint()), QPoint(), angleDelta, Qt::NoButton, modifiers,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &event);
}

// Both windows have the same zoom controls, found by object name.
struct ZoomControls {
  QPushButton* in;
  QPushButton* out;
  QSlider* slider;
  QLabel* percent;
  QWebEngineView* view;
};

// The template keyword is needed because findChild is a member template of a type that depends on
// Window. A control that has no such object name comes back as null, which the caller must check.
template <typename Window>
ZoomControls zoomControlsOf(Window& window) {
  return {window.template findChild<QPushButton*>("zoomInButton"),
          window.template findChild<QPushButton*>("zoomOutButton"), window.template findChild<QSlider*>("zoomSlider"),
          window.template findChild<QLabel*>("zoomPercentLabel"), window.webView()};
}

// One zoom action of a scripted case.
struct ZoomStep {
  // In and Out use none of the fields below; a plain number after Slider or Wheel sets the value,
  // and a wheel step holds Control unless told otherwise.
  enum Kind { In, Out, Slider, Wheel } kind;
  int value = 0;                                          // slider position, or wheel angle delta (y)
  Qt::KeyboardModifiers modifiers = Qt::ControlModifier;  // wheel only
  int horizontal = 0;                                     // wheel only: angle delta (x)
};

// The percent and slider position are those expected after all steps, starting from a new window
// at 100 percent and position 4.
struct ZoomCase {
  const char* name;
  std::vector<ZoomStep> steps;
  int percent;
  int slider;
};

// Slider position s stands for 40 + 15 * s percent, so 10 is 190, 23 is 385 and 24 is 400. A
// button moves by 15: four times out gives 85, 70, 55 and 40. A step that would leave 40 to 400 is
// refused, not shortened to the limit.
const std::vector<ZoomCase>& zoomCases() {
  // A wheel step adds its vertical delta / 8 percent, with halves rounded up: 4 gives 0.5 and adds
  // 1, -4 gives -0.5 and adds 0. The zoom can so lie between slider positions. In the last case
  // 385 + 56 / 8 is 392, the slider stays at 23, and the button is refused because 407 exceeds
  // 400.
  static const std::vector<ZoomCase> cases = {
      {"outFromDefaultStopsAt40", {{ZoomStep::Out}, {ZoomStep::Out}, {ZoomStep::Out}, {ZoomStep::Out}}, 40, 0},
      {"outBelow40Refused",
       {{ZoomStep::Out}, {ZoomStep::Out}, {ZoomStep::Out}, {ZoomStep::Out}, {ZoomStep::Out}},
       40,
       0},
      {"inFrom385Reaches400", {{ZoomStep::Slider, 23}, {ZoomStep::In}}, 400, 24},
      {"inAbove400Refused", {{ZoomStep::Slider, 23}, {ZoomStep::In}, {ZoomStep::In}}, 400, 24},
      {"sliderTenIs190", {{ZoomStep::Slider, 10}}, 190, 10},
      {"sliderEndsAre40And400", {{ZoomStep::Slider, 24}, {ZoomStep::Slider, 0}}, 40, 0},
      {"ctrlWheelNotchUp", {{ZoomStep::Wheel, 120}}, 115, 5},
      {"ctrlWheelNotchDown", {{ZoomStep::Wheel, -120}}, 85, 3},
      {"wheelWithoutCtrlIgnored", {{ZoomStep::Wheel, 120, Qt::NoModifier}}, 100, 4},
      {"ctrlWheelHalfDegreeRoundsUp", {{ZoomStep::Wheel, 4}}, 101, 4},
      {"ctrlWheelMinusHalfDegreeRoundsToZero", {{ZoomStep::Wheel, -4}}, 100, 4},
      {"ctrlWheelSidewaysOnlyKeepsZoom", {{ZoomStep::Wheel, 0, Qt::ControlModifier, 120}}, 100, 4},
      {"offGridWheelThenButtonStopsBelow400", {{ZoomStep::Slider, 23}, {ZoomStep::Wheel, 56}, {ZoomStep::In}}, 392, 23},
  };
  return cases;
}

// Builds a new window for each case, so no zoom carries over. The trace adds the case's name to a
// failure, which would otherwise show only the shared line.
template <typename Window>
void runZoomCases() {
  for (const ZoomCase& zoomCase : zoomCases()) {
    SCOPED_TRACE(zoomCase.name);
    Window window;
    window.show();
    const ZoomControls controls = zoomControlsOf(window);
    // Ends the whole table on a missing control, as the steps below use these pointers unchecked.
    ASSERT_TRUE(controls.in && controls.out && controls.slider && controls.percent);
    EXPECT_EQ(window.zoomPercent(), 100);
    EXPECT_EQ(controls.slider->value(), 4);
    EXPECT_EQ(controls.slider->minimum(), 0);
    EXPECT_EQ(controls.slider->maximum(), 24);
    EXPECT_EQ(controls.percent->text(), "100");
    for (const ZoomStep& step : zoomCase.steps) {
      switch (step.kind) {
        case ZoomStep::In:
          controls.in->click();
          break;
        case ZoomStep::Out:
          controls.out->click();
          break;
        case ZoomStep::Slider:
          controls.slider->setValue(step.value);
          break;
        case ZoomStep::Wheel:
          // Sent to the window itself; the wheel over the page is covered by wheelOverThePage.
          sendWheel(&window, QPoint(step.horizontal, step.value), step.modifiers);
          break;
      }
    }
    EXPECT_EQ(window.zoomPercent(), zoomCase.percent);
    EXPECT_EQ(controls.slider->value(), zoomCase.slider);
    EXPECT_EQ(controls.percent->text(), QString::number(zoomCase.percent));
    // The view takes its zoom as a factor, so 392 percent must arrive there as 3.92.
    EXPECT_DOUBLE_EQ(controls.view->zoomFactor(), zoomCase.percent / 100.0);
  }
}

class HelpWindowsTest : public ::testing::Test {
 protected:
  // Makes the folder before a test builds any window; one that already exists is no error.
  void SetUp() override { fs::create_directories(norvid::userVersionFolder); }
};

}  // namespace

TEST_F(HelpWindowsTest, HelpDialogZoomTable) {
  runZoomCases<fHelpDialog>();
}

TEST_F(HelpWindowsTest, TutorialZoomTable) {
  runZoomCases<fHelpTutorial>();
}

// Control + wheel over the page itself follows the window's zoom rules, not the page's own zoom.
template <typename Window>
void wheelOverThePage(const QString& title) {
  Window window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(waitForTitle(window.webView(), title));
  // The web view hands input to an inner widget, its focus proxy. The event has to go there to
  // take the way of a real wheel turn, and the wait for the title makes sure that a page is loaded
  // by then.
  QWidget* page = window.webView()->focusProxy();
  ASSERT_NE(page, nullptr);
  sendWheel(page, QPoint(0, 120), Qt::ControlModifier);
  // Had the page zoomed by itself as well, its zoom factor would move on from the window's.
  static_cast<void>(
      QTest::qWaitFor([&window] { return window.webView()->zoomFactor() != 1.15; }, kWrongChangeWindowMs));
  // One notch: 100 + 120 / 8 = 115, which is slider position (115 - 40) / 15 = 5.
  EXPECT_EQ(window.zoomPercent(), 115);
  EXPECT_DOUBLE_EQ(window.webView()->zoomFactor(), 1.15);
  EXPECT_EQ(window.template findChild<QSlider*>("zoomSlider")->value(), 5);
}

TEST_F(HelpWindowsTest, CtrlWheelOverThePageUsesTheWindowsZoom) {
  wheelOverThePage<fHelpDialog>(kIndexTitle);
  wheelOverThePage<fHelpTutorial>(kCreditsTitle);
}

TEST_F(HelpWindowsTest, HelpDialogOpensHomePageWithItsControls) {
  fHelpDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), "Help");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
  EXPECT_EQ(dialog.homePage(), installedDocumentationFolder() + "/index.html");
  for (const char* name : {"homeButton", "backButton", "forwardButton", "refreshButton"}) {
    SCOPED_TRACE(name);
    auto* button = dialog.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->icon().isNull());  // the installed navigation icons
    EXPECT_LE(button->maximumWidth(), 30);
  }
  dialog.show();
  ASSERT_TRUE(waitForTitle(dialog.webView(), kIndexTitle));
  EXPECT_EQ(dialog.webView()->url(), QUrl::fromLocalFile(QString::fromStdString(dialog.homePage())));
}

TEST_F(HelpWindowsTest, HomeBackForwardAndRefresh) {
  fHelpDialog dialog;
  dialog.show();
  QWebEngineView* view = dialog.webView();
  ASSERT_TRUE(waitForTitle(view, kIndexTitle));
  // Each page is awaited before the next is asked for, so that all three enter the history in this
  // order: index, Getting Started, drawing.
  dialog.openHelpPage("Getting_Started.html");
  ASSERT_TRUE(waitForTitle(view, kGettingStartedTitle));
  dialog.openHelpPage("gs_drawing.html");
  ASSERT_TRUE(waitForTitle(view, kDrawingTitle));

  auto click = [&dialog](const char* name) { dialog.findChild<QPushButton*>(name)->click(); };
  // Two steps back from the drawing page reach the index and one forward returns to Getting
  // Started, so the refresh below runs in the middle of the history.
  click("backButton");
  EXPECT_TRUE(waitForTitle(view, kGettingStartedTitle));
  click("backButton");
  EXPECT_TRUE(waitForTitle(view, kIndexTitle));
  click("forwardButton");
  EXPECT_TRUE(waitForTitle(view, kGettingStartedTitle));

  // A refresh leaves the title as it is, so only the load signal can show it. The spy must exist
  // before the click to catch it.
  QSignalSpy loads(view, &QWebEngineView::loadFinished);
  click("refreshButton");
  ASSERT_TRUE(loads.wait(30000));
  EXPECT_TRUE(loads.first().first().toBool());
  EXPECT_EQ(view->title(), kGettingStartedTitle);

  click("homeButton");
  EXPECT_TRUE(waitForTitle(view, kIndexTitle));
  EXPECT_EQ(view->url().toLocalFile().toStdString(), installedDocumentationFolder() + "/index.html");
}

TEST_F(HelpWindowsTest, MissingPageLogsOneLineAndKeepsThePage) {
  fHelpDialog dialog;
  dialog.show();
  QWebEngineView* view = dialog.webView();
  dialog.openHelpPage("Getting_Started.html");
  ASSERT_TRUE(waitForTitle(view, kGettingStartedTitle));
  // The address, the history length and the log length are taken only once the page shows, so that
  // its own load cannot count as a change.
  const QUrl before = view->url();
  const int historyBefore = view->history()->count();
  const std::size_t linesBefore = logLines().size();

  // Watches for the start of a load, which would also reveal an attempt that ends on an error
  // page.
  QSignalSpy loads(view, &QWebEngineView::loadStarted);
  dialog.openHelpPage("no_such_page.html");
  static_cast<void>(QTest::qWaitFor([&loads] { return loads.count() > 0; }, kWrongChangeWindowMs));

  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), linesBefore + 1);
  const std::string expected =
      "Unable to start help page, file '" + installedDocumentationFolder() + "/no_such_page.html' not found";
  // Looks for the message within the line, so whatever the logger puts around it does not matter.
  EXPECT_NE(lines.back().find(expected), std::string::npos) << lines.back();
  EXPECT_EQ(loads.count(), 0);
  EXPECT_EQ(view->url(), before);
  EXPECT_EQ(view->history()->count(), historyBefore);
}

TEST_F(HelpWindowsTest, TutorialShowsCreditsAndReportsNeverShowAgain) {
  fHelpTutorial tutorial;
  EXPECT_EQ(tutorial.windowTitle(), "About Quillon");
  // This window blocks the others while open, unlike the help browser, which must stay non-modal
  // beside the main window.
  EXPECT_TRUE(tutorial.isModal());
  EXPECT_EQ(tutorial.creditsPage(), installedDocumentationFolder() + "/1_credits.html");
  tutorial.show();
  ASSERT_TRUE(waitForTitle(tutorial.webView(), kCreditsTitle));

  auto* neverShow = tutorial.findChild<QCheckBox*>("confirmationCheckBox");
  ASSERT_NE(neverShow, nullptr);
  EXPECT_EQ(neverShow->text(), "Never show again");
  EXPECT_FALSE(neverShow->isChecked());
  // Each click toggles the box and reports its new state: first true, then false, so the choice
  // can be taken back.
  QSignalSpy skips(&tutorial, &fHelpTutorial::skipTutorialOnNextRun);
  neverShow->click();
  neverShow->click();
  ASSERT_EQ(skips.count(), 2);
  EXPECT_TRUE(skips.at(0).at(0).toBool());
  EXPECT_FALSE(skips.at(1).at(0).toBool());
}

// Every installed page a panel or dialog names exists, so no help button leads to the log.
TEST_F(HelpWindowsTest, PagesThatThePanelsNameAreInstalled) {
  for (const char* page :
       {"index.html", "1_credits.html", "Getting_Started.html", "gs_drawing.html", "preprocessing_histoMatch.html"}) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(fs::is_regular_file(installedDocumentationFolder() + "/" + page));
  }
}

class MainWindowHelpTest : public HelpWindowsTest {
 protected:
  // The main window is built last, so its constructor finds the folder in place and no closeFile
  // from an earlier run.
  void SetUp() override {
    HelpWindowsTest::SetUp();
    fs::remove(norvid::closeFile);
    window = std::make_unique<fMainWindow>();
  }
  // A pointer, because a plain member would be constructed before SetUp has prepared the files.
  std::unique_ptr<fMainWindow> window;
};

TEST_F(MainWindowHelpTest, PanelHelpRequestsOpenTheirPageInTheShownHelpWindow) {
  // Pairs a way of asking for help with the title of the page it must lead to.
  struct Request {
    const char* name;
    std::function<void(fMainWindow&)> ask;
    QString title;
  };
  // The requests enter at different points: a real button, a panel's signal, a panel's method and
  // the main window's own slot. The segmentation and training panels both lead to the drawing
  // page.
  const std::vector<Request> requests = {
      {"segmentation panel button", [](fMainWindow& w) { w.m_segmentationPanel->m_helpButton->click(); },
       kDrawingTitle},
      {"images panel", [](fMainWindow& w) { emit w.m_imagesPanel->helpClicked_Interaction("Getting_Started.html"); },
       kGettingStartedTitle},
      {"training panel", [](fMainWindow& w) { w.m_trainingPanel->helpClicked(); }, kDrawingTitle},
      {"drawing panel", [](fMainWindow& w) { emit w.m_drawingPanel->helpClicked_Interaction("gs_drawing.html"); },
       kDrawingTitle},
      {"histogram matching", [](fMainWindow& w) { w.help_contextual("preprocessing_histoMatch.html"); },
       "Histogram matching"},
  };
  QWebEngineView* view = window->m_helpDialog->webView();
  for (const Request& request : requests) {
    SCOPED_TRACE(request.name);
    // Hidden before each request, so that the visibility check proves this request showed it and
    // not the one before.
    window->m_helpDialog->hide();
    request.ask(*window);
    EXPECT_TRUE(window->m_helpDialog->isVisible());
    EXPECT_FALSE(window->m_helpDialog->isModal());
    EXPECT_TRUE(waitForTitle(view, request.title));
  }
}

// The main window builds both help windows without starting the web engine, which would cost every start
// its helper processes; the first help request starts it and shows the page asked for.
TEST_F(MainWindowHelpTest, WebEngineStartsWithTheFirstHelpRequest) {
  // Gives the engine 1.5 seconds to start when it should not. The result is dropped because the
  // next line checks the count itself.
  static_cast<void>(QTest::qWaitFor([] { return webEngineProcesses() > 0; }, 1500));
  EXPECT_EQ(webEngineProcesses(), 0);
  EXPECT_FALSE(window->m_helpDialog->isVisible());

  emit window->m_drawingPanel->helpClicked_Interaction("gs_drawing.html");
  EXPECT_TRUE(window->m_helpDialog->isVisible());
  QWebEngineView* view = window->m_helpDialog->webView();
  // The loaded page comes first: once its title is there, the engine's processes must be running
  // and can be counted.
  ASSERT_TRUE(waitForTitle(view, kDrawingTitle));
  EXPECT_GT(webEngineProcesses(), 0);
  EXPECT_EQ(view->url().fileName(), "gs_drawing.html");
}

// The first request starts the engine; the home page the dialog loaded when it was built still lies behind
// the page asked for, so Back leads to it and Forward returns.
TEST_F(MainWindowHelpTest, TheHomePageStaysBehindTheFirstPageAskedFor) {
  emit window->m_imagesPanel->helpClicked_Interaction("Getting_Started.html");
  QWebEngineView* view = window->m_helpDialog->webView();
  ASSERT_TRUE(waitForTitle(view, kGettingStartedTitle));
  // Two entries: the home page and the page asked for. One entry would mean that the request had
  // replaced the home page, leaving Back nowhere to go.
  EXPECT_EQ(view->history()->count(), 2);

  // The assertion inside leaves only this lambda, so after a missing button the test goes on to
  // the checks that follow.
  auto clickButton = [this](const char* name) {
    auto* button = window->m_helpDialog->findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
  };
  // The title can change before the address does.
  auto showsPage = [view](const QString& title, const char* file) {
    return QTest::qWaitFor([&] { return view->title() == title && view->url().fileName() == file; }, 30000);
  };
  clickButton("backButton");
  EXPECT_TRUE(showsPage(kIndexTitle, "index.html"));
  clickButton("forwardButton");
  EXPECT_TRUE(showsPage(kGettingStartedTitle, "Getting_Started.html"));
}

// Run only inside a throw-away installation whose documentation folder has no "index.html" and
// only the drawing page (the outer test below sets it up and checks the log).
TEST(InstalledHelpProbe, PageLoadsWithoutIndex) {
  // In an ordinary run of all tests the variable is not set and the probe is skipped, since the
  // full documentation is installed there.
  if (!std::getenv("QUILLON_HELP_PROBE"))
    GTEST_SKIP() << "runs inside the throw-away installation of InstalledHelp";
  fHelpDialog dialog;
  // Asked for before the window is shown: the request must be kept and its page must appear after
  // show().
  dialog.openHelpPage("gs_drawing.html");
  dialog.show();
  ASSERT_TRUE(waitForTitle(dialog.webView(), kDrawingTitle));
}

TEST_F(HelpWindowsTest, InstalledHelpWithoutIndexLogsAtConstructionAndStillOpensPages) {
  testsupport::InstallTree tree;
  tree.copyFromBuild("bin/help_window_tests");
  // The documentation is looked up as ../share/doc from the data folder, so this folder may stay
  // empty.
  tree.mkdir("data");
  testsupport::makeDirs(tree.root() + "/share/doc");
  // Only this page and its style sheet are copied, which leaves the installation without a home
  // page.
  fs::copy_file(installedDocumentationFolder() + "/gs_drawing.html", tree.root() + "/share/doc/gs_drawing.html");
  fs::copy_file(installedDocumentationFolder() + "/help.css", tree.root() + "/share/doc/help.css");
  // Counted before the child program runs, as the child writes to the same log.
  const std::size_t linesBefore = logLines().size();

  const testsupport::ProcessResult run = testsupport::runProgram(
      tree.bin() + "help_window_tests", {"--gtest_filter=InstalledHelpProbe.*"}, {{"QUILLON_HELP_PROBE", "1"}});
  EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
  // The exit code is 0 for a skipped test as well; a count of one passed test proves that the
  // probe really ran.
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;

  const std::vector<std::string> lines = logLines();
  // Exactly one line: building the dialog reports the absent home page, and opening the drawing
  // page adds nothing.
  ASSERT_EQ(lines.size(), linesBefore + 1);
  // The path lies inside the temporary tree, which shows that the child used its own documentation
  // folder and not this build's.
  const std::string home = norvid::normalizePath(tree.root() + "/share/doc/index.html");
  EXPECT_NE(lines.back().find("Unable to start help page, file '" + home + "' not found"), std::string::npos)
      << lines.back();
}
