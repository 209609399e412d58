// The images panel and the information bar on their own: signals, rows and text formats.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStringList>
#include <string>
#include <vector>

#include "QTablePushButton.h"
#include "fBottomImageInfoTip.h"
#include "fImagesPanel.h"

namespace {

// Records the order of the panel's selection and overlay signals.
struct PanelSignals {
  QStringList order;
  // The lambdas keep a pointer to this object and the connections have no receiver that would end
  // them. The recorder must therefore stay where it is and outlive any signal the panel sends.
  explicit PanelSignals(fImagesPanel& panel) {
    QObject::connect(&panel, &fImagesPanel::sigImageTableSelectionChanged, [this]() { order << "selection"; });
    QObject::connect(&panel, &fImagesPanel::sigOverlayChanged, [this]() { order << "overlay"; });
  }
};

// Row n gets the identifier "idn" and the name "imagen", so row 1 is id1 and image1; every row has
// modality code 1.
void addRows(fImagesPanel& panel, int count) {
  for (int row = 0; row < count; ++row)
    panel.addImageRow(QString("id%1").arg(row), "image" + std::to_string(row), row, " IMAGE ", 1, nullptr);
}

// The overlay choice sits in column 4; the cast gives null if the cell holds no radio button.
QRadioButton* overlayButton(fImagesPanel& panel, int row) {
  return qobject_cast<QRadioButton*>(panel.m_imagesTable->cellWidget(row, 4));
}

}  // namespace

TEST(ImagesPanel, SelectionSignalsAndOverlay) {
  fImagesPanel panel;
  addRows(panel, 2);
  // Connected after the rows are added, so signals sent while filling the table are not recorded.
  PanelSignals recorded(panel);

  panel.m_imagesTable->selectRow(1);
  // With the overlay box unchecked, selecting a row sends no overlay signal.
  EXPECT_EQ(recorded.order, QStringList({"selection"}));

  QSignalSpy checkBox(&panel, &fImagesPanel::sigOverlayCheckBoxChanged);
  panel.m_overlayCheckBox->setChecked(true);
  EXPECT_TRUE(panel.m_opacitySlider->isEnabled());
  overlayButton(panel, 0)->setChecked(true);
  // Clears what the checkbox and the radio button may have sent, so that only the next selection
  // is judged.
  recorded.order.clear();
  panel.m_imagesTable->selectRow(0);
  // With the overlay on, one selection sends both signals, and the selection has to come first.
  EXPECT_EQ(recorded.order, QStringList({"selection", "overlay"}));
  // The chosen overlay is given as the name item in column 2 of the row whose radio button is
  // checked.
  EXPECT_EQ(panel.getSelectedOverlay(), panel.m_imagesTable->item(0, 2));

  panel.m_overlayCheckBox->setChecked(false);
  EXPECT_FALSE(panel.m_opacitySlider->isEnabled());
  ASSERT_EQ(checkBox.size(), 2);
  // The signal carries Qt's check state: 2 for checked and 0 for unchecked.
  EXPECT_EQ(checkBox[0][0].toInt(), 2);
  EXPECT_EQ(checkBox[1][0].toInt(), 0);

  QSignalSpy slider(&panel, &fImagesPanel::sigOverlaySliderChanged);
  panel.m_overlayCheckBox->setChecked(true);
  panel.m_opacitySlider->setValue(8);
  // One signal is expected: switching the overlay back on enables the slider but does not count as
  // a move of it.
  ASSERT_EQ(slider.size(), 1);
  EXPECT_EQ(slider[0][0].toInt(), 8);
}

TEST(ImagesPanel, RowsCarryNameIdentifierTypeAndModality) {
  fImagesPanel panel;
  QSignalSpy modality(&panel, &fImagesPanel::sigImageModalityChanged);
  struct Case {
    int code;
    int shownIndex;
  };
  // The box has 26 entries, so 25 is the last valid code. Larger codes such as 26 and 40 fall back
  // to entry 0, while -1 leaves nothing selected.
  const Case cases[] = {{3, 3}, {25, 25}, {26, 0}, {40, 0}, {-1, -1}};
  int row = 0;
  for (const Case& c : cases)
    panel.addImageRow(QString("id%1").arg(row), "name" + std::to_string(row), row, " IMAGE ", c.code, nullptr), ++row;
  // Setting the first modality of a row must stay silent, or adding an image would look like a
  // user's change.
  EXPECT_EQ(modality.size(), 0);
  for (int r = 0; r < row; ++r) {
    auto* box = qobject_cast<QComboBox*>(panel.m_imagesTable->cellWidget(r, 3));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 26);
    EXPECT_EQ(box->currentIndex(), cases[r].shownIndex) << r;
  }
  EXPECT_EQ(qobject_cast<QComboBox*>(panel.m_imagesTable->cellWidget(0, 3))->currentText(), "T2");
  // Row 0 shows index 3, so choosing 4 is a real change and sends one signal with the new code.
  qobject_cast<QComboBox*>(panel.m_imagesTable->cellWidget(0, 3))->setCurrentIndex(4);
  ASSERT_EQ(modality.size(), 1);
  EXPECT_EQ(modality[0][0].toInt(), 4);

  QTableWidgetItem* name = panel.m_imagesTable->item(1, 2);
  EXPECT_EQ(name->text(), "name1");
  EXPECT_FALSE(name->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(qobject_cast<QLabel*>(panel.m_imagesTable->cellWidget(1, 1))->text(), " IMAGE ");

  auto* close = qobject_cast<QTablePushButton*>(panel.m_imagesTable->cellWidget(1, 0));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->text(), "X");
  std::vector<QTableWidgetItem*> clicked;
  QObject::connect(close, &QTablePushButton::clickedInto,
                   [&clicked](QTableWidgetItem* item) { clicked.push_back(item); });
  close->click();
  ASSERT_EQ(clicked.size(), 1u);
  QTableWidgetItem* item = clicked[0];
  // The close button hands over its row's name item, not a row number, and the identifier is read
  // from that item.
  EXPECT_EQ(item, name);
  EXPECT_EQ(item->data(Qt::UserRole).toString(), "id1");
}

TEST(ImagesPanel, ButtonsAndEmptyTable) {
  fImagesPanel panel;
  // An empty table gives null for both, so callers must check before they use the item.
  EXPECT_EQ(panel.getSelectedOverlay(), nullptr);
  EXPECT_EQ(panel.getSelectedImage(), nullptr);
  EXPECT_FALSE(panel.m_velmoraButton->isEnabled());
  EXPECT_EQ(panel.m_imagesTable->columnCount(), 5);
  EXPECT_EQ(panel.m_imagesTable->horizontalHeaderItem(4)->text(), "Overlay");

  QSignalSpy comparison(&panel, &fImagesPanel::CompareModeToggled);
  panel.clickComparisonButton();
  panel.clickComparisonButton();
  ASSERT_EQ(comparison.size(), 2);
  // Each click flips the mode and sends the new state: on first, then off.
  EXPECT_TRUE(comparison[0][0].toBool());
  EXPECT_FALSE(comparison[1][0].toBool());

  std::vector<std::string> pages;
  QObject::connect(&panel, &fImagesPanel::helpClicked_Interaction,
                   [&pages](std::string page) { pages.push_back(page); });
  panel.helpClicked();
  EXPECT_EQ(pages, std::vector<std::string>({"Getting_Started.html"}));

  QTablePushButton unbound;
  std::vector<QTableWidgetItem*> items;
  QObject::connect(&unbound, &QTablePushButton::clickedInto,
                   [&items](QTableWidgetItem* item) { items.push_back(item); });
  unbound.click();
  // A button that was never tied to an item still sends its signal, with a null item.
  EXPECT_EQ(items, std::vector<QTableWidgetItem*>({nullptr}));
}

TEST(InformationBar, TextFormats) {
  fBottomImageInfoTip bar;
  struct Case {
    const char* what;
    QLabel* label;
    // A pointer to the setter lets one loop check three different methods.
    void (fBottomImageInfoTip::*set)(double, double, double);
    double x, y, z;
    const char* text;
  };
  // Sizes are cut towards zero, not rounded: 10.9 gives 10 and -3.7 gives -3. Origin and spacing
  // keep three decimals.
  const Case cases[] = {
      {"size", bar.m_sizeLabel, &fBottomImageInfoTip::setSizeInfo, 240, 240, 155, "240  240  155    "},
      {"size truncated", bar.m_sizeLabel, &fBottomImageInfoTip::setSizeInfo, 10.9, -3.7, 0, "10  -3  0    "},
      {"origin", bar.m_originLabel, &fBottomImageInfoTip::setOriginInfo, 0, -239, 0, "0.000  -239.000  0.000    "},
      {"spacing", bar.m_spacingLabel, &fBottomImageInfoTip::setSpacingInfo, 1, 0.5, 2.25, "1.000  0.500  2.250    "},
  };
  for (const Case& c : cases) {
    (bar.*c.set)(c.x, c.y, c.z);
    // Checked straight after each call, because two cases write to the same size label.
    EXPECT_EQ(c.label->text(), c.text) << c.what;
  }

  // The fields show the second group of three numbers, cut to whole ones: 10.7 gives 10 and -0.5
  // gives 0 without a sign. The value keeps six significant digits, so 1234567 turns into exponent
  // form.
  bar.setCursorInfo(1, 2, 3, 10.7, -0.5, 4, 1234567.0);
  EXPECT_EQ(bar.m_xField->text(), "10");
  EXPECT_EQ(bar.m_yField->text(), "0");
  EXPECT_EQ(bar.m_zField->text(), "4");
  EXPECT_EQ(bar.m_valueLabel->text(), "1.23457e+06");
  bar.setIntensityValue(0.5);
  EXPECT_EQ(bar.m_valueLabel->text(), "0.5");
  // A negative slice is shown as it is, with no limit at zero.
  bar.setZSlicePosition(-1);
  EXPECT_EQ(bar.m_zField->text(), "-1");

  QSignalSpy move(&bar, &fBottomImageInfoTip::MoveSlicerCursor);
  bar.m_xField->setText("12");
  // Text that is not a number is sent as 0, and the move still goes out with the other two values.
  bar.m_yField->setText("abc");
  bar.m_zField->setText("7");
  bar.m_updateButton->click();
  ASSERT_EQ(move.size(), 1);
  EXPECT_EQ(move[0][0].toDouble(), 12);
  EXPECT_EQ(move[0][1].toDouble(), 0);
  EXPECT_EQ(move[0][2].toDouble(), 7);
  EXPECT_EQ(move[0][3].toInt(), 1);
}
