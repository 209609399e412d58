// The histogram-matching dialog on its own: the order of its field checks, what Confirm hands on, and how
// its choosers move the start folder.
#include <gtest/gtest.h>

#include <QTest>
#include <string>
#include <vector>

#include "PreprocessingFixtures.h"
#include "fHistoMatcher.h"

namespace {

using preproc::RecordedBoxes;
using preproc::ScriptedChoosers;

// What the dialog's signal delivered; the count tells "never sent" from "sent with empty names"
// and also shows a signal sent twice.
struct Emitted {
  int count = 0;
  std::string reference, input, output;
};

// The connection keeps a reference to `emitted`, which must therefore stay alive for as long as
// the dialog can still send the signal.
void record(fHistoMatcher& dialog, Emitted& emitted) {
  QObject::connect(&dialog, &fHistoMatcher::RunHistogramMatching,
                   [&emitted](const std::string r, const std::string i, const std::string o) {
                     ++emitted.count;
                     emitted.reference = r;
                     emitted.input = i;
                     emitted.output = o;
                   });
}

// One press of Confirm: the three field texts and the message expected for them.
struct ConfirmCase {
  const char* reference;
  const char* input;
  const char* output;
  const char* message;  // empty: the names are handed on
};

TEST(HistoMatcherDialog, ConfirmChecksTheFieldsInOrderAndHandsOnAllThree) {
  // The first row leaves all fields empty and still expects a single message, so checking stops at
  // the first gap. The last row has a non-ASCII letter in UTF-8; its text is split because the hex
  // escape would otherwise take in the following "f" as another digit.
  const std::vector<ConfirmCase> cases = {
      {"", "", "", "Please specify the reference image."},
      {"", "in.nii.gz", "out.nii.gz", "Please specify the reference image."},
      {"ref.nii.gz", "", "", "Please specify the input Image."},
      {"ref.nii.gz", "in.nii.gz", "", "Please specify the output file."},
      {"/a/r\xc3\xa9"
       "f.nii.gz",
       "in.nii.gz", "out.nii.gz", ""},
  };
  for (const ConfirmCase& c : cases) {
    SCOPED_TRACE(std::string(c.reference) + "|" + c.input + "|" + c.output);
    fHistoMatcher dialog;
    dialog.show();
    Emitted emitted;
    record(dialog, emitted);
    // Decoded from UTF-8 here and compared with the same bytes below, so the name has to come
    // through the field and the signal unchanged.
    dialog.referenceImageName->setText(QString::fromUtf8(c.reference));
    dialog.inputImageName->setText(c.input);
    dialog.outputImageName->setText(c.output);
    // In place before the click, because the message comes up while the click is being handled.
    RecordedBoxes boxes;
    QTest::mouseClick(dialog.confirm, Qt::LeftButton);
    // Tests the first character: an empty message means that Confirm should succeed.
    if (*c.message) {
      EXPECT_EQ(boxes.texts, QStringList{c.message});
      EXPECT_EQ(boxes.titles, QStringList{"Error"});
      EXPECT_EQ(emitted.count, 0);
      EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open after a message";
    } else {
      EXPECT_TRUE(boxes.texts.isEmpty());
      ASSERT_EQ(emitted.count, 1);
      EXPECT_EQ(emitted.reference, c.reference);
      EXPECT_EQ(emitted.input, c.input);
      EXPECT_EQ(emitted.output, c.output);
      EXPECT_FALSE(dialog.isVisible()) << "closed once the names are handed on";
    }
  }
}

TEST(HistoMatcherDialog, CancelClosesWithoutHandingAnythingOn) {
  fHistoMatcher dialog;
  dialog.show();
  Emitted emitted;
  record(dialog, emitted);
  // All three fields are filled, so Confirm would accept them; an empty result can then only be
  // due to Cancel.
  dialog.referenceImageName->setText("ref.nii.gz");
  dialog.inputImageName->setText("in.nii.gz");
  dialog.outputImageName->setText("out.nii.gz");
  QTest::mouseClick(dialog.Cancel, Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(emitted.count, 0);
}

TEST(HistoMatcherDialog, CancelledChooserLeavesFieldAndStartFolder) {
  fHistoMatcher dialog;
  dialog.m_startFolder = "/start/";
  dialog.referenceImageName->setText("/old/ref.nii.gz");
  dialog.outputImageName->setText("/old/out.nii.gz");
  RecordedBoxes boxes;
  // Two empty answers, one for each button pressed below, stand for cancelled choosers.
  ScriptedChoosers choosers({"", ""});
  QTest::mouseClick(dialog.referenceImageButton, Qt::LeftButton);
  QTest::mouseClick(dialog.outputImageButton, Qt::LeftButton);
  EXPECT_EQ(dialog.referenceImageName->text(), "/old/ref.nii.gz");
  EXPECT_EQ(dialog.outputImageName->text(), "/old/out.nii.gz");
  EXPECT_EQ(dialog.m_startFolder, "/start/");
  // Each cancelled chooser brings its own message, so the same text is expected twice.
  EXPECT_EQ(boxes.texts, QStringList({"No file selected; please try again", "No file selected; please try again"}));
}

// Follows the start folder through three choosers: "/start/", then "/data/subject/" after the
// reference, "/data/other/" after the input and "/results/" after the output.
TEST(HistoMatcherDialog, ChosenFileMovesTheStartFolderForTheNextChoosers) {
  fHistoMatcher dialog;
  dialog.m_startFolder = "/start/";
  RecordedBoxes boxes;
  ScriptedChoosers choosers({"/data/subject/t1.nii.gz", "/data/other/t2.nii.gz", "/results/matched.nii.gz"});
  QTest::mouseClick(dialog.referenceImageButton, Qt::LeftButton);
  QTest::mouseClick(dialog.inputImageButton, Qt::LeftButton);
  QTest::mouseClick(dialog.outputImageButton, Qt::LeftButton);
  // Stops the test here if a chooser did not open, since the requests are indexed below.
  ASSERT_EQ(choosers.requests.size(), 3u);
  EXPECT_TRUE(boxes.texts.isEmpty());

  const auto& reference = choosers.requests[0];
  EXPECT_EQ(reference.kind, norvid::ChooserRequest::Kind::ExistingFile);
  EXPECT_EQ(reference.parent, &dialog);
  EXPECT_EQ(reference.startDirectory, "/start/");
  EXPECT_EQ(reference.filter, "Images (*.nii.gz *.nii *.dcm)");

  EXPECT_EQ(choosers.requests[1].kind, norvid::ChooserRequest::Kind::ExistingFile);
  EXPECT_EQ(choosers.requests[1].startDirectory, "/data/subject/");

  const auto& output = choosers.requests[2];
  EXPECT_EQ(output.kind, norvid::ChooserRequest::Kind::SaveFile);
  EXPECT_EQ(output.startDirectory, "/data/other/");
  // The suggested name is put together from the current start folder, so it follows the input
  // image chosen just before.
  EXPECT_EQ(output.defaultFileName, "/data/other/histoMatch_output.nii.gz");

  EXPECT_EQ(dialog.referenceImageName->text(), "/data/subject/t1.nii.gz");
  EXPECT_EQ(dialog.inputImageName->text(), "/data/other/t2.nii.gz");
  EXPECT_EQ(dialog.outputImageName->text(), "/results/matched.nii.gz");
  // The save chooser moves the folder as well, not only the two that open files.
  EXPECT_EQ(dialog.m_startFolder, "/results/");
}

}  // namespace
