#pragma once
// Registration dialog: only the signals the main window connects, until the full dialog lands.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class fRegistrationDialog : public QDialog {
  Q_OBJECT

 public:
  fRegistrationDialog();

  QString m_startFolder;

 signals:
  void RegistrationSignal(std::string fixedFileName, std::vector<std::string> inputFileNames,
                          std::vector<std::string> outputFileNames, std::vector<std::string> matrixFileNames,
                          std::string metrics, bool rigidMode, bool affineMode, bool deformMode, std::string radii,
                          std::string iterations);
};
