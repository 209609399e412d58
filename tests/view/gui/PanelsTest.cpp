// The segmentation and training panels with their model catalogues, on models folders written here.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <string>
#include <vector>
#include <filesystem>

#include "DialogHelpers.h"
#include "GuiTestHelpers.h"
#include "PanelMetrics.h"
#include "StartupGlobals.h"
#include "TestSupport.h"
#include "fDrawingPanel.h"
#include "fImagesPanel.h"
#include "fSegmentationPanel.h"
#include "fTrainingPanel.h"

namespace {

using testsupport::makeDirs;
using testsupport::writeFile;

// The values go into the text as they are, so a caller who wants YAML quotes passes them along:
// "'7'" gives the line subjects: '7'.
std::string description(const std::string& subjects, const std::string& timestamp, const std::string& architecture) {
  return "subjects: " + subjects + "\ntimestamp: " + timestamp + "\narchitecture: " + architecture + "\n";
}

// The text shown in one cell of a catalogue dialog.
QString cell(QWidget* dialog, int row, int column) {
  // A dialog with another kind of layout gives a null grid, and the test below stops there before
  // it asks for a position.
  auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
  if (!grid || !grid->itemAtPosition(row, column))
    return "<none>";
  QWidget* widget = grid->itemAtPosition(row, column)->widget();
  if (auto* label = qobject_cast<QLabel*>(widget))
    return label->text();
  // Push buttons, tick boxes and radio buttons all match here. The brackets keep a button apart
  // from a label with the same text, so an Ok button reads "[Ok]".
  if (auto* button = qobject_cast<QAbstractButton*>(widget))
    return "[" + button->text() + "]";
  return "<widget>";
}

QStringList row(QWidget* dialog, int r) {
  QStringList cells;
  for (int c = 1; c < 5; ++c)
    cells << cell(dialog, r, c);
  return cells;
}

// Looks through all levels of child widgets for an exact text. Radio buttons and tick boxes are
// not QPushButtons and cannot match; without a match the result is nullptr.
QAbstractButton* pushButton(QWidget* dialog, const QString& text) {
  for (auto* button : dialog->findChildren<QPushButton*>()) {
    if (button->text() == text)
      return button;
  }
  return nullptr;
}

// Finds a box by its text, so that tests need not assume which key a folder was given. The
// comparison is case-sensitive, which keeps "3DResUNet" and "3dresunet" apart; -1 means no such
// box.
int keyOf(const std::map<int, QCustomCheckBox*>& boxes, const QString& text) {
  for (const auto& [key, box] : boxes) {
    if (box->text() == text)
      return key;
  }
  return -1;
}

// Gives each test its own models tree: one architecture folder with five entries, two of them
// without a usable description, and two empty architecture folders. Tests may therefore delete
// from the tree freely.
class PanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(norvid::userVersionFolder);
    models = std::make_unique<testsupport::TempDir>("halvo");
    const std::string arch = *models / "3DResUNet";
    writeFile(arch + "/a.yaml", description("12", "\"2020-05-11 11:20:00\"", "3DResUNet"));
    writeFile(arch + "/B.yaml", description("'7'", "t2", "3DResUNet"));
    writeFile(arch + "/.hidden", description("1", "t3", "Hidden"));
    writeFile(arch + "/broken.yaml", "subjects: [1, 2\n");
    makeDirs(arch + "/saved_models");
    // Differs from the folder above only in case, so the tests need a file system that tells the
    // two names apart; otherwise there would be two architectures and not three.
    makeDirs(*models / "3dresunet");
    makeDirs(*models / "empty");
    folder = QString::fromStdString(models->path());
  }
  // The responder is set through a free function and outlives the panels, so it is cleared here to
  // keep one test's chosen folder out of the next.
  void TearDown() override { norvid::setChooserResponder({}); }

  std::unique_ptr<testsupport::TempDir> models;
  QString folder;
};

}  // namespace

TEST_F(PanelsTest, EveryPanelsHelpButtonShowsTheInstalledIcon) {
  fDrawingPanel drawing;
  fImagesPanel images;
  fSegmentationPanel segmentation(folder, nullptr);
  fTrainingPanel training(folder, nullptr);
  const std::vector<std::pair<const char*, QPushButton*>> buttons = {{"drawing", drawing.m_helpButton},
                                                                     {"images", images.m_helpButton},
                                                                     {"segmentation", segmentation.m_helpButton},
                                                                     {"training", training.m_helpButton}};
  for (const auto& [name, button] : buttons) {
    ASSERT_TRUE(button) << name;
    // A QIcon made from a missing file need not be null itself, so the test asks for a pixmap,
    // which is null when nothing could be loaded.
    EXPECT_FALSE(button->icon().pixmap(16, 16).isNull()) << name;
  }
}

TEST_F(PanelsTest, SegmentationPanelListsTheArchitectureFolders) {
  fSegmentationPanel panel(folder, nullptr);
  // The three folders made in SetUp; those without any model get a box too.
  ASSERT_EQ(panel.m_architectureCheckBoxes.size(), 3u);
  for (const auto& [key, box] : panel.m_architectureCheckBoxes) {
    EXPECT_EQ(box->isChecked(), box->text() == "3DResUNet") << box->text().toStdString();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->toolTip(), "Available soon in Phase 2");
    // Box and count label of an architecture share one key.
    EXPECT_EQ(panel.m_modelCountLabels.at(key)->text(), "0");
  }
  QStringList fusion;
  for (const auto& [key, box] : panel.m_fusionCheckBoxes) {
    fusion << box->text();
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
  }
  // The texts were collected in iteration order, so this fixes the order of the methods as well as
  // their names.
  EXPECT_EQ(fusion, QStringList({"Majority Voting", "SIMPLE", "STAPLE", "XGBoost"}));
  EXPECT_EQ(panel.m_taskComboBox->currentText(), "Skull Stripper");
  EXPECT_TRUE(panel.m_gpuCheckBox->isChecked());
  EXPECT_TRUE(panel.m_outputDirectoryEdit->isReadOnly());
  EXPECT_EQ(panel.m_inputDirectoryEdit->text().toStdString(), norvid::userVersionFolder);
}

TEST_F(PanelsTest, SegmentationPanelWithoutArchitectures) {
  testsupport::TempDir none("nothing");
  fSegmentationPanel panel(QString::fromStdString(none.path()), nullptr);
  EXPECT_TRUE(panel.m_architectureCheckBoxes.empty());
}

TEST_F(PanelsTest, CatalogueListsEveryEntryInByteOrderAndOkCountsTheTicks) {
  fSegmentationPanel panel(folder, nullptr);
  const int key = keyOf(panel.m_architectureCheckBoxes, "3DResUNet");
  ASSERT_GE(key, 0);
  QStringList rows[6];
  QString title;
  int maximumHeight = 0;
  // The answer must be registered before the catalogue is opened, because the modal dialog holds
  // up the call until it is closed. What the dialog shows is copied into locals and checked
  // afterwards.
  guitest::answerNextModal([&](QWidget* dialog) {
    title = dialog->windowTitle();
    maximumHeight = dialog->maximumHeight();
    for (int r = 0; r < 6; ++r)
      rows[r] = row(dialog, r);
    // Two of the five entries are ticked, so Ok must turn the count label from "0" into "2".
    panel.m_modelCheckBoxes[key][1]->setChecked(true);
    panel.m_modelCheckBoxes[key][2]->setChecked(true);
    pushButton(dialog, "Ok")->click();
  });
  panel.selectSegmentationAlgorithm(key);

  EXPECT_EQ(title, "3DResUNet Models:");
  EXPECT_EQ(rows[0],
            QStringList({"<b>No. of Subjects</b>", "<b>Timestamp</b>", "<b>Architecture</b>", "<b>Filename</b>"}));
  // Byte order puts '.' (46) before 'B' (66) and 'B' before 'a' (97). An alphabetical order that
  // ignores case would put a.yaml before B.yaml. The file without a .yaml ending is listed as
  // well.
  EXPECT_EQ(rows[1], QStringList({"1", "t3", "Hidden", ".hidden"}));
  EXPECT_EQ(rows[2], QStringList({"7", "t2", "3DResUNet", "B.yaml"}));
  EXPECT_EQ(rows[3], QStringList({"12", "2020-05-11 11:20:00", "3DResUNet", "a.yaml"}));
  EXPECT_EQ(rows[4], QStringList({"N.A.", "N.A.", "N.A.", "broken.yaml"}));
  EXPECT_EQ(rows[5], QStringList({"N.A.", "N.A.", "N.A.", "saved_models"}));
  // One unit for each of the five entries; the heading row adds nothing.
  EXPECT_EQ(maximumHeight, 5 * panelmetrics::smallWidthUnit());
  EXPECT_EQ(panel.m_modelCountLabels.at(key)->text(), "2");
  EXPECT_TRUE(panel.m_architectureCheckBoxes.at(key)->isChecked());
}

TEST_F(PanelsTest, CancelUnticksEverythingButKeepsTheCount) {
  fSegmentationPanel panel(folder, nullptr);
  const int key = keyOf(panel.m_architectureCheckBoxes, "3DResUNet");
  // A value that neither outcome could produce: counting the single tick would give "1" and a
  // reset "0", so a remaining "4" proves that Cancel left the label alone.
  panel.m_modelCountLabels.at(key)->setText("4");
  // Cancel also unticks the architecture box, and the spy checks that this happens without the
  // clickedOnInActive signal.
  QSignalSpy active(panel.m_architectureCheckBoxes.at(key), &QCustomCheckBox::clickedOnInActive);
  guitest::answerNextModal([&](QWidget* dialog) {
    panel.m_modelCheckBoxes[key][0]->setChecked(true);
    pushButton(dialog, "Cancel")->click();
  });
  panel.selectSegmentationAlgorithm(key);
  for (const auto& [r, box] : panel.m_modelCheckBoxes[key])
    EXPECT_FALSE(box->isChecked()) << r;
  EXPECT_FALSE(panel.m_architectureCheckBoxes.at(key)->isChecked());
  EXPECT_EQ(panel.m_modelCountLabels.at(key)->text(), "4");
  EXPECT_EQ(active.count(), 0);

  // Unselecting the architecture, unlike Cancel, does reset the count.
  panel.unSelectSegmentationAlgorithm(key);
  EXPECT_EQ(panel.m_modelCountLabels.at(key)->text(), "0");
}

TEST_F(PanelsTest, EmptyOrVanishedArchitectureFolderOpensNoCatalogue) {
  fSegmentationPanel panel(folder, nullptr);
  bool opened = false;
  // No dialog is expected, so the timer may still be waiting at the end. It is deleted there so
  // that it cannot answer a dialog of a later test; the QPointer turns null if the timer is
  // already gone, and deleting null does nothing.
  QPointer<QTimer> watcher = guitest::answerNextModal([](QWidget* dialog) { dialog->close(); }, &opened);
  panel.selectSegmentationAlgorithm(keyOf(panel.m_architectureCheckBoxes, "empty"));
  const int lower = keyOf(panel.m_architectureCheckBoxes, "3dresunet");
  // The box was made when the panel was built, so its key stays valid after the folder is gone.
  std::filesystem::remove(*models / "3dresunet");
  panel.selectSegmentationAlgorithm(lower);  // removed since start-up: the program goes on
  // Lets pending events run first, so that a dialog opened late would still be noticed.
  QApplication::processEvents();
  EXPECT_FALSE(opened);
  EXPECT_EQ(panel.m_modelsDialog, nullptr);
  delete watcher.data();
}

// Both panels report their compute and help buttons and fill both folder fields from the chooser.
template <typename Panel>
void checkButtons(Panel& panel) {
  int computed = 0;
  std::vector<std::string> pages;
  QObject::connect(&panel, &Panel::m_btnComputeClicked, [&]() { ++computed; });
  QObject::connect(&panel, &Panel::helpClicked_SegmentationUsage, [&](std::string page) { pages.push_back(page); });
  panel.m_computeButton->click();
  panel.m_helpButton->click();
  EXPECT_EQ(computed, 1);
  // Both panels ask for the same help page, and one click reports it once.
  EXPECT_EQ(pages, std::vector<std::string>({"gs_drawing.html"}));

  norvid::setChooserResponder([](const norvid::ChooserRequest&) { return QString("/data/cohort"); });
  // Browsing must replace text already in the input field, and the output field must change from
  // its starting folder to the same choice.
  panel.m_inputDirectoryEdit->setText("typed");
  EXPECT_EQ(panel.m_outputDirectoryEdit->text().toStdString(), norvid::userVersionFolder);
  panel.m_browseButton->click();
  EXPECT_EQ(panel.m_inputDirectoryEdit->text(), "/data/cohort");
  EXPECT_EQ(panel.m_outputDirectoryEdit->text(), "/data/cohort");
}

TEST_F(PanelsTest, ButtonsReportToTheMainWindowAndBrowseFillsBothFolders) {
  fSegmentationPanel segmentation(folder, nullptr);
  checkButtons(segmentation);
  EXPECT_EQ(segmentation.m_computeButton->text(), "Fusion + Save");
  fTrainingPanel training(folder, nullptr);
  checkButtons(training);
  EXPECT_EQ(training.m_computeButton->text(), "Train + Save");
}

TEST_F(PanelsTest, TrainingPanelOffersThreeFixedAlgorithms) {
  fTrainingPanel panel(folder, nullptr);
  QStringList names;
  // The list does not depend on the models folder, which has no DeepMedic here. Its order matches
  // the numbers the tests below pass to selectTrainingAlgorithm: 0 for DeepMedic, 2 for 3DResUNet.
  for (const auto& [key, button] : panel.m_algorithmRadioButtons) {
    names << button->text();
    EXPECT_EQ(button->isChecked(), button->text() == "3DResUNet");
    EXPECT_FALSE(button->isEnabled());
  }
  EXPECT_EQ(names, QStringList({"DeepMedic", "3DUNet", "3DResUNet"}));
  EXPECT_EQ(panel.m_collaboratorNameEdit->text(), "Insert the name as it appears in certificate");
  EXPECT_EQ(panel.m_modelsDialog, nullptr);  // ticking 3DResUNet while building opened nothing
}

TEST_F(PanelsTest, TrainingCatalogueAddsANewModelRow) {
  // The last listed entry gives the new model's architecture; a broken one gives "N.A.".
  struct Case {
    const char* last;
    const char* content;
    const char* architecture;
  };
  // The "-v2" name differs from both the folder and the architecture in a.yaml, so the new row can
  // only have taken it from z.yaml.
  const Case cases[] = {{"z.yaml", "subjects: 5\ntimestamp: t\narchitecture: 3DResUNet-v2\n", "3DResUNet-v2"},
                        {"z.yaml", "subjects: [\n", "N.A."}};
  for (const auto& c : cases) {
    testsupport::TempDir tree("train");
    writeFile(tree / "3DResUNet/a.yaml", description("9", "t", "3DResUNet"));
    writeFile(tree / ("3DResUNet/" + std::string(c.last)), c.content);
    fTrainingPanel panel(QString::fromStdString(tree.path()), nullptr);
    QStringList newModel;
    QString okCell;
    int radios = 0;
    int maximumHeight = 0;
    guitest::answerNextModal([&](QWidget* dialog) {
      // Two files and the new model make three entries: the new model stands in row 3, Ok below it
      // in row 4, and there are three radio buttons and three units of height.
      newModel = row(dialog, 3);
      okCell = cell(dialog, 4, 3);
      radios = dialog->findChildren<QRadioButton*>().size();
      maximumHeight = dialog->maximumHeight();
      pushButton(dialog, "Ok")->click();
    });
    panel.selectTrainingAlgorithm(2);
    // Only the architecture is carried over; subjects and timestamp stay "N.A." even when z.yaml
    // has both.
    EXPECT_EQ(newModel, QStringList({"N.A.", "N.A.", c.architecture, "New-Model"})) << c.content;
    EXPECT_EQ(okCell, "[Ok]");
    EXPECT_EQ(radios, 3);
    EXPECT_EQ(maximumHeight, 3 * panelmetrics::smallWidthUnit());
    EXPECT_EQ(panel.m_modelRadioButtons[2].size(), 3u);
  }
}

TEST_F(PanelsTest, TrainingAlgorithmWithoutFolderShowsNothing) {
  fTrainingPanel panel(folder, nullptr);
  bool opened = false;
  // As in the segmentation test, the watcher would close an unexpected dialog and record it in
  // opened, so a failure shows up as a failed check and does not block the run.
  QPointer<QTimer> watcher = guitest::answerNextModal([](QWidget* dialog) { dialog->close(); }, &opened);
  panel.selectTrainingAlgorithm(0);  // no "DeepMedic" folder here
  QApplication::processEvents();
  EXPECT_FALSE(opened);
  delete watcher.data();
}
