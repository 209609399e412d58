#pragma once
// DeepMedic dialog: only the signals the main window connects, until the full dialog lands.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class fDeepMedicDialog : public QDialog {
  Q_OBJECT

 public:
  fDeepMedicDialog();

  QString m_startFolder;

 signals:
  void RunDeepMedic(const std::string modelDirectory, const std::string outputDirectory);
};
