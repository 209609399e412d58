// The pipeline, DeepMedic and registration dialogs: their checks and messages, the names they propose,
// the re-use of a stored registration, and the one signal each emits.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <memory>

#include "GuiTestHelpers.h"
#include "OutsideTestSupport.h"
#include "TestSupport.h"
#include "fDeepMedicDialog.h"
#include "fGlimraSegmentation.h"
#include "fRegistrationDialog.h"

namespace {

using outsidetest::RecordedBoxes;
using outsidetest::ScriptedChooser;

using Calls = std::shared_ptr<std::vector<std::vector<std::string>>>;

Calls recordPipelineCalls(fGlimraSegmentation& dialog) {
  auto calls = std::make_shared<std::vector<std::vector<std::string>>>();
  QObject::connect(&dialog, &fGlimraSegmentation::RunGlimraPipeline,
                   [calls](std::string t1ce, std::string t1, std::string t2, std::string fl, std::string out) {
                     calls->push_back({t1ce, t1, t2, fl, out});
                   });
  return calls;
}

Calls recordDeepMedicCalls(fDeepMedicDialog& dialog) {
  auto calls = std::make_shared<std::vector<std::vector<std::string>>>();
  QObject::connect(&dialog, &fDeepMedicDialog::RunDeepMedic, [calls](std::string model, std::string out) {
    calls->push_back({model, out});
  });
  return calls;
}

struct RegistrationCall {
  std::string fixed;
  std::vector<std::string> inputs, outputs, matrices;
  std::string metrics;
  bool rigid, affine, deform;
  std::string radii, iterations;
};

std::shared_ptr<std::vector<RegistrationCall>> recordRegistrationCalls(fRegistrationDialog& dialog) {
  auto calls = std::make_shared<std::vector<RegistrationCall>>();
  QObject::connect(
      &dialog, &fRegistrationDialog::RegistrationSignal,
      [calls](std::string fixed, std::vector<std::string> inputs, std::vector<std::string> outputs,
              std::vector<std::string> matrices, std::string metrics, bool rigid, bool affine, bool deform,
              std::string radii, std::string iterations) {
        calls->push_back({fixed, inputs, outputs, matrices, metrics, rigid, affine, deform, radii, iterations});
      });
  return calls;
}

// ---- pipeline dialog ----

TEST(GlimraDialog, FirstEmptyFieldIsReportedInFieldOrder) {
  struct Case {
    std::array<const char*, 5> texts;  // T1CE, T1, T2, FL, output
    const char* message;
  };
  const Case cases[] = {
      {{"", "", "", "", ""}, "Please specify the T1CE Image."},
      {{"a", "", "c", "d", "e"}, "Please specify the T1 Image."},
      {{"a", "b", "", "", ""}, "Please specify the T2 Image."},
      {{"a", "b", "c", "", "e"}, "Please specify the FL Image."},
      {{"a", "b", "c", "d", ""}, "Please specify the output file."},
  };
  for (const Case& c : cases) {
    fGlimraSegmentation dialog;
    QLineEdit* fields[] = {dialog.m_t1ceImageEdit, dialog.m_t1ImageEdit, dialog.m_t2ImageEdit, dialog.m_flImageEdit,
                           dialog.m_outputFolderEdit};
    for (int i = 0; i < 5; ++i)
      fields[i]->setText(c.texts[i]);
    const auto sent = recordPipelineCalls(dialog);
    RecordedBoxes boxes;
    dialog.show();
    dialog.ConfirmButtonPressed();
    ASSERT_EQ(boxes.boxes.size(), 1u) << c.message;
    EXPECT_EQ(boxes.boxes[0].text, c.message);
    EXPECT_EQ(boxes.boxes[0].title, "Error");
    EXPECT_EQ(boxes.boxes[0].parent, &dialog);
    EXPECT_TRUE(sent->empty());
    EXPECT_TRUE(dialog.isVisible()) << "a failed check leaves the dialog open";
  }
}

TEST(GlimraDialog, ConfirmSendsTypedPathsInOrderAndCloses) {
  fGlimraSegmentation dialog;
  dialog.m_t1ceImageEdit->setText("/no/such/t1ce.nii.gz");
  dialog.m_t1ImageEdit->setText("  ");  // blanks are a text
  dialog.m_t2ImageEdit->setText("t2 with blank.nii.gz");
  dialog.m_flImageEdit->setText("/x/fl.nii");
  dialog.m_outputFolderEdit->setText("/out");
  const auto sent = recordPipelineCalls(dialog);
  RecordedBoxes boxes;
  dialog.show();
  dialog.ConfirmButtonPressed();
  EXPECT_TRUE(boxes.boxes.empty());
  ASSERT_EQ(sent->size(), 1u);
  EXPECT_EQ(sent->front(),
            (std::vector<std::string>{"/no/such/t1ce.nii.gz", "  ", "t2 with blank.nii.gz", "/x/fl.nii", "/out"}));
  EXPECT_FALSE(dialog.isVisible());
  // The fields are kept for the next opening.
  EXPECT_EQ(dialog.m_t1ceImageEdit->text(), "/no/such/t1ce.nii.gz");
}

TEST(GlimraDialog, ChoosersOpenWhereTheLastChoiceWasMade) {
  testsupport::TempDir dir;
  testsupport::makeDirs(dir / "out");
  fGlimraSegmentation dialog;
  dialog.m_startFolder = "/start";
  ScriptedChooser chooser;
  chooser.answers = {"/data/p1/t1.nii.gz", "", QString::fromStdString(dir / "out")};
  RecordedBoxes boxes;
  dialog.OpenInputT1Image();
  dialog.OpenInputT2Image();  // cancelled
  dialog.SelectOutputDirectory();
  ASSERT_EQ(chooser.requests.size(), 3u);
  EXPECT_EQ(chooser.requests[0].startDirectory, "/start");
  EXPECT_EQ(chooser.requests[0].kind, norvid::ChooserRequest::Kind::ExistingFile);
  EXPECT_EQ(chooser.requests[0].filter, "Images (*.nii.gz *.nii *.dcm)");
  EXPECT_EQ(chooser.requests[1].startDirectory, "/data/p1/");
  EXPECT_EQ(chooser.requests[2].startDirectory, "/data/p1/") << "a cancelled chooser keeps the start folder";
  EXPECT_EQ(chooser.requests[2].kind, norvid::ChooserRequest::Kind::ExistingDirectory);
  EXPECT_EQ(dialog.m_t1ImageEdit->text(), "/data/p1/t1.nii.gz");
  EXPECT_EQ(dialog.m_t2ImageEdit->text(), "");
  EXPECT_EQ(dialog.m_outputFolderEdit->text(), QString::fromStdString(dir / "out"));
  EXPECT_EQ(dialog.m_startFolder, QString::fromStdString(dir / "out"));
  EXPECT_EQ(boxes.texts(), QStringList({"No file selected; please try again"}));
}

// ---- DeepMedic dialog ----

class DeepMedicDialogTest : public ::testing::Test {
 protected:
  fDeepMedicDialog dialog;
  QString base() const { return QString::fromStdString(dialog.m_modelBaseFolder); }
};

TEST_F(DeepMedicDialogTest, ModelTypesShowTheirFolders) {
  EXPECT_EQ(base(), QString::fromStdString(testsupport::buildDir() + "data/deepMedic/saved_models"));
  struct Case {
    int type;
    QString suffix;
    bool readOnly;
    QAbstractButton* checked;
  };
  const Case cases[] = {
      {0, "/brainTumorSegmentation/", true, dialog.brainTumorSegmentationButton},
      {1, "/skullStripping/", true, dialog.skullStrippingButton},
      {2, "", false, dialog.customButton},
  };
  for (const Case& c : cases) {
    dialog.SetDefaultModel(c.type);
    EXPECT_EQ(dialog.modelDirName->text(), base() + c.suffix) << c.type;
    EXPECT_EQ(dialog.modelDirName->isReadOnly(), c.readOnly) << c.type;
    EXPECT_TRUE(c.checked->isChecked()) << c.type;
    int checkedCount = 0;
    for (auto* b : {dialog.brainTumorSegmentationButton, dialog.skullStrippingButton, dialog.customButton})
      checkedCount += b->isChecked() ? 1 : 0;
    EXPECT_EQ(checkedCount, 1);
  }
  dialog.SetDefaultModel(1);
  dialog.SetDefaultModel(3);
  EXPECT_EQ(dialog.modelDirName->text(), base() + "/skullStripping/");
  EXPECT_TRUE(dialog.skullStrippingButton->isChecked());
}

TEST_F(DeepMedicDialogTest, ClickingCustomGivesAnEditableBaseFolder) {
  dialog.show();
  dialog.SetDefaultModel(0);
  dialog.customButton->click();
  EXPECT_EQ(dialog.modelDirName->text(), base());
  EXPECT_FALSE(dialog.modelDirName->isReadOnly());
  dialog.brainTumorSegmentationButton->click();
  EXPECT_EQ(dialog.modelDirName->text(), base() + "/brainTumorSegmentation/");
  EXPECT_TRUE(dialog.modelDirName->isReadOnly());
}

TEST_F(DeepMedicDialogTest, EmptyFieldsAreReportedOutputFirst) {
  const auto sent = recordDeepMedicCalls(dialog);
  dialog.SetDefaultModel(2);
  dialog.modelDirName->clear();
  dialog.outputDirName->clear();
  {
    RecordedBoxes boxes;
    dialog.ConfirmButtonPressed();
    EXPECT_EQ(boxes.texts(), QStringList({"Please specify the output directory."}));
    EXPECT_EQ(boxes.boxes[0].parent, &dialog);
  }
  dialog.outputDirName->setText("/out");
  {
    RecordedBoxes boxes;
    dialog.ConfirmButtonPressed();
    EXPECT_EQ(boxes.texts(), QStringList({"Please specify the model directory."}));
  }
  EXPECT_TRUE(sent->empty());
}

TEST_F(DeepMedicDialogTest, ChosenModelFolderIsSentUntilTheTypeIsChosenAgain) {
  testsupport::TempDir dir;
  testsupport::makeDirs(dir / "out");
  dialog.SetDefaultModel(1);
  dialog.m_startFolder = "/start";
  ScriptedChooser chooser;
  chooser.answers = {"/models/mine", QString::fromStdString(dir / "out"), ""};
  RecordedBoxes boxes;
  dialog.SelectModelDirectory();
  EXPECT_EQ(chooser.requests[0].startDirectory, base() + "/skullStripping/");
  dialog.SelectOutputDirectory();
  EXPECT_EQ(chooser.requests[1].startDirectory, "/start");
  EXPECT_EQ(dialog.m_startFolder, QString::fromStdString(dir / "out"));
  dialog.SelectOutputDirectory();  // cancelled
  EXPECT_EQ(boxes.texts(), QStringList({"No folder selected; please try again"}));
  EXPECT_EQ(dialog.outputDirName->text(), QString::fromStdString(dir / "out"));
  EXPECT_TRUE(dialog.skullStrippingButton->isChecked());
  EXPECT_TRUE(dialog.modelDirName->isReadOnly());

  const auto sent = recordDeepMedicCalls(dialog);
  dialog.show();
  dialog.ConfirmButtonPressed();
  ASSERT_EQ(sent->size(), 1u);
  EXPECT_EQ(sent->front(), (std::vector<std::string>{"/models/mine", dir / "out"}));
  EXPECT_FALSE(dialog.isVisible());

  dialog.SetDefaultModel(1);  // the next opening
  EXPECT_EQ(dialog.modelDirName->text(), base() + "/skullStripping/");
  EXPECT_EQ(dialog.outputDirName->text(), QString::fromStdString(dir / "out"));
}

// ---- registration dialog ----

class RegistrationDialogTest : public ::testing::Test {
 protected:
  fRegistrationDialog dialog;
  testsupport::TempDir dir;

  // Chooses moving image `row` (0-based) through the scripted chooser.
  void chooseMoving(int row, const std::string& path) {
    ScriptedChooser chooser;
    chooser.answers = {QString::fromStdString(path)};
    void (fRegistrationDialog::*choosers[])() = {
        &fRegistrationDialog::SelectMovingFile1, &fRegistrationDialog::SelectMovingFile2,
        &fRegistrationDialog::SelectMovingFile3, &fRegistrationDialog::SelectMovingFile4,
        &fRegistrationDialog::SelectMovingFile5};
    (dialog.*choosers[row])();
  }
  std::string text(QLineEdit* field) const { return field->text().toStdString(); }
};

TEST_F(RegistrationDialogTest, ProposedMatrixAndOutputNames) {
  struct Case {
    bool keepMatrix;
    std::string moving;
    std::string matrix;
    std::string output;
  };
  const Case cases[] = {
      {true, "/data/p1/t1.nii.gz", "/data/p1/t1_reg_to_atlas.mat", "/data/p1/t1_reg_to_atlas.nii.gz"},
      {false, "/data/p1/t1.nii.gz", "/data/p1/t1_reg_to_remove_atlas.mat", "/data/p1/t1_reg_to_atlas.nii.gz"},
      {true, "/data/p2/scan", "/data/p2/scan_reg_to_atlas.mat", "/data/p2/scan_reg_to_atlas"},
      {true, "/data/p3/a.b.nii", "/data/p3/a_reg_to_atlas.mat", "/data/p3/a_reg_to_atlas.b.nii"},
  };
  dialog.fixedFileName->setText("/data/atlas.nii.gz");
  for (const Case& c : cases) {
    dialog.matrixRadioButton->setChecked(c.keepMatrix);
    chooseMoving(0, c.moving);
    EXPECT_EQ(text(dialog.movingInputImage[0]), c.moving);
    EXPECT_EQ(text(dialog.matrixFileName[0]), c.matrix);
    EXPECT_EQ(text(dialog.outputImageName[0]), c.output);
  }
  EXPECT_EQ(dialog.m_startFolder, "/data/p3");
}

TEST_F(RegistrationDialogTest, UnkeptMatrixIsHiddenAndItsThrowAwayNameSent) {
  dialog.show();
  dialog.matrixRadioButton->click();  // uncheck: a user click
  EXPECT_FALSE(dialog.matrixRadioButton->isChecked());
  EXPECT_TRUE(dialog.matrixGroupBox->isHidden());
  dialog.fixedFileName->setText("/d/fixed.nii.gz");
  chooseMoving(0, "/d/m.nii.gz");
  dialog.matrixRadioButton->setChecked(true);  // changed afterwards: the name stays
  const auto sent = recordRegistrationCalls(dialog);
  dialog.ConfirmButtonPressed();
  ASSERT_EQ(sent->size(), 1u);
  EXPECT_EQ(sent->front().matrices, std::vector<std::string>({"/d/m_reg_to_remove_fixed.mat"}));
}

TEST_F(RegistrationDialogTest, MovingChoiceWithoutFixedImageWarns) {
  ScriptedChooser chooser;
  RecordedBoxes boxes;
  dialog.SelectMovingFile1();
  dialog.SelectMatrixFile2();
  dialog.SelectMovingOutputFile3();
  EXPECT_TRUE(chooser.requests.empty()) << "no chooser opens";
  ASSERT_EQ(boxes.boxes.size(), 3u);
  for (const auto& box : boxes.boxes) {
    EXPECT_EQ(box.text, "Select fixed image first!");
    EXPECT_EQ(box.title, "Warning!");
    EXPECT_EQ(box.parent, &dialog);
  }
  EXPECT_EQ(dialog.focusWidget(), dialog.fixedFileName);
}

TEST_F(RegistrationDialogTest, ConfirmChecksFixedFieldAndListLengths) {
  const auto sent = recordRegistrationCalls(dialog);
  dialog.movingInputImage[0]->setText("/m.nii.gz");
  dialog.outputImageName[0]->setText("/o.nii.gz");
  dialog.matrixFileName[0]->setText("/x.mat");
  {
    RecordedBoxes boxes;
    dialog.ConfirmButtonPressed();
    EXPECT_EQ(boxes.texts(), QStringList({"Fixed file cannot be empty"}));
    EXPECT_EQ(boxes.boxes[0].parent, nullptr);
    EXPECT_EQ(dialog.focusWidget(), dialog.fixedFileName);
  }
  dialog.fixedFileName->setText("/f.nii.gz");
  const QString countMessage = "Number of input, output and matrix file names do not match. Please check the fields.";
  dialog.movingInputImage[0]->clear();  // all moving fields empty
  {
    RecordedBoxes boxes;
    dialog.ConfirmButtonPressed();
    EXPECT_EQ(boxes.texts(), QStringList({countMessage}));
  }
  dialog.movingInputImage[0]->setText("/m.nii.gz");
  dialog.matrixFileName[3]->setText("/hidden-row.mat");  // hidden rows count like shown ones
  {
    RecordedBoxes boxes;
    dialog.ConfirmButtonPressed();
    EXPECT_EQ(boxes.texts(), QStringList({countMessage}));
  }
  EXPECT_TRUE(sent->empty());
}

TEST_F(RegistrationDialogTest, ListsAreBuiltPerGroupAndSentWithTheOptions) {
  dialog.fixedFileName->setText("/f.nii.gz");
  dialog.movingInputImage[1]->setText("/moving2.nii.gz");
  dialog.outputImageName[0]->setText("/out1.nii.gz");
  dialog.matrixFileName[0]->setText("/mat1.mat");
  dialog.metricComboBox->setCurrentIndex(2);
  dialog.nccRadius->setText("3x3x3");
  dialog.iterations->setText("10x5x1");
  dialog.show();
  dialog.deformRadioButton->click();
  const auto sent = recordRegistrationCalls(dialog);
  dialog.ConfirmButtonPressed();
  ASSERT_EQ(sent->size(), 1u);
  const RegistrationCall& a = sent->front();
  EXPECT_EQ(a.fixed, "/f.nii.gz");
  EXPECT_EQ(a.inputs, std::vector<std::string>({"/moving2.nii.gz"}));
  EXPECT_EQ(a.outputs, std::vector<std::string>({"/out1.nii.gz"}));
  EXPECT_EQ(a.matrices, std::vector<std::string>({"/mat1.mat"}));
  EXPECT_EQ(a.metrics, "NCC");
  EXPECT_FALSE(a.rigid);
  EXPECT_FALSE(a.affine);
  EXPECT_TRUE(a.deform);
  EXPECT_EQ(a.radii, "3x3x3");
  EXPECT_EQ(a.iterations, "10x5x1");
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(RegistrationDialogTest, ModeFlagsFollowTheCheckedButton) {
  dialog.show();
  struct Case {
    QAbstractButton* button;
    bool affine, rigid, deform;
  };
  const Case cases[] = {{dialog.rigidRadioButton, false, true, false},
                        {dialog.deformRadioButton, false, false, true},
                        {dialog.affineRadioButton, true, false, false},
                        {dialog.deformRadioButton, false, false, true}};
  for (const Case& c : cases) {
    c.button->click();
    EXPECT_TRUE(c.button->isChecked());
    EXPECT_EQ(dialog.m_affineMode, c.affine);
    EXPECT_EQ(dialog.m_rigidMode, c.rigid);
    EXPECT_EQ(dialog.m_deformMode, c.deform);
  }
}

TEST_F(RegistrationDialogTest, PlusShowsRowsTwoToFiveAndCountsFromTheCheckBox) {
  dialog.show();
  auto shown = [&](int row) { return !dialog.movingInputImage[row]->isHidden(); };
  EXPECT_TRUE(shown(0));
  for (int row = 1; row < 5; ++row)
    EXPECT_FALSE(shown(row));
  for (int click = 1; click <= 5; ++click) {
    dialog.addMoreImages();
    for (int row = 1; row < 5; ++row) {
      EXPECT_EQ(shown(row), row <= click) << "click " << click << " row " << row + 1;
      EXPECT_EQ(!dialog.matrixFileName[row]->isHidden(), row <= click);
      EXPECT_EQ(!dialog.outputImageName[row]->isHidden(), row <= click);
    }
  }
  dialog.ResetButtonPressed();
  dialog.addMoreImages();             // row 2
  dialog.addMoreImages();             // row 3
  dialog.matrixRadioButton->click();  // count back to 0
  EXPECT_EQ(dialog.m_addedRows, 0);
  dialog.addMoreImages();
  dialog.addMoreImages();
  EXPECT_FALSE(shown(3)) << "rows already shown are counted again";
  dialog.addMoreImages();
  EXPECT_TRUE(shown(3));
}

TEST_F(RegistrationDialogTest, ResetRestoresDefaultsButKeepsTheCheckBox) {
  dialog.show();
  dialog.fixedFileName->setText("/f");
  dialog.addMoreImages();
  dialog.movingInputImage[1]->setText("/m2");
  dialog.matrixFileName[1]->setText("/x2");
  dialog.outputImageName[0]->setText("/o1");
  dialog.metricComboBox->setCurrentIndex(3);
  dialog.nccRadius->setText("1x1x1");
  dialog.iterations->setText("1x1x1");
  dialog.rigidRadioButton->click();
  dialog.matrixRadioButton->click();
  dialog.ResetButtonPressed();
  EXPECT_EQ(dialog.metricComboBox->currentText(), "NMI(Default)");
  EXPECT_EQ(dialog.m_metric, "NMI");
  EXPECT_EQ(dialog.nccRadius->text(), "5x5x5");
  EXPECT_EQ(dialog.m_radii, "5x5x5");
  EXPECT_EQ(dialog.iterations->text(), "100x50x5");
  EXPECT_EQ(dialog.m_iterations, "100x50x5");
  EXPECT_TRUE(dialog.affineRadioButton->isChecked());
  EXPECT_TRUE(dialog.m_affineMode);
  EXPECT_FALSE(dialog.m_rigidMode);
  EXPECT_EQ(dialog.fixedFileName->text(), "");
  for (int row = 0; row < 5; ++row) {
    EXPECT_EQ(dialog.movingInputImage[row]->text(), "");
    EXPECT_EQ(dialog.matrixFileName[row]->text(), "");
    EXPECT_EQ(dialog.outputImageName[row]->text(), "");
    if (row > 0) {
      EXPECT_TRUE(dialog.movingInputImage[row]->isHidden());
    }
  }
  EXPECT_FALSE(dialog.matrixRadioButton->isChecked());
  EXPECT_TRUE(dialog.matrixGroupBox->isHidden());
}

TEST_F(RegistrationDialogTest, RadiusAndIterationsAcceptOnlyThreeNumbersUpTo100) {
  dialog.show();
  struct Case {
    QString typed;
    QString kept;
  };
  const Case cases[] = {{"101x5x5", "10x5x5"}, {"5y5y5", "55"}, {"5x5", "5x5"}, {"100x0x99", "100x0x99"}};
  for (const Case& c : cases) {
    for (QLineEdit* field : {dialog.nccRadius, dialog.iterations}) {
      field->clear();
      QTest::keyClicks(field, c.typed);
      EXPECT_EQ(field->text(), c.kept) << c.typed.toStdString();
    }
    EXPECT_EQ(dialog.m_radii, c.kept.toStdString());
    EXPECT_EQ(dialog.m_iterations, c.kept.toStdString());
  }
}

TEST_F(RegistrationDialogTest, MetricEnablesTheRadiusForNccOnly) {
  const char* words[] = {"NMI", "MI", "NCC", "SSD"};
  for (int index : {2, 1, 3, 0, 2}) {
    dialog.metricComboBox->setCurrentIndex(index);
    EXPECT_EQ(dialog.m_metric, words[index]);
    EXPECT_EQ(dialog.nccRadius->isEnabled(), index == 2);
    EXPECT_EQ(dialog.nccRadiusLabel->isEnabled(), index == 2);
  }
}

// A stored run for moving image <dir>/m.nii.gz against <dir>/atlas.nii.gz.
struct StoredRun {
  const char* line;
  int metricIndex;
  const char* radius;
  QAbstractButton* (*mode)(fRegistrationDialog&);
  const char* iterations;
};

TEST_F(RegistrationDialogTest, StoredParametersAreReusedOnYes) {
  const StoredRun runs[] = {
      {"/stored/fixed.nii.gz,NCC,2x2x2,Deformable,20x10x5,1700000000\n", 2, "2x2x2",
       [](fRegistrationDialog& d) -> QAbstractButton* { return d.deformRadioButton; }, "20x10x5"},
      {"/stored/fixed.nii.gz,SSD,Affine,30x20x10,1700000000\n", 3, "5x5x5",
       [](fRegistrationDialog& d) -> QAbstractButton* { return d.affineRadioButton; }, "30x20x10"},
      {"/stored/fixed.nii.gz,MI,Rigid,1x2x3,1700000000\n", 1, "5x5x5",
       [](fRegistrationDialog& d) -> QAbstractButton* { return d.rigidRadioButton; }, "1x2x3"},
  };
  for (const StoredRun& run : runs) {
    fRegistrationDialog fresh;
    testsupport::writeFile(dir / "m_reg_to_atlas.txt", run.line);
    testsupport::writeFile(dir / "m_reg_to_atlas.mat", "1 0 0 0\n");
    fresh.fixedFileName->setText(QString::fromStdString(dir / "atlas.nii.gz"));
    QString question;
    guitest::answerNextModal([&question](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      question = box->windowTitle() + "|" + box->text();
      box->button(QMessageBox::Yes)->click();
    });
    ScriptedChooser chooser;
    chooser.answers = {QString::fromStdString(dir / "m.nii.gz")};
    fresh.SelectMovingFile1();
    EXPECT_EQ(question,
              "Warning!!|A transformation matrix is already present from for this moving image. Do you want to "
              "re-use those parameters?");
    EXPECT_EQ(fresh.metricComboBox->currentIndex(), run.metricIndex) << run.line;
    EXPECT_EQ(fresh.nccRadius->text(), run.radius);
    EXPECT_EQ(fresh.fixedFileName->text(), "/stored/fixed.nii.gz");
    EXPECT_TRUE(run.mode(fresh)->isChecked()) << run.line;
    EXPECT_EQ(fresh.iterations->text(), run.iterations);
    EXPECT_EQ(fresh.m_iterations, run.iterations);
    EXPECT_EQ(fresh.m_radii, run.radius);
    EXPECT_EQ(fresh.m_deformMode, run.mode(fresh) == fresh.deformRadioButton);
    // The names generated from the chosen image stay.
    EXPECT_EQ(text(fresh.matrixFileName[0]), dir / "m_reg_to_atlas.mat");
  }
}

TEST_F(RegistrationDialogTest, AnsweringNoKeepsTheGeneratedFields) {
  testsupport::writeFile(dir / "m_reg_to_atlas.txt", "/stored.nii.gz,NCC,2x2x2,Rigid,20x10x5,1\n");
  testsupport::writeFile(dir / "m_reg_to_atlas.mat", "");
  dialog.fixedFileName->setText(QString::fromStdString(dir / "atlas.nii.gz"));
  guitest::answerNextModal([](QWidget* modal) { qobject_cast<QMessageBox*>(modal)->button(QMessageBox::No)->click(); });
  chooseMoving(0, dir / "m.nii.gz");
  EXPECT_EQ(text(dialog.fixedFileName), dir / "atlas.nii.gz");
  EXPECT_EQ(dialog.m_metric, "NMI");
  EXPECT_TRUE(dialog.affineRadioButton->isChecked());
  EXPECT_EQ(text(dialog.outputImageName[0]), dir / "m_reg_to_atlas.nii.gz");
}

TEST_F(RegistrationDialogTest, UnusableStoredParametersAreReportedNotReused) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    QString message;
  };
  const std::string parameterFile = dir / "m_reg_to_atlas.txt";
  const Case cases[] = {
      {"unreadable", [](const std::string& p) { testsupport::makeDirs(p); },
       "File '" + QString::fromStdString(parameterFile) + "' not found."},
      {"too few fields", [](const std::string& p) { testsupport::writeFile(p, "/stored.nii.gz,NCC,2x2x2\n"); },
       "The registration parameter file '" + QString::fromStdString(parameterFile) +
           "' is incomplete; its parameters cannot be re-used."},
  };
  for (const Case& c : cases) {
    testsupport::removeAll(parameterFile);
    c.make(parameterFile);
    testsupport::writeFile(dir / "m_reg_to_atlas.mat", "");
    fRegistrationDialog fresh;
    fresh.fixedFileName->setText(QString::fromStdString(dir / "atlas.nii.gz"));
    bool asked = false;
    QPointer<QTimer> timer = guitest::answerNextModal([](QWidget* w) { w->close(); }, &asked);
    RecordedBoxes boxes;
    {
      ScriptedChooser chooser;
      chooser.answers = {QString::fromStdString(dir / "m.nii.gz")};
      fresh.SelectMovingFile1();
    }
    // A real box would have been answered while it blocked the call; one posted for later shows now.
    static_cast<void>(QTest::qWaitFor([&asked] { return asked; }, 300));
    delete timer.data();
    EXPECT_FALSE(asked) << c.what;
    EXPECT_EQ(boxes.texts(), QStringList({c.message})) << c.what;
    EXPECT_EQ(fresh.m_metric, "NMI");
    EXPECT_EQ(text(fresh.fixedFileName), dir / "atlas.nii.gz");
    EXPECT_EQ(text(fresh.matrixFileName[0]), dir / "m_reg_to_atlas.mat");
  }
}

}  // namespace
