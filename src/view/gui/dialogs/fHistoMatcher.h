#pragma once
// The histogram-matching dialog: a reference image whose intensity distribution is imitated, the input
// image to change and the output file. Confirming hands the three names to the main window, which runs
// the matching while the dialog is still open; the dialog itself starts nothing.
#include <QDialog>
#include <QString>
#include <string>

#include "fHistoMatcherForm.h"

class fHistoMatcher : public QDialog, public Ui::fHistoMatcher {
  Q_OBJECT

 public:
  fHistoMatcher();
  ~fHistoMatcher() override = default;

  // Where the file choosers open; the main window sets it before each opening and every chosen file
  // moves it to that file's folder.
  QString m_startFolder;

 signals:
  void RunHistogramMatching(const std::string referenceFile, const std::string inputImageFile,
                            const std::string outputImageFile);

 public slots:
  void CancelButtonPressed();
  void ConfirmButtonPressed();
  void OpenReferenceImage();
  void OpenInputImage();
  void SelectOutputImage();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void chooseInto(QLineEdit* field);
  void fitPathFields();
};
