/*
 * Ties the list, the page stack and the buttons together: selecting a row shows the stack page of
 * the same index and makes it m_currentPage, and accepting or rejecting the dialog then calls
 * OnOkay or OnCancel on that page.
 */
#include "PreferencesDialog.h"

#include "AppearancePage.h"
#include "IPreferencePage.h"

PreferencesDialog::PreferencesDialog(QWidget* parent) : PreferencesDialog(new AppearancePage(), parent) {
  RestorePreferences();
}

PreferencesDialog::PreferencesDialog(AppearancePage* appearance, QWidget* parent)
    : QDialog(parent), m_ui(new Ui::PreferencesDialog) {
  m_ui->setupUi(this);
  connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // The stack takes ownership of the page. Index 0 pairs it with the first list row and is where
  // RestorePreferences looks.
  m_ui->stackedWidget->insertWidget(0, appearance);

  connect(m_ui->listWidget, &QListWidget::itemSelectionChanged, this, &PreferencesDialog::OnItemSelectionChanged);
  connect(this, &QDialog::accepted, this, &PreferencesDialog::OnAccepted);
  connect(this, &QDialog::rejected, this, &PreferencesDialog::OnRejected);
  // Comes after the connections, so that the selection change reaches OnItemSelectionChanged and
  // sets m_currentPage.
  m_ui->listWidget->setCurrentRow(0);
}

PreferencesDialog::~PreferencesDialog() {
  delete m_ui;
}

void PreferencesDialog::OnItemSelectionChanged() {
  m_ui->stackedWidget->setCurrentIndex(m_ui->listWidget->currentRow());
  // Null when the widget does not implement IPreferencePage; OK and Cancel then change nothing.
  m_currentPage = qobject_cast<IPreferencePage*>(m_ui->stackedWidget->currentWidget());
}

void PreferencesDialog::OnAccepted() {
  if (m_currentPage)
    m_currentPage->OnOkay();
}

void PreferencesDialog::OnRejected() {
  if (m_currentPage)
    m_currentPage->OnCancel();
}

void PreferencesDialog::RestorePreferences() {
  m_currentPage = qobject_cast<IPreferencePage*>(m_ui->stackedWidget->widget(0));
  if (m_currentPage)
    m_currentPage->Restore();
}
