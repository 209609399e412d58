#pragma once
// Help browser: shown by the main window on request, until the full browser lands.
#include <QDialog>
#include <string>

class fHelpDialog : public QDialog {
  Q_OBJECT

 public:
  fHelpDialog();

  void openHelpPage(std::string page);
};
