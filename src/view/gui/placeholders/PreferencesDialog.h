#pragma once
// Preferences dialog of the File menu, until the full dialog lands.
#include <QDialog>

class PreferencesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PreferencesDialog(QWidget* parent = nullptr);
};
