// Outside programs: the preprocessing pipeline, DeepMedic, registration and the 3-D viewer.
#include "DialogHelpers.h"
#include "fMainWindow.h"

void fMainWindow::ImageSkullStripping() {
  if (m_slicerManagers.size() < 4) {
    norvid::ShowErrorMessage("This model needs the following images to work: T1CE, T1, T2, FLAIR", this, "Error");
    return;
  }
  // The skull-stripping run of the DeepMedic dialog lands with the outside programs.
}

void fMainWindow::Registration(std::string, std::vector<std::string>, std::vector<std::string>,
                               std::vector<std::string>, std::string, bool, bool, bool, std::string, std::string) {}

void fMainWindow::ApplicationVelmora() {}

void fMainWindow::ImageRegistration() {}

void fMainWindow::ImageGlimraPipeline() {}

void fMainWindow::CallGlimraPipeline(const std::string, const std::string, const std::string, const std::string,
                                     const std::string) {}

void fMainWindow::CallDeepMedicSegmentation(const std::string, const std::string) {}
