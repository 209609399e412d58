// Skull stripping and the pipeline as a user runs them: the menu, Confirm and the long-running question
// are answered with real X input (xdotool), which Qt's modal blocking applies to, as it does to a user.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <filesystem>
#include <memory>

#include "ImageModality.h"
#include "OutsideTestSupport.h"
#include "RealInput.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "fMainWindow.h"

namespace fs = std::filesystem;

namespace {

// The steps find the question among the visible windows by this title, so it has to match the
// window's own text exactly.
const char* const kQuestionTitle = "Long running Application";

// How the user answers the question.
enum class Answer { ClickOk, ReturnKey, ClickCancel };

// The bright 2x2x2 corner at 100 stands out from a background of 10 to 12 and gives DeepMedic
// something to label, which the check for a defined mask needs.
float cornerBlock(unsigned x, unsigned y, unsigned z) {
  return x < 2 && y < 2 && z < 2 ? 100.0f : 10.0f + static_cast<float>((x + y + z) % 3);
}

// Runs each test once per answer. SetUp shows a window with four loaded images; a test then queues
// its steps in the order menu, dialog fields, Confirm, answer, and nothing is clicked until
// steps.run().
class OutsideRealInputTest : public ::testing::TestWithParam<Answer> {
 protected:
  void SetUp() override {
    // A skip in SetUp also skips the test body. TearDown still runs, and resetting the empty
    // window pointer does no harm.
    if (!realinput::available())
      GTEST_SKIP() << "xdotool is needed for real input";
    fs::create_directories(norvid::userVersionFolder);
    window = std::make_unique<fMainWindow>();
    // Real clicks go to positions on the screen, so the window has to be visible and active before
    // any step runs.
    ASSERT_TRUE(realinput::showActive(window.get(), 1000, 760));
    // This order fixes the indices in images: 0 is T1, 1 is T1CE, 2 is T2 and 3 is FLAIR. The
    // pipeline test fills its fields by them.
    const std::pair<const char*, int> subject[] = {
        {"t1", QUILLON::T1}, {"t1ce", QUILLON::T1Gd}, {"t2", QUILLON::T2}, {"flair", QUILLON::FLAIR}};
    outsidetest::RecordedBoxes loadBoxes;
    for (const auto& [name, modality] : subject) {
      images.push_back(dir / (std::string(name) + ".nii.gz"));
      outsidetest::writeImage(images.back(), {8, 8, 4}, cornerBlock);
      window->LoadSlicerImages(images.back(), false);
      // Calling back() on an empty vector is undefined, so a failed load has to end SetUp here.
      ASSERT_FALSE(window->m_slicerManagers.empty()) << loadBoxes.texts().join("|").toStdString();
      window->m_slicerManagers.back()->SetImageModality(modality);
    }
    ASSERT_EQ(window->m_slicerManagers.size(), 4u);
  }
  void TearDown() override { window.reset(); }

  // Compares the full text, which in Qt includes any mnemonic ampersand. Returns null when no
  // entry matches, which addMenuSteps turns into a failure.
  QAction* preprocessingEntry(const QString& text) {
    for (QAction* action : window->m_preprocessingMenu->actions())
      if (action->text() == text)
        return action;
    return nullptr;
  }

  // Opens Preprocessing > `entry` with two real clicks.
  void addMenuSteps(realinput::Steps& steps, const QString& entry) {
    QAction* action = preprocessingEntry(entry);
    ASSERT_NE(action, nullptr) << entry.toStdString();
    realinput::chooseMenuEntry(steps, window->m_menuBar, window->m_preprocessingMenu, action);
  }

  // Confirm double-clicked for real (the second click arrives while the run is prepared), one more click on
  // Confirm while the question is up, then the answer.
  void addConfirmAndAnswerSteps(realinput::Steps& steps, QDialog* dialog, QWidget* confirm, Answer answer) {
    // Searches anew at each call, because the question does not exist yet when the steps are
    // built. The later lambdas hold it by copy, as they run after this function has returned.
    auto box = [] { return realinput::visibleWindow(kQuestionTitle); };
    // Each step has a label, a condition to wait for and an action. The last two wait for the same
    // box, so the answer is sent only after the extra click on Confirm, and the box must have
    // survived that click.
    steps
        .then(
            "the dialog", [dialog]() { return dialog->isVisible(); },
            [confirm]() { realinput::click(confirm, QPoint(-1, -1), 2); })
        .then("the question", box, [confirm]() { realinput::click(confirm); })
        .then("the question after a second Confirm", box, [box, answer]() {
          QWidget* question = box();
          switch (answer) {
            case Answer::ClickOk:
              realinput::click(realinput::buttonOf(question, "OK"));
              break;
            // The tests expect the same outcome as for a click on OK, so OK has to be the button
            // that Return presses.
            case Answer::ReturnKey:
              realinput::keys(question, {"Return"});
              break;
            case Answer::ClickCancel:
              realinput::click(realinput::buttonOf(question, "Cancel"));
              break;
          }
        });
  }

  std::unique_ptr<fMainWindow> window;
  testsupport::TempDir dir;
  std::vector<std::string> images;
};

TEST_P(OutsideRealInputTest, SkullStrippingRunsOnceAndItsResultLoads) {
  outsidetest::StandinLog log(dir / "standins.log");
  const std::string out = dir / "dm out";
  fDeepMedicDialog& dialog = window->deepMedicDialog();
  realinput::Steps steps;
  addMenuSteps(steps, "Skull Stripping (DeepLearning)");
  // Has to be queued before the Confirm steps: the run takes its output folder from this field.
  steps.then(
      "the DeepMedic dialog", [&dialog]() { return dialog.isVisible(); },
      [&dialog, out]() { dialog.outputDirName->setText(QString::fromStdString(out)); });
  addConfirmAndAnswerSteps(steps, &dialog, dialog.Confirm, GetParam());
  // No action here, just a wait: the steps end once both the question and the dialog are gone.
  steps.then(
      "the question answered and the dialog closed",
      [&dialog]() { return !realinput::visibleWindow(kQuestionTitle) && !dialog.isVisible(); }, nullptr);

  // Between Confirm and the question the images are written: the window shows that it works meanwhile (wait
  // cursor, progress text), and the question itself comes with the normal cursor.
  auto busy = []() {
    // overrideCursor() returns null while no override is set, so it is tested before its shape is
    // read.
    return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
  };
  bool busyWhilePreparing = false, busyAtQuestion = false;
  // The signal calls the lambda from inside the progress update, so it sees cursor and text in the
  // middle of the preparation, without needing a return to the event loop.
  const QMetaObject::Connection progress =
      QObject::connect(window->m_progressBar, &QProgressBar::valueChanged, [&](int) {
        if (!realinput::visibleWindow(kQuestionTitle) &&
            window->m_statusLabel->text() == "Preparing the images for DeepMedic" && busy())
          busyWhilePreparing = true;
      });
  QTimer questionWatch;
  // The modal question runs an event loop of its own, so this timer keeps firing while the box is
  // up.
  QObject::connect(&questionWatch, &QTimer::timeout, [&]() {
    if (realinput::visibleWindow(kQuestionTitle) && busy())
      busyAtQuestion = true;
  });
  questionWatch.start(20);
  // The result is kept and asserted later, so that the watchers are stopped first. The progress
  // bar outlives this function, and the connected lambda refers to its local variables.
  const bool ran = steps.run();
  QObject::disconnect(progress);
  questionWatch.stop();
  ASSERT_TRUE(ran) << steps.failure();
  EXPECT_TRUE(busyWhilePreparing) << "nothing showed that the run was being prepared";
  EXPECT_FALSE(busyAtQuestion) << "the question came with the wait cursor";

  const auto calls = log.calls("DeepMedic");
  // Preparation comes before the question, so the busy check above holds for Cancel too; what must
  // be absent is the program call and the mask.
  if (GetParam() == Answer::ClickCancel) {
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(window->isMaskDefined());
    return;
  }
  // Confirm got three clicks, two before the question and one during it, and they must lead to one
  // run.
  ASSERT_EQ(calls.size(), 1u) << "exactly one run";
  EXPECT_EQ(calls[0][0], "-md");
  EXPECT_EQ(calls[0][3], out);
  EXPECT_TRUE(window->isMaskDefined()) << "the result is the label mask";
  EXPECT_EQ(window->m_progressBar->value(), 100);
  EXPECT_EQ(window->m_runningApplications.load(), 0);
}

TEST_P(OutsideRealInputTest, PipelineRunsOnce) {
  // The pipeline stand-in records its calls, one line each, in a file of its own.
  const std::string callFile = dir / "pipeline calls";
  setenv("GLIMRA_STANDIN_CALLS", callFile.c_str(), 1);
  const std::string out = dir / "pipeline out";
  fs::create_directories(out);
  fGlimraSegmentation& dialog = window->glimraDialog();
  realinput::Steps steps;
  addMenuSteps(steps, "Glimra Pipeline");
  steps.then(
      "the pipeline dialog", [&dialog]() { return dialog.isVisible(); },
      [&]() {
        // The fields are set T1CE first, whereas images starts with T1, hence index 1 before index
        // 0.
        dialog.m_t1ceImageEdit->setText(QString::fromStdString(images[1]));
        dialog.m_t1ImageEdit->setText(QString::fromStdString(images[0]));
        dialog.m_t2ImageEdit->setText(QString::fromStdString(images[2]));
        dialog.m_flImageEdit->setText(QString::fromStdString(images[3]));
        dialog.m_outputFolderEdit->setText(QString::fromStdString(out));
      });
  addConfirmAndAnswerSteps(steps, &dialog, dialog.confirmButton, GetParam());
  steps.then(
      "the question answered and the dialog closed",
      [&dialog]() { return !realinput::visibleWindow(kQuestionTitle) && !dialog.isVisible(); }, nullptr);
  ASSERT_TRUE(steps.run()) << steps.failure();

  unsetenv("GLIMRA_STANDIN_CALLS");
  // Without a run the file is not created, so a missing file reads as no calls; that is what
  // Cancel expects.
  const std::string calls = testsupport::exists(callFile) ? testsupport::readFile(callFile) : std::string();
  if (GetParam() == Answer::ClickCancel) {
    EXPECT_EQ(calls, "");
    return;
  }
  // The whole content is compared, so a second run would add a second line and fail.
  EXPECT_EQ(calls, "-t1\t" + images[0] + "\t-t1c\t" + images[1] + "\t-t2\t" + images[2] + "\t-fl\t" + images[3] +
                       "\t-o\t" + out + "\n")
      << "exactly one run";
  EXPECT_EQ(window->m_runningApplications.load(), 0);
  // The results are not loaded: the status bar says the run ended and where they are.
  EXPECT_EQ(window->m_statusLabel->text().toStdString(), "Glimra Pipeline finished; its results are in " + out);
  EXPECT_EQ(window->m_progressBar->value(), 100);
}

// The name function makes test names end in the answer, such as ClickOk, where gtest would
// otherwise use a plain index.
INSTANTIATE_TEST_SUITE_P(Answers, OutsideRealInputTest,
                         ::testing::Values(Answer::ClickOk, Answer::ReturnKey, Answer::ClickCancel),
                         [](const ::testing::TestParamInfo<Answer>& info) {
                           switch (info.param) {
                             case Answer::ClickOk:
                               return std::string("ClickOk");
                             case Answer::ReturnKey:
                               return std::string("ReturnKey");
                             // Covers ClickCancel and gives every path a return value.
                             default:
                               return std::string("ClickCancel");
                           }
                         });

}  // namespace
