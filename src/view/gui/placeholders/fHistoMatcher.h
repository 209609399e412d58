#pragma once
// Histogram-matching dialog: only the signals the main window connects, until the full dialog lands.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class fHistoMatcher : public QDialog {
  Q_OBJECT

 public:
  fHistoMatcher();

  QString m_startFolder;

 signals:
  void RunHistogramMatching(const std::string referenceImage, const std::string inputImageFile,
                            const std::string outputImageFile);
};
