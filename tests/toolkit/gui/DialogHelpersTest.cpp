// The error box and the choosers: what they show, what they return, and the message after a
// cancelled choice. Most cases answer through the responders; a few answer the real dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "DialogHelpers.h"

namespace {

// A copy of what a box looked like, taken while the box exists, because the box itself is gone by
// the time a test compares. `parent` is compared by address and not followed.
struct ShownBox {
  QString text;
  QString title;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QWidget* parent = nullptr;
  bool deleteOnClose = false;
};

// Records every box instead of running it; restores the real dialogs when it goes.
class BoxRecorder {
 public:
  // The responder keeps `this`, so a recorder has to stay at its address for as long as it is
  // installed.
  BoxRecorder() {
    norvid::setMessageBoxResponder([this](QMessageBox& box) {
      shown.push_back({box.text(), box.windowTitle(), box.icon(), box.standardButtons(), box.parentWidget(),
                       box.testAttribute(Qt::WA_DeleteOnClose)});
      // The pointer turns null when the box is destroyed, which lets a test detect a box that
      // outlives its call.
      last = &box;
    });
  }
  // Clearing leaves no responder at all; it does not bring back an earlier one, so two recorders
  // must not overlap.
  ~BoxRecorder() { norvid::setMessageBoxResponder(nullptr); }
  std::vector<ShownBox> shown;
  QPointer<QMessageBox> last;
};

// Gives the same text to each chooser request and keeps the requests in call order. An empty text
// plays a cancelled dialog.
class ChooserAnswer {
 public:
  explicit ChooserAnswer(QString answer) {
    norvid::setChooserResponder([this, answer](const norvid::ChooserRequest& r) {
      requests.push_back(r);
      return answer;
    });
  }
  ~ChooserAnswer() { norvid::setChooserResponder(nullptr); }
  std::vector<norvid::ChooserRequest> requests;
};

// Calls `answer` on the first modal widget that shows up (polling, as the real dialog blocks).
void answerNextModal(std::function<void(QWidget*)> answer) {
  // This has to be set up before the blocking call: the ticks are delivered by the dialog's own
  // event loop.
  auto* timer = new QTimer;
  timer->setInterval(20);
  QObject::connect(timer, &QTimer::timeout, [timer, answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopping comes before the answer because an answer may run an event loop itself, as the
      // wait for an active window does, and a further tick would then answer twice. The timer is
      // the sender here, so it is deleted later instead of at once.
      timer->stop();
      timer->deleteLater();
      answer(modal);
    }
  });
  timer->start();
}

TEST(ShowErrorMessage, InformationBoxWithOneOkButton) {
  BoxRecorder boxes;
  QWidget parent;
  norvid::ShowErrorMessage("Could not load the image", "Error");
  norvid::ShowErrorMessage("Mask saved", &parent, "Done");
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Could not load the image");
  EXPECT_EQ(boxes.shown[0].title, "Error");
  EXPECT_EQ(boxes.shown[0].icon, QMessageBox::Information);
  EXPECT_EQ(boxes.shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  EXPECT_EQ(boxes.shown[0].parent, nullptr);
  EXPECT_TRUE(boxes.shown[0].deleteOnClose);
  EXPECT_EQ(boxes.shown[1].parent, &parent);
  EXPECT_EQ(boxes.shown[1].title, "Done");
  EXPECT_TRUE(boxes.last.isNull()) << "the box outlives its call";
}

TEST(ShowErrorMessage, RealBoxWaitsForOkAndGoesAway) {
  QPointer<QMessageBox> seen;
  QString title;
  answerNextModal([&](QWidget* modal) {
    seen = qobject_cast<QMessageBox*>(modal);
    ASSERT_TRUE(seen);
    title = seen->windowTitle();
    seen->button(QMessageBox::Ok)->click();
  });
  norvid::ShowErrorMessage("Data Directory not found. Please re-install", "Error");
  EXPECT_EQ(title, "Error");
  // A box that deletes itself on close does so through a deferred delete event, and no event loop
  // runs here after the call, so the event is delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(seen.isNull());
}

TEST(Choosers, PassTheirRequestAndReturnTheChoice) {
  BoxRecorder boxes;
  ChooserAnswer answer("/data/case7/out.nii.gz");
  QWidget parent;
  EXPECT_EQ(norvid::selectSaveFile(&parent, "/data/case7", "mask.nii.gz", "Images (*.nii.gz)"),
            "/data/case7/out.nii.gz");
  // The folder chooser hands back a file path unchanged, so the answer is not checked against the
  // kind of request.
  EXPECT_EQ(norvid::selectExistingDirectory(&parent, "/data"), "/data/case7/out.nii.gz");
  EXPECT_EQ(norvid::selectExistingFile(nullptr, "/data", "Images (*.nii.gz *.nii *.dcm)"), "/data/case7/out.nii.gz");
  EXPECT_TRUE(boxes.shown.empty());

  ASSERT_EQ(answer.requests.size(), 3u);
  const auto& save = answer.requests[0];
  EXPECT_EQ(save.kind, norvid::ChooserRequest::Kind::SaveFile);
  EXPECT_EQ(save.parent, &parent);
  EXPECT_EQ(save.caption, "Save File");
  EXPECT_EQ(save.startDirectory, "/data/case7");
  EXPECT_EQ(save.defaultFileName, "mask.nii.gz");
  EXPECT_EQ(save.filter, "Images (*.nii.gz)");
  EXPECT_EQ(save.options, QFileDialog::Options(QFileDialog::DontResolveSymlinks));
  const auto& folder = answer.requests[1];
  EXPECT_EQ(folder.kind, norvid::ChooserRequest::Kind::ExistingDirectory);
  EXPECT_EQ(folder.caption, "Open Directory");
  EXPECT_EQ(folder.options, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
  const auto& file = answer.requests[2];
  EXPECT_EQ(file.kind, norvid::ChooserRequest::Kind::ExistingFile);
  EXPECT_EQ(file.caption, "Select File");
  EXPECT_EQ(file.filter, "Images (*.nii.gz *.nii *.dcm)");
  EXPECT_EQ(file.options, QFileDialog::Options(QFileDialog::DontResolveSymlinks));
}

TEST(Choosers, CancelShowsTheErrorBoxAndReturnsNothing) {
  const struct {
    std::function<QString()> choose;
    const char* message;
  } cases[] = {
      {[] { return norvid::selectSaveFile(nullptr, "/tmp", "mask.nii.gz", ""); }, "No file selected; please try again"},
      {[] { return norvid::selectExistingDirectory(nullptr, "/tmp"); }, "No folder selected; please try again"},
      {[] { return norvid::selectExistingFile(nullptr, "/tmp", ""); }, "No file selected; please try again"},
  };
  for (const auto& c : cases) {
    // Fresh recorders for each case keep the count at one box and clear both responders before the
    // next case.
    BoxRecorder boxes;
    ChooserAnswer cancel("");
    EXPECT_TRUE(c.choose().isEmpty());
    ASSERT_EQ(boxes.shown.size(), 1u) << c.message;
    EXPECT_EQ(boxes.shown[0].text, c.message);
    EXPECT_EQ(boxes.shown[0].title, "Error");
    EXPECT_EQ(boxes.shown[0].parent, nullptr);
  }
}

TEST(Choosers, RealDialogsCanBeCancelled) {
  const struct {
    std::function<QString()> choose;
    const char* caption;
  } cases[] = {
      {[] { return norvid::selectSaveFile(nullptr, QDir::homePath(), "mask.nii.gz", "Images (*.nii.gz)"); },
       "Save File"},
      {[] { return norvid::selectExistingDirectory(nullptr, QDir::homePath()); }, "Open Directory"},
      {[] { return norvid::selectExistingFile(nullptr, QDir::homePath(), "Images (*.nii.gz)"); }, "Select File"},
  };
  for (const auto& c : cases) {
    // With no chooser responder the real dialogs open. The box is still recorded, since the
    // message that follows the cancel would otherwise block the loop.
    BoxRecorder boxes;
    QString caption;
    // Starts as the open mode, so the save case can pass only if the lambda has read the dialog.
    QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
    answerNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) {
        ADD_FAILURE() << "unexpected " << modal->metaObject()->className();
        // Closing lets the blocked chooser call return, so a wrong widget ends as a failure and
        // not as a hang.
        modal->close();
        return;
      }
      caption = dialog->windowTitle();
      acceptMode = dialog->acceptMode();
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(c.choose().isEmpty());
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(acceptMode == QFileDialog::AcceptSave, std::string(c.caption) == "Save File");
    EXPECT_EQ(boxes.shown.size(), 1u);
  }
}

TEST(Choosers, RealSaveDialogReturnsTheTypedName) {
  // As a user does it: once the dialog is active, replace the offered name in the name field and press Return.
  QString offered;
  answerNextModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    // "fileNameEdit" is the object name of the name field in Qt's own dialog; a dialog without it
    // takes the failure path below.
    auto* name = dialog ? dialog->findChild<QLineEdit*>("fileNameEdit") : nullptr;
    if (!name) {
      ADD_FAILURE() << "unexpected " << modal->metaObject()->className();
      modal->close();
      return;
    }
    dialog->activateWindow();
    // Key presses need an active window. Where the window system does not activate the dialog in
    // time, Qt is told to treat it as active.
    if (!QTest::qWaitForWindowActive(dialog))
      QApplication::setActiveWindow(dialog);
    offered = name->text();
    // Selecting the whole text first makes the typed name replace the offered one instead of being
    // mixed with it. `offered` therefore has to be read before this step.
    QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(name, "new-mask.nii.gz");
    QTest::keyClick(name, Qt::Key_Return);
  });
  EXPECT_EQ(norvid::selectSaveFile(nullptr, QDir::homePath(), "mask.nii.gz", "").toStdString(),
            (QDir::homePath() + "/new-mask.nii.gz").toStdString());
  EXPECT_EQ(offered.toStdString(), "mask.nii.gz");
}

}  // namespace
