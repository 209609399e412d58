// Outside programs: the preprocessing pipeline, DeepMedic, registration and the 3-D viewer. Each runs
// synchronously on the GUI thread through outside::StartExternalApplication.
#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>

#include "DialogHelpers.h"
#include "FileUtils.h"
#include "ImageModality.h"
#include "ImageSourceFrame.h"
#include "ImageWriting.h"
#include "InstallationLookups.h"
#include "OutsidePrograms.h"
#include "PathUtils.h"
#include "SlicerManager.h"
#include "SourceFrameWriteBack.h"
#include "WaitCursor.h"
#include "fMainWindow.h"

namespace {

// The drawn mask as 32-bit floats in the frame of the loaded files (all loaded images share one grid), so
// that an outside program finds it aligned with the image files it is given.
bool writeMaskInFileFrame(fMainWindow* window, const std::string& path) {
  if (window->m_slicerManagers.empty())
    return false;
  ImageTypeFloat3D::Pointer mask = window->getMaskImage();
  if (!mask)
    return false;
  if (const ImageSourceFrame* frame = ImageSourceFrame::of(window->m_slicerManagers.front()))
    mask = toSourceFrame<ImageTypeFloat3D>(mask, frame->direction, frame->origin);
  return WriteImage<ImageTypeFloat3D>(mask, path);
}

// Slot of a modality among DeepMedic's inputs (T1, T1-Gd, T2, FLAIR) and its file in the temporary
// folder; -1 for any other modality.
int deepMedicSlot(int modality, const char*& fileName) {
  switch (modality) {
    case QUILLON::T1:
      fileName = "/t1.nii.gz";
      return 0;
    case QUILLON::T1Gd:
      fileName = "/t1ce.nii.gz";
      return 1;
    case QUILLON::T2:
      fileName = "/t2.nii.gz";
      return 2;
    case QUILLON::FLAIR:
      fileName = "/flair.nii.gz";
      return 3;
    default:
      return -1;
  }
}

// The folders of the files, each once, in the files' order, for a status text.
std::string foldersOf(const std::vector<std::string>& files) {
  std::vector<std::string> folders;
  for (const std::string& file : files) {
    std::string folder = norvid::getFilenamePath(file, false);
    if (folder.size() > 1 && folder.back() == '/')
      folder.pop_back();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  std::string text;
  for (const std::string& folder : folders)
    text += (text.empty() ? "" : ", ") + folder;
  return text;
}

}  // namespace

int fMainWindow::StartExternalApplication(QString program, QStringList arguments) {
  return outside::StartExternalApplication(m_runningApplications, program, arguments);
}

fDeepMedicDialog& fMainWindow::deepMedicDialog() {
  if (!m_deepMedicDialog) {
    m_deepMedicDialog = std::make_unique<fDeepMedicDialog>();
    connect(m_deepMedicDialog.get(), &fDeepMedicDialog::RunDeepMedic, this, &fMainWindow::CallDeepMedicSegmentation);
  }
  return *m_deepMedicDialog;
}

fRegistrationDialog& fMainWindow::registrationDialog() {
  if (!m_registrationDialog) {
    m_registrationDialog = std::make_unique<fRegistrationDialog>();
    connect(m_registrationDialog.get(), &fRegistrationDialog::RegistrationSignal, this, &fMainWindow::Registration);
  }
  return *m_registrationDialog;
}

fGlimraSegmentation& fMainWindow::glimraDialog() {
  if (!m_glimraDialog) {
    m_glimraDialog = std::make_unique<fGlimraSegmentation>();
    connect(m_glimraDialog.get(), &fGlimraSegmentation::RunGlimraPipeline, this, &fMainWindow::CallGlimraPipeline);
  }
  return *m_glimraDialog;
}

void fMainWindow::ImageSkullStripping() {
  if (m_slicerManagers.size() < 4) {
    norvid::ShowErrorMessage("This model needs the following images to work: T1CE, T1, T2, FLAIR", this, "Error");
    return;
  }
  fDeepMedicDialog& dialog = deepMedicDialog();
  dialog.SetDefaultModel(1);
  dialog.m_startFolder = m_lastInputFolder;
  dialog.exec();
}

void fMainWindow::ImageRegistration() {
  fRegistrationDialog& dialog = registrationDialog();
  dialog.m_startFolder = m_lastInputFolder;
  dialog.exec();
}

void fMainWindow::ImageGlimraPipeline() {
  fGlimraSegmentation& dialog = glimraDialog();
  dialog.m_startFolder = m_lastInputFolder;
  dialog.exec();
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
                                   "responsive; press OK to continue...",
                                   this)) {
    return;
  }
  updateProgress(5, "Starting Glimra Pipeline");
  const QStringList arguments = {"-t1", QString::fromStdString(t1Image),  "-t1c", QString::fromStdString(t1ceImage),
                                 "-t2", QString::fromStdString(t2Image),  "-fl",  QString::fromStdString(flImage),
                                 "-o",  QString::fromStdString(outputDir)};
  if (StartExternalApplication(QString::fromStdString(program), arguments) != 0) {
    reportRunOutcome(false, "Glimra Pipeline failed; its output folder is " + outputDir);
    norvid::ShowErrorMessage("Glimra Pipeline returned with exit code != 0", "Error");
    return;
  }
  // The results stay in the output folder; nothing is loaded.
  reportRunOutcome(true, "Glimra Pipeline finished; its results are in " + outputDir);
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
    updateProgress(0, "");
    norvid::ShowErrorMessage("Number of input, matrix and output file names do not match", "Error");
    return;
  }
  std::vector<std::string> runFiles = {fixedFileName};
  for (const std::vector<std::string>* files : {&inputFileNames, &outputFileNames, &matrixFileNames})
    runFiles.insert(runFiles.end(), files->begin(), files->end());
  const std::string parameterFile = outside::registrationParameterFile(matrixFileNames[0], runFiles);
  const std::string program = norvid::getApplicationPath("Preprocessing");
  const int count = static_cast<int>(inputFileNames.size());
  for (int i = 0; i < count; ++i) {
    if (!norvid::fileExists(inputFileNames[i])) {
      if (i > 0)
        reportRunOutcome(false,
                         "Registration stopped; the images registered so far are in " +
                             foldersOf(std::vector<std::string>(outputFileNames.begin(), outputFileNames.begin() + i)));
      else
        updateProgress(0, "");
      norvid::ShowErrorMessage(
          "Input file '" + std::to_string(static_cast<unsigned>(i)) + "' is undefined; please check", "Error");
      return;
    }
    updateProgress(100 / ((i + 1) * count), "processing Registration");
    const QStringList arguments =
        outside::registrationArguments(inputFileNames[i], outputFileNames[i], matrixFileNames[i], fixedFileName,
                                       metrics, rigidMode, affineMode, radii, iterations);
    if (StartExternalApplication(QString::fromStdString(program), arguments) != 0) {
      reportRunOutcome(false, "Registration failed; its output folder is " + foldersOf(outputFileNames));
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
  reportRunOutcome(true, "Registration finished; the registered images are in " + foldersOf(outputFileNames));
}

void fMainWindow::CallDeepMedicSegmentation(const std::string modelDirectory, const std::string outputDirectory) {
  norvid::createDir(outputDirectory);

  // Writing the mask and the images takes seconds before the question comes: the wait cursor and the
  // progress bar show that work is under way.
  WaitCursor busy;
  busy.start();
  const int steps = static_cast<int>(m_slicerManagers.size()) + 1;
  updateProgress(0, "Preparing the images for DeepMedic", steps);

  // The drawn mask goes along when there is one.
  std::string maskFile;
  if (isMaskDefined()) {
    maskFile = outputDirectory + "/dm_mask.nii.gz";
    if (!writeMaskInFileFrame(this, maskFile))
      maskFile.clear();
  }

  if (!norvid::directoryExists(modelDirectory)) {
    busy.end();
    updateProgress(0, "");
    norvid::ShowErrorMessage("Model directory was not found, please try with another", "Error");
    return;
  }
  if (!norvid::fileExists(modelDirectory + "/modelConfig.txt")) {
    busy.end();
    updateProgress(0, "");
    norvid::ShowErrorMessage("'modelConfig.txt' was not found in the directory, please check", "Error");
    return;
  }

  // T1, T1-Gd, T2, FLAIR: the loaded images saved into the temporary folder in their files' frame, by
  // modality; a later image of a modality replaces an earlier one.
  // The boxes for images of other modalities come once the saving is done, without the wait cursor.
  std::array<std::string, 4> images;
  int otherModalities = 0;
  for (std::size_t i = 0; i < m_slicerManagers.size(); ++i) {
    updateProgress(static_cast<int>(i) + 1, "Preparing the images for DeepMedic", steps);
    const char* fileName = nullptr;
    const int slot = deepMedicSlot(m_slicerManagers[i]->GetImageModality(), fileName);
    if (slot < 0) {
      ++otherModalities;
      continue;
    }
    const std::string path = norvid::normalizePath(m_tempFolder + fileName);
    SaveImage_withFile(static_cast<int>(i), QString::fromStdString(path));
    images[slot] = path;
  }
  busy.end();
  updateProgress(steps, "Images prepared for DeepMedic", steps);
  for (int i = 0; i < otherModalities; ++i)
    norvid::ShowErrorMessage("DeepMedic needs the following images to work: T1-Gd, T1, T2, FLAIR", this, "Error");

  if (!outside::confirmLongRunning("Deep Learning inference takes 5-30 minutes to run, during which Halvo will not "
                                   "be responsive; press OK to continue...",
                                   this)) {
    updateProgress(0, "");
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
  if (StartExternalApplication(QString::fromStdString(program), arguments) != 0) {
    reportRunOutcome(false, "DeepMedic failed; its output folder is " + outputDirectory);
    norvid::ShowErrorMessage("DeepMedic returned with exit code != 0", "Error");
    return;
  }
  const std::string result = outside::deepMedicResult(outputDirectory);
  if (!norvid::fileExists(result)) {
    reportRunOutcome(false, "DeepMedic wrote no result; its output folder is " + outputDirectory);
    norvid::ShowErrorMessage("DeepMedic failed to generate results", "Error");
    return;
  }
  // The result replaces the mask; edits made meanwhile are not lost unasked (the result stays in its folder).
  if (!settleUnsavedMask()) {
    reportRunOutcome(true, "DeepMedic finished; its result was not loaded and is " + result);
    return;
  }
  readMaskFile(result);
  updateProgress(100, "Completed.");
}

void fMainWindow::ApplicationVelmora() {
  if (m_slicerManagers.empty()) {
    norvid::ShowErrorMessage("Please load at least a single image before trying 3D Visualizer", this, "Error");
    return;
  }
  if (!isMaskDefined()) {
    norvid::ShowErrorMessage("Please initialize a valid mask before trying 3D Visualizer", this, "Error");
    return;
  }
  const std::string maskFile = m_tempFolder + "/velmora_mask.nii.gz";
  writeMaskInFileFrame(this, maskFile);
  const QList<QTableWidgetItem*> selected = m_imagesTable->selectedItems();
  if (selected.isEmpty())
    return;
  const int index = getImageIndex(selected.first());
  if (index < 0 || index >= static_cast<int>(m_slicerManagers.size()))
    return;
  // The viewer runs in its own working folder: it needs the image's full path, not its bare name.
  const SlicerManager* manager = m_slicerManagers[index];
  const ImageSourceFrame* frame = ImageSourceFrame::of(manager);
  const std::string image = frame ? frame->fullPath : manager->GetFileName();
  // The viewer's status is not reported: it is a viewer, and it has shown its own errors.
  StartExternalApplication(QString::fromStdString(norvid::getApplicationPath("Velmora")),
                           {"-i", QString::fromStdString(image), "-m", QString::fromStdString(maskFile)});
}
