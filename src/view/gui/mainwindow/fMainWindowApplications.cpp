// Outside programs: the preprocessing pipeline, DeepMedic, registration and the 3-D viewer. Each runs
// synchronously on the GUI thread through outside::StartExternalApplication.
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "DialogHelpers.h"
#include "FileUtils.h"
#include "InstallationLookups.h"
#include "OutsidePrograms.h"
#include "PathUtils.h"
#include "fMainWindow.h"

namespace {

int runProgram(fMainWindow* window, const std::string& program, const QStringList& arguments) {
  return outside::StartExternalApplication(window->m_runningApplications, QString::fromStdString(program), arguments);
}

}  // namespace

void fMainWindow::ImageSkullStripping() {
  if (m_slicerManagers.size() < 4) {
    norvid::ShowErrorMessage("This model needs the following images to work: T1CE, T1, T2, FLAIR", this, "Error");
    return;
  }
  m_deepMedicDialog.SetDefaultModel(1);
  m_deepMedicDialog.m_startFolder = m_lastInputFolder;
  m_deepMedicDialog.exec();
}

void fMainWindow::ImageRegistration() {
  m_registrationDialog.m_startFolder = m_lastInputFolder;
  m_registrationDialog.exec();
}

void fMainWindow::ImageGlimraPipeline() {
  m_glimraDialog.m_startFolder = m_lastInputFolder;
  m_glimraDialog.exec();
}

void fMainWindow::CallGlimraPipeline(const std::string t1ceImage, const std::string t1Image, const std::string t2Image,
                                     const std::string flImage, const std::string outputDir) {
  if (t1ceImage.empty() || t1Image.empty() || t2Image.empty() || flImage.empty() || outputDir.empty()) {
    norvid::ShowErrorMessage("All input images need to be provided for Glimra Pipeline to run.", "Error");
    return;
  }
  const std::string program = norvid::getApplicationPath("GlimraPipeline");
  if (!norvid::fileExists(program)) {
    norvid::ShowErrorMessage("Could not find the GlimraPipeline executable", "Error");
    return;
  }
  if (!outside::confirmLongRunning("Glimra Pipeline takes ~30 minutes to run, during which Halvo UI will not be "
                                   "responsive; press OK to continue...")) {
    return;
  }
  updateProgress(5, "Starting Glimra Pipeline");
  const QStringList arguments = {"-t1", QString::fromStdString(t1Image),  "-t1c", QString::fromStdString(t1ceImage),
                                 "-t2", QString::fromStdString(t2Image),  "-fl",  QString::fromStdString(flImage),
                                 "-o",  QString::fromStdString(outputDir)};
  if (runProgram(this, program, arguments) != 0) {
    norvid::ShowErrorMessage("Glimra Pipeline returned with exit code != 0", "Error");
    updateProgress(0, "");
  }
  // On success the results stay in the output folder; nothing is loaded.
}

void fMainWindow::Registration(std::string fixedFileName, std::vector<std::string> inputFileNames,
                               std::vector<std::string> outputFileNames, std::vector<std::string> matrixFileNames,
                               std::string metrics, bool rigidMode, bool affineMode, bool deformMode, std::string radii,
                               std::string iterations) {
  (void)deformMode;  // the mode is Deformable whenever neither of the other two is set
  if (inputFileNames.empty() && outputFileNames.empty() && matrixFileNames.empty())
    return;
  updateProgress(5, "Starting Registration");
  if (inputFileNames.size() != outputFileNames.size() || inputFileNames.size() != matrixFileNames.size()) {
    norvid::ShowErrorMessage("Number of input, matrix and output file names do not match", "Error");
    return;
  }
  const std::string parameterFile = outside::registrationParameterFile(matrixFileNames[0]);
  const std::string program = norvid::getApplicationPath("Preprocessing");
  const int count = static_cast<int>(inputFileNames.size());
  for (int i = 0; i < count; ++i) {
    if (!norvid::fileExists(inputFileNames[i])) {
      norvid::ShowErrorMessage(
          "Input file '" + std::to_string(static_cast<unsigned>(i)) + "' is undefined; please check", "Error");
      return;
    }
    updateProgress(100 / ((i + 1) * count), "processing Registration");
    const QStringList arguments =
        outside::registrationArguments(inputFileNames[i], outputFileNames[i], matrixFileNames[i], fixedFileName,
                                       metrics, rigidMode, affineMode, radii, iterations);
    if (runProgram(this, program, arguments) != 0) {
      norvid::ShowErrorMessage("Couldn't register with the default parameters; please use command line functionality",
                               "Error");
      return;
    }
    if (outside::isThrowAwayMatrix(matrixFileNames[i])) {
      if (norvid::fileExists(matrixFileNames[i]) && std::remove(matrixFileNames[i].c_str()) == 0)
        updateProgress(80, "Cleaning temporary files");
      updateProgress(100 / (count * (i + 1)), "Writing File");
    }
    updateProgress(100, "Registration Complete.");
    std::ofstream parameters(parameterFile, std::ios::trunc);
    if (parameters) {
      parameters << outside::registrationParameterLine(fixedFileName, metrics, rigidMode, affineMode, radii, iterations,
                                                       static_cast<long long>(std::time(nullptr)));
    }
  }
  // The registered images and matrices are not loaded.
}

void fMainWindow::CallDeepMedicSegmentation(const std::string modelDirectory, const std::string outputDirectory) {
  norvid::createDir(outputDirectory);

  // The drawn mask goes along when there is one.
  std::string maskFile;
  // MAIN-WINDOW-MASK: write the drawn mask (isMaskDefined/getMaskImage) to outputDirectory + "/dm_mask.nii.gz"
  // through the write-back helper once the mask and saving code provide them.

  if (!norvid::directoryExists(modelDirectory)) {
    norvid::ShowErrorMessage("Model directory was not found, please try with another", "Error");
    return;
  }
  if (!norvid::fileExists(modelDirectory + "/modelConfig.txt")) {
    norvid::ShowErrorMessage("'modelConfig.txt' was not found in the directory, please check", "Error");
    return;
  }

  // T1, T1-Gd, T2, FLAIR: the loaded images saved into the temporary folder, by modality.
  std::array<std::string, 4> images;
  // MAIN-WINDOW-IMAGES: save each loaded image by its modality (SaveImage_withFile to m_tempFolder +
  // "/t1.nii.gz", "/t1ce.nii.gz", "/t2.nii.gz", "/flair.nii.gz") once loading and saving provide it.

  if (!outside::confirmLongRunning("Deep Learning inference takes 5-30 minutes to run, during which Halvo will not "
                                   "be responsive; press OK to continue...")) {
    return;
  }
  const QStringList arguments = outside::deepMedicArguments(modelDirectory, outputDirectory,
                                                            outside::deepMedicInput(modelDirectory, images), maskFile);
  updateProgress(5, "Starting DeepMedic Segmentation");
  const std::string program = norvid::getApplicationPath("DeepMedic");
  if (!norvid::fileExists(program)) {
    norvid::ShowErrorMessage("DeepMedic executable doesn't exist; can't run", "Error");
    updateProgress(0, "");
    return;
  }
  if (runProgram(this, program, arguments) != 0) {
    norvid::ShowErrorMessage("DeepMedic returned with exit code != 0", "Error");
    updateProgress(0, "");
    return;
  }
  const std::string result = outside::deepMedicResult(outputDirectory);
  if (!norvid::fileExists(result)) {
    norvid::ShowErrorMessage("DeepMedic failed to generate results", "Error");
    updateProgress(0, "");
    return;
  }
  // MAIN-WINDOW-MASK: load `result` as the label mask (readMaskFile) once mask loading provides it.
  updateProgress(100, "Completed.");
}

void fMainWindow::ApplicationVelmora() {
  if (m_slicerManagers.empty()) {
    norvid::ShowErrorMessage("Please load at least a single image before trying 3D Visualizer", this, "Error");
    return;
  }
  // MAIN-WINDOW-MASK: check isMaskDefined ("Please initialize a valid mask before trying 3D Visualizer"),
  // write getMaskImage() to m_tempFolder + "/velmora_mask.nii.gz" through the write-back helper, and run
  // getApplicationPath("Velmora") with "-i" <full path of the selected image> "-m" <that mask> once loading
  // and the mask code provide them.
}
