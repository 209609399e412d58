#pragma once
// Pipeline dialog: only the signals the main window connects, until the full dialog lands.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class fGlimraSegmentation : public QDialog {
  Q_OBJECT

 public:
  fGlimraSegmentation();

  QString m_startFolder;

 signals:
  void RunGlimraPipeline(const std::string t1ceImage, const std::string t1Image, const std::string t2Image,
                         const std::string flImage, const std::string outputDir);
};
