#pragma once
// The File menu's "Preferences": a list of pages beside a stack of page widgets. OK applies the
// current page, Cancel and closing the window revert it. Built once and reused.
#include <QDialog>

#include "PreferencesDialogForm.h"

class AppearancePage;
class IPreferencePage;

class PreferencesDialog : public QDialog {
  Q_OBJECT

 public:
  // Builds its own page, which applies the stored font and theme.
  explicit PreferencesDialog(QWidget* parent = nullptr);
  // Shows `appearance`, a page that has already applied the stored font and theme (Restore): start-up
  // applies them before anyone opens the dialog. The dialog takes the page over.
  explicit PreferencesDialog(AppearancePage* appearance, QWidget* parent = nullptr);
  ~PreferencesDialog() override;

  Ui::PreferencesDialog* form() const { return m_ui; }
  IPreferencePage* currentPage() const { return m_currentPage; }

 public slots:
  void OnItemSelectionChanged();
  void OnAccepted();
  void OnRejected();
  void RestorePreferences();

 private:
  Ui::PreferencesDialog* m_ui;
  IPreferencePage* m_currentPage = nullptr;
};
