#pragma once
// The "Training" tab: data folder, collaborator name, task, one of three training algorithms (each
// with its model catalogue) and the GPU choice. Its compute button only tells the main window, which
// answers that training is disabled.
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "fTrainingPanelForm.h"

class fTrainingPanel : public QWidget, public Ui::fTrainingPanel {
  Q_OBJECT

 public:
  explicit fTrainingPanel(QWidget* parent = nullptr);
  // Reads the catalogues of another models folder (the installation's "halvo" folder by default).
  fTrainingPanel(const QString& modelsFolder, QWidget* parent);
  ~fTrainingPanel() override;

 signals:
  void m_btnComputeClicked();
  void helpClicked_SegmentationUsage(std::string page);

 public slots:
  void onComputeButtonClicked();
  void helpClicked();
  void browseInputDirectory();
  void selectTrainingAlgorithm(int index);
  void onCancelButtonClicked();
  void onOkButtonClicked();

 private:
  void connectControls();

  std::vector<std::unique_ptr<QDialog>> m_catalogues;
};
