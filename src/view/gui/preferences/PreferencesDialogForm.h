/*
 * Builds the dialog's widgets from the outside in and then sets their texts. The member pointers
 * have no value until setupUi has run. Qt parents own all the widgets, so deleting this object
 * frees none of them.
 */
#pragma once
// Form of the preferences dialog: the page list beside the page stack, the OK/Cancel box below.
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWidget>

class Ui_PreferencesDialog {
 public:
  QVBoxLayout* verticalLayout;
  QWidget* widget;
  QHBoxLayout* horizontalLayout;
  QListWidget* listWidget;
  QStackedWidget* stackedWidget;
  QDialogButtonBox* buttonBox;

  void setupUi(QDialog* dialog) {
    // A name the caller has already set is kept.
    if (dialog->objectName().isEmpty())
      dialog->setObjectName("PreferencesDialog");
    dialog->resize(800, 400);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName("verticalLayout");

    widget = new QWidget(dialog);
    widget->setObjectName("widget");
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName("horizontalLayout");
    listWidget = new QListWidget(widget);
    listWidget->setObjectName("listWidget");
    listWidget->setMinimumWidth(175);
    // A blank entry for row 0, which retranslateUi names; without it item(0) there would be null.
    listWidget->addItem(QString());
    horizontalLayout->addWidget(listWidget);
    // Starts without pages; the dialog inserts them in the order of the list's rows.
    stackedWidget = new QStackedWidget(widget);
    stackedWidget->setObjectName("stackedWidget");
    horizontalLayout->addWidget(stackedWidget);
    verticalLayout->addWidget(widget);

    buttonBox = new QDialogButtonBox(dialog);
    buttonBox->setObjectName("buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    verticalLayout->addWidget(buttonBox);

    // Comes last because the list entry must exist before it can be named.
    retranslateUi(dialog);
  }

  void retranslateUi(QDialog* dialog) {
    dialog->setWindowTitle(QCoreApplication::translate("PreferencesDialog", "Preferences"));
    listWidget->item(0)->setText(QCoreApplication::translate("PreferencesDialog", "Appearance"));
  }
};

namespace Ui {
// The namespace lets the form share its name with the dialog class.
class PreferencesDialog : public Ui_PreferencesDialog {};
}  // namespace Ui
