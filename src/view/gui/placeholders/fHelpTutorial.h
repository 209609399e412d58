#pragma once
// About page and tutorial: only the signals the main window connects, until the full dialog lands.
#include <QDialog>
#include <QString>
#include <string>
#include <vector>

class fHelpTutorial : public QDialog {
  Q_OBJECT

 public:
  fHelpTutorial();

 signals:
  void skipTutorialOnNextRun(bool flag);
};
