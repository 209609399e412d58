/*
 * Creates the page's widgets and lays them out in a grid. The member pointers are not initialised,
 * so setupUi has to run before any of them is read; it makes the widgets without texts and ends by
 * calling retranslateUi to fill them in. The widgets are children of the page, so Qt deletes them
 * with it.
 */
#pragma once
// Form of the appearance page: the font button and the current font in row 0, the theme in row 1.
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QWidget>

class Ui_AppearancePage {
 public:
  QGridLayout* gridLayout;
  QPushButton* selectFontBtn;
  QLabel* label;
  QLabel* currentFontLabel;
  QLabel* label_2;
  QComboBox* themeComboBox;

  void setupUi(QWidget* page) {
    if (page->objectName().isEmpty())
      page->setObjectName("AppearancePage");
    page->resize(400, 300);
    gridLayout = new QGridLayout(page);
    gridLayout->setObjectName("gridLayout");

    selectFontBtn = new QPushButton(page);
    selectFontBtn->setObjectName("selectFontBtn");
    gridLayout->addWidget(selectFontBtn, 0, 0);
    label = new QLabel(page);
    label->setObjectName("label");
    gridLayout->addWidget(label, 0, 1);
    currentFontLabel = new QLabel(page);
    currentFontLabel->setObjectName("currentFontLabel");
    gridLayout->addWidget(currentFontLabel, 0, 2);

    label_2 = new QLabel(page);
    label_2->setObjectName("label_2");
    gridLayout->addWidget(label_2, 1, 0);
    themeComboBox = new QComboBox(page);
    themeComboBox->setObjectName("themeComboBox");
    // Two empty entries for retranslateUi to fill by index, since setItemText does nothing at an
    // index that does not exist. Their order is that of AppearancePage::ThemeType: 0 is Light, 1
    // is Dark.
    themeComboBox->addItem(QString());
    themeComboBox->addItem(QString());
    gridLayout->addWidget(themeComboBox, 1, 1);

    // Takes up the spare height, so rows 0 and 1 stay together at the top.
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);

    retranslateUi(page);
  }

  // currentFontLabel gets no text here, so a repeated call leaves its content as it is.
  void retranslateUi(QWidget* page) {
    page->setWindowTitle(QCoreApplication::translate("AppearancePage", "Form"));
    selectFontBtn->setText(QCoreApplication::translate("AppearancePage", "Select Font"));
    label->setText(QCoreApplication::translate("AppearancePage", "Current Font:"));
    label_2->setText(QCoreApplication::translate("AppearancePage", "Theme"));
    themeComboBox->setItemText(0, QCoreApplication::translate("AppearancePage", "Light"));
    themeComboBox->setItemText(1, QCoreApplication::translate("AppearancePage", "Dark"));
  }
};

namespace Ui {
class AppearancePage : public Ui_AppearancePage {};
}  // namespace Ui
