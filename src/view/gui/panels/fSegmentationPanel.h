#pragma once
// The "Segmentation" tab: input folder, architectures installed in the data folder's "halvo" folder
// (each with its model catalogue), fusion methods, task and GPU choice. Its compute button only tells
// the main window, which answers that inference runs from the command line.
#include <QString>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "fSegmentationPanelForm.h"

class fSegmentationPanel : public QWidget, public Ui::fSegmentationPanel {
  Q_OBJECT

 public:
  explicit fSegmentationPanel(QWidget* parent = nullptr);
  // Lists the architectures of another models folder (the installation's "halvo" folder by default).
  fSegmentationPanel(const QString& modelsFolder, QWidget* parent);
  ~fSegmentationPanel() override;

  int m_currentArchitecture = 0;

  // The architecture models folder of this installation: the data folder's "halvo", normalised.
  static QString installedModelsFolder();

 signals:
  void m_btnComputeClicked();
  void helpClicked_SegmentationUsage(std::string page);

 public slots:
  void onComputeButtonClicked();
  void helpClicked();
  void browseInputDirectory();
  void selectSegmentationAlgorithm(int index);
  void unSelectSegmentationAlgorithm(int index);
  void onCancelButtonClicked();
  void onOkButtonClicked();

 private:
  void connectControls();

  // Every catalogue ever built stays alive (closing only hides it) so its recorded boxes stay valid.
  std::vector<std::unique_ptr<QDialog>> m_catalogues;
};
