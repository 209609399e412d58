// Image loading: the File menu, dropped files and the command line.
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <set>
#include <stdexcept>

#include <vtkCallbackCommand.h>
#include <vtkCommand.h>
#include <vtkImageData.h>
#include <vtkRenderWindow.h>

#include <cstdio>
#include <cstdlib>

#include "DialogHelpers.h"
#include "DicomReading.h"
#include "DisplayGrid.h"
#include "FileNameHelpers.h"
#include "FileUtils.h"
#include "ImageModality.h"
#include "ImageProbe.h"
#include "ImageReadAhead.h"
#include "ImageReading.h"
#include "ImageSourceFrame.h"
#include "LoadOrientation.h"
#include "PathUtils.h"
#include "StringUtils.h"
#include "ViewerVoxelBuffers.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "WaitCursor.h"
#include "fBottomImageInfoTip.h"
#include "fImagesPanel.h"
#include "fMainWindow.h"

namespace {

// Counts a running load for as long as it lasts, on every way out.
class LoadScope {
 public:
  explicit LoadScope(int& depth) : m_depth(depth) { ++m_depth; }
  ~LoadScope() { --m_depth; }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

 private:
  int& m_depth;
};

std::string absoluteFolderOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absolutePath().toStdString();
}

// One key per DICOM series: its first file in slice order (the file itself when no series holds it).
std::string seriesKeyOf(const ImageProbe& probe) {
  const std::vector<std::string>& files = probe.dicomFiles();
  return QFileInfo(QString::fromStdString(files.empty() ? probe.path() : files.front()))
      .absoluteFilePath()
      .toStdString();
}

bool isDicom(const ImageProbe& probe) {
  return probe.kind() == ImageProbe::Kind::DicomSeries;
}

std::string absoluteOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

// The grid every further image must be shown on: that of the first loaded image.
ImageTypeFloat3D::Pointer referenceGrid(const std::vector<SlicerManager*>& managers) {
  if (managers.empty())
    return nullptr;
  return shownGridOf(ImageSourceFrame::of(managers[0]), managers[0]->GetITKImage());
}

const char* const kInconsistentImage =
    "The physical dimensions of the previously loaded image and current image are inconsistent; cannot load";

// Lists the failures of the loads made while it lives instead of showing each in its own box.
class FailureList {
 public:
  explicit FailureList(std::string*& target) : m_target(target), m_previous(target) { m_target = &m_text; }
  ~FailureList() { m_target = m_previous; }
  FailureList(const FailureList&) = delete;
  FailureList& operator=(const FailureList&) = delete;
  const std::string& text() const { return m_text; }
  void add(const std::string& path, const std::string& reason) { m_text += path + ": " + reason + "\n"; }

 private:
  std::string*& m_target;
  std::string* m_previous;
  std::string m_text;
};

// Debug switch for timing start-up: with QUILLON_REPORT_FIRST_FRAME set, one line goes to standard error
// once each of the three views has rendered after the command-line images were loaded.
struct FirstFrameWatch {
  bool rendered[3] = {false, false, false};
  bool reported = false;
};
FirstFrameWatch firstFrameWatch;

void onViewRendered(vtkObject*, unsigned long, void* clientData, void*) {
  const int view = static_cast<int>(reinterpret_cast<std::intptr_t>(clientData));
  firstFrameWatch.rendered[view] = true;
  if (!firstFrameWatch.reported && firstFrameWatch.rendered[0] && firstFrameWatch.rendered[1] &&
      firstFrameWatch.rendered[2]) {
    firstFrameWatch.reported = true;
    std::fprintf(stderr, "quillon: first frame of the three views\n");
    std::fflush(stderr);
  }
}

void watchFirstFrame(vtkRenderWindow* window, int view) {
  auto callback = vtkSmartPointer<vtkCallbackCommand>::New();
  callback->SetCallback(onViewRendered);
  callback->SetClientData(reinterpret_cast<void*>(static_cast<std::intptr_t>(view)));
  window->AddObserver(vtkCommand::EndEvent, callback);
}

}  // namespace

void fMainWindow::openImages(QStringList files, bool callingFromCmd) {
  if (files.isEmpty()) {
    if (callingFromCmd)
      return;
    files = QFileDialog::getOpenFileNames(this, tr("Load Images"), m_lastInputFolder,
                                          norvid::imageFileFilter + ";;All Files (*)", nullptr,
                                          QFileDialog::DontUseNativeDialog | QFileDialog::DontResolveSymlinks);
    if (files.isEmpty())
      return;
  }
  LoadScope scope(m_loadDepth);

  std::vector<std::string> paths;
  for (const QString& file : files)
    paths.push_back(norvid::normalizePath(file.toStdString()));
  const int fileCount = static_cast<int>(paths.size());

  std::string unsupported;
  std::string inconsistent;
  {
    // One box for the whole call: files that cannot be read are listed with their reasons.
    FailureList unreadable(m_loadFailures);
    const auto loadProbed = [this](ImageProbe& probe, bool gridChecked = false) {
      if (!refuseByName(probe.path()))
        loadImageFile(probe, true, gridChecked);
    };
    // Every file's header is read once, here; the checks and the loads below take its probe.
    std::vector<std::shared_ptr<ImageProbe>> probes;
    // A DICOM series is loaded once per call however many of its files were chosen.
    std::set<std::string> dicomSeries;
    for (const std::string& path : paths) {
      if (paths.size() > 1) {
        // A single file is left to the loader, which names what it does not support.
        const std::string extension = norvid::toLowerCase(norvid::getFilenameExtension(path, false));
        const bool known = extension.empty() || extension == ".dcm" || extension == ".dicom" || extension == ".ima" ||
                           extension == ".nii" || extension == ".nii.gz";
        if (!known) {
          unsupported += path + "\n";
          continue;
        }
      }
      std::shared_ptr<ImageProbe> probe = m_imagesReadAhead ? m_imagesReadAhead->take(path) : nullptr;
      if (!probe)
        probe = ImageProbe::of(path);
      if (isDicom(*probe) && !dicomSeries.insert(seriesKeyOf(*probe)).second)
        continue;
      probes.push_back(probe);
    }

    // The grid every further file must be shown on: the loaded first image's, or else that of the first
    // file that can be read, which becomes the first image unless its voxels cannot be read.
    const ImageTypeFloat3D* candidate = nullptr;
    ImageTypeFloat3D::Pointer loadedGrid = referenceGrid(m_slicerManagers);
    if (!loadedGrid) {
      for (const auto& probe : probes)
        if ((candidate = probe->grid()))
          break;
    }
    const ImageTypeFloat3D* reference = loadedGrid ? loadedGrid.GetPointer() : candidate;
    // Each file's grid is compared once; the verdict stands while the reference does.
    std::vector<int> fits(probes.size(), -1);
    for (size_t i = 0; i < probes.size(); ++i) {
      if (reference && probes[i]->grid() && probes[i]->grid() != reference)
        fits[i] = SameDisplayGrid(reference, probes[i]->grid()) ? 1 : 0;
      // Only files that passed their checks are read ahead, while the GUI thread loads the first ones.
      if (probes.size() > 1 && (fits[i] == 1 || probes[i]->grid() == reference))
        probes[i]->startReading();
    }

    std::vector<std::shared_ptr<ImageProbe>> kept;
    for (size_t i = 0; i < probes.size(); ++i) {
      ImageProbe& probe = *probes[i];
      const std::string& path = probe.path();
      if (m_slicerManagers.empty()) {
        // Each file is tried as the first image until one loads: a file that cannot be read never becomes
        // the grid the others are checked against.
        updateProgress(1, "Opening " + path, fileCount);
        if (isDicom(probe))
          loadDicomFolder(probe);
        else
          loadProbed(probe);
        if (!m_slicerManagers.empty() && probe.grid() != reference) {
          // Another file than the one the others were compared with became the first image.
          reference = probe.grid();
          std::fill(fits.begin(), fits.end(), -1);
        }
        continue;
      }
      // Checked against the first loaded image as it is shown, whatever order the file stores its axes in.
      if (!probe.grid())
        unreadable.add(path, probe.whyNot());
      else if (fits[i] == 1 || (fits[i] == -1 && SameDisplayGrid(referenceGrid(m_slicerManagers), probe.grid())))
        kept.push_back(probes[i]);
      else
        inconsistent += path + "\n";
    }

    int position = 1;
    for (const auto& probe : kept) {
      const std::string& path = probe->path();
      m_progressBar->setMaximum(fileCount);
      m_progressBar->setValue(position++);
      showStatus(QString::fromStdString("Opening " + path), true);
      // Only repaints and timers: a click must not close or load an image in the middle of this load.
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      if (isDicom(*probe))
        loadDicomFolder(*probe, true);
      else
        loadProbed(*probe, true);
    }

    const std::string& failed = unreadable.text();
    if (!unsupported.empty() || !inconsistent.empty() || !failed.empty()) {
      std::string message;
      if (!unsupported.empty())
        message += "Extensions for the following files were not supported, Quillon will try to load the rest:\n\n" +
                   unsupported;
      if (!inconsistent.empty())
        message += "\n\nAnd the following files are inconsistent with the first loaded image:\n\n" + inconsistent;
      if (!failed.empty()) {
        const bool alone = unsupported.empty() && inconsistent.empty();
        message += (alone ? "" : "\n\nAnd ") + std::string(alone ? "The" : "the") +
                   " following files could not be read:\n\n" + failed;
      }
      m_loadFailures = nullptr;  // the box below is this call's report
      norvid::ShowErrorMessage(message, this, "Error");
    }
  }
  updateProgress(0, "Loading complete", 100);
}

void fMainWindow::showLoadError(const std::string& fileName, const std::string& reason) {
  if (m_loadFailures) {
    *m_loadFailures += fileName + ": " + reason + "\n";
    return;
  }
  norvid::ShowErrorMessage("The image '" + fileName + "' could not be loaded:\n" + reason, this, "Error");
}

void fMainWindow::LoadSlicerImages(const std::string& fileName, bool skipDuplicates) {
  LoadScope scope(m_loadDepth);
  if (!refuseByName(fileName))
    loadImageFile(*ImageProbe::of(fileName), skipDuplicates);
}

// True (after its box) when the name alone says the file is not loaded: missing, a zip archive, a folder,
// the two-file format or another extension. Each refusal says which path it is and what was found there.
bool fMainWindow::refuseByName(const std::string& fileName) {
  if (!norvid::fileExists(fileName)) {
    showLoadError(fileName, "the file was not found");
    return true;
  }
  const std::string extension = norvid::getFilenameExtension(fileName, false);
  if (extension == ".zip") {
    norvid::ShowErrorMessage("Please extract the zip file before trying to load into Quillon.", this, "Error");
    return true;
  }
  if (norvid::directoryExists(fileName)) {
    showLoadError(fileName, "it is a folder; to open a DICOM series, open one of its files");
    return true;
  }
  const std::string lower = norvid::toLowerCase(extension);
  if (lower == ".hdr" || lower == ".img") {
    showLoadError(fileName,
                  "it is one file of the two-file .hdr/.img format, which is not supported; convert the pair "
                  "to a single NIfTI file (.nii or .nii.gz)");
    return true;
  }
  if (extension != ".nii" && extension != ".nii.gz") {
    showLoadError(fileName,
                  "Only DICOM (dcm) or NIfTI (nii/nii.gz) images are supported right now; please "
                  "contact NORVID for adding extended support");
    return true;
  }
  return false;
}

bool fMainWindow::loadImageFile(ImageProbe& probe, bool skipDuplicates, bool gridChecked) {
  WaitCursor cursor;
  SlicerManager* manager = nullptr;
  const bool sliderWasEnabled = m_imageSlider->isEnabled();
  const int sliderMinimum = m_imageSlider->minimum();
  const int sliderMaximum = m_imageSlider->maximum();
  bool sliderChanged = false;
  const int rowsBefore = m_imagesTable->rowCount();
  const std::string& fileName = probe.path();
  std::string loadName = fileName;
  // A 2-D file is loaded from its one-slice volume, probed in its turn.
  std::shared_ptr<ImageProbe> converted;
  ImageProbe* loaded = &probe;
  try {
    if (!probe.info())
      throw std::runtime_error(probe.whyNot());
    unsigned int dimensions = probe.info()->getImageDimensions();
    if (dimensions == 2) {
      loadName = ConversionFrom2Dto3D(fileName);
      if (loadName.empty())
        throw std::runtime_error("two-dimensional images cannot be converted for display");
      converted = ImageProbe::of(loadName);
      loaded = converted.get();
      if (!loaded->info())
        throw std::runtime_error(loaded->whyNot());
      dimensions = loaded->info()->getImageDimensions();
      gridChecked = false;
    }
    const norvid::ImageInfo* info = loaded->info();
    if (!m_slicerManagers.empty()) {
      // Compared as shown: re-oriented like every image, so a copy that stores its axes in another order
      // fits, and a 4-D file is compared on its spatial grid.
      if (!loaded->grid())
        throw std::runtime_error(loaded->whyNot());
      if (!gridChecked && !SameDisplayGrid(referenceGrid(m_slicerManagers), loaded->grid())) {
        norvid::ShowErrorMessage(kInconsistentImage, this, "Error");
        return false;
      }
      if (skipDuplicates) {
        for (auto* loaded : m_slicerManagers) {
          if (loaded->GetFileName() == fileName) {
            updateProgress(0, "Duplicate file skipped :" + fileName, 100);
            return false;
          }
        }
      }
    }

    cursor.start();
    manager = new SlicerManager(3, m_landmarks, m_seedPoints, m_tissuePoints);
    ImageSourceFrame* frame = ImageSourceFrame::attach(manager);
    frame->fullPath = absoluteOf(loadName);
    int modality = QUILLON::DEF;
    if (dimensions == 4) {
      std::string whyNot;
      ImageTypeFloat4D::Pointer series = ReadImageFile<ImageTypeFloat4D>(loadName, *info, &whyNot);
      if (!series)
        throw std::runtime_error(whyNot);
      recordSourceFrame(*frame, series.GetPointer());
      frame->isTimeSeries = true;
      const int timePoints = static_cast<int>(series->GetLargestPossibleRegion().GetSize()[3]);
      manager->SetImage(orientSeriesForDisplay(series));
      sliderChanged = true;
      m_imageSlider->setEnabled(true);
      m_imageSlider->setRange(0, timePoints - 1);
      modality = QUILLON::PERFUSION;
    } else {
      manager->SetOrigin(info->getImageOrigins());
      std::string whyNot;
      ImageTypeFloat3D::Pointer image = loaded->readVolume(whyNot);
      if (!image)
        throw std::runtime_error(whyNot);
      recordSourceFrame(*frame, image.GetPointer());
      manager->SetImage(orientForDisplay(image));
      modality = norvid::GuessImageType(loadName);
    }
    manager->SetImageModality(modality);
    m_lastInputFolder = QString::fromStdString(norvid::getFilenamePath(loadName, false));
    manager->SetFilename(loadName);
    finishImageLoad(manager, loadName, true);
    if (const std::string note = ReducedPixelNote(fileName, *probe.info()->getImageIOBase()); !note.empty())
      norvid::ShowErrorMessage(note, this, "Information");
    return true;
  } catch (const std::exception& error) {
    // Undo whatever this load had begun; the images loaded before stay as they were.
    undoImageLoad(manager, rowsBefore);
    if (sliderChanged) {
      m_imageSlider->setRange(sliderMinimum, sliderMaximum);
      m_imageSlider->setEnabled(sliderWasEnabled);
    }
    showLoadError(fileName, ReadErrorReason(error));
    return false;
  }
}

void fMainWindow::openDicomImages(QString path) {
  LoadScope scope(m_loadDepth);
  loadDicomFolder(*ImageProbe::of(norvid::normalizePath(path.toStdString())));
}

// The probe names a folder (its first series) or one file of a series (that file's series).
bool fMainWindow::loadDicomFolder(ImageProbe& probe, bool gridChecked) {
  WaitCursor cursor;
  SlicerManager* manager = nullptr;
  const int rowsBefore = m_imagesTable->rowCount();
  const std::string& path = probe.path();
  const bool folderOnly = probe.kind() == ImageProbe::Kind::Folder;
  const std::string folder = folderOnly ? path : absoluteFolderOf(path);
  try {
    std::string whyNot = probe.whyNot();
    ImageTypeFloat3D::Pointer image;
    if (probe.kind() == ImageProbe::Kind::Folder || probe.kind() == ImageProbe::Kind::DicomSeries)
      image = probe.readVolume(whyNot);
    else if (whyNot.empty())
      whyNot = "it is not a DICOM file";
    if (!image) {
      showLoadError(path, whyNot);
      return false;
    }
    // A series goes through the same check as a file, on the grid it was read with.
    if (!gridChecked && !m_slicerManagers.empty() &&
        !SameDisplayGrid(referenceGrid(m_slicerManagers), DisplayGridOf(image))) {
      norvid::ShowErrorMessage(kInconsistentImage, this, "Error");
      return false;
    }
    cursor.start();
    manager = new SlicerManager(3, m_landmarks, m_seedPoints, m_tissuePoints);
    ImageSourceFrame* frame = ImageSourceFrame::attach(manager);
    frame->fullPath = absoluteOf(norvid::normalizePath(folder));
    frame->isDicomSeries = true;
    recordSourceFrame(*frame, image.GetPointer());
    manager->SetOrigin(frame->origin);
    // Shown in the same frame as a NIfTI file, so that strokes land on the voxels shown.
    manager->SetImage(orientForDisplay(image));
    manager->SetImageModality(norvid::GuessImageType(folder));
    const std::string name = QFileInfo(QString::fromStdString(frame->fullPath)).fileName().toStdString();
    manager->SetFilename(name);
    finishImageLoad(manager, name, false);
    return true;
  } catch (const std::exception& error) {
    undoImageLoad(manager, rowsBefore);
    showLoadError(path, ReadErrorReason(error));
    return false;
  }
}

// What every load does once the manager holds its image: the table row, the connections, the views, the
// mask, the links and the selection. `byName` applies the presets chosen by file name.
void fMainWindow::finishImageLoad(SlicerManager* manager, const std::string& fileName, bool byName) {
  // No comparison command may outlive the images it was set up for, and a fourth image cannot be compared.
  if (m_comparisonMode)
    leaveComparisonMode(false);
  if (const ImageSourceFrame* frame = ImageSourceFrame::of(manager))
    manager->m_PathFileName = frame->fullPath;
  manager->m_FileExtension = norvid::getFilenameExtension(fileName, false);
  manager->SetMask(m_mask);
  // One shown-label set for every view of every image.
  manager->SetMaskLabelVisibility(&m_maskLabelVisibility);

  const int n = static_cast<int>(m_slicerManagers.size());
  m_imagesTable->setRowCount(n + 1);
  m_slicerManagers.push_back(manager);

  const std::string identifier = fileName + std::to_string(m_nextImageNumber++);
  m_imagesPanel->addImageRow(QString::fromStdString(identifier), manager->GetBaseName(), n, " IMAGE ",
                             manager->GetImageModality(), this);
  manager->SetId(identifier);
  connectImageManager(manager);
  attachNewestImageToViews();

  if (n == 0)
    setupMaskFromImage(manager->GetImage());
  for (int j = 0; j < manager->GetNumberOfSlicers(); ++j)
    manager->GetSlicer(j)->SetMask(manager->GetMask());

  if (byName) {
    // Only the file's own name counts: a folder such as "/data/gt_review/" says nothing about its images.
    const std::string ownName = QFileInfo(QString::fromStdString(fileName)).fileName().toStdString();
    if (ownName.find("scan_label_map") != std::string::npos)
      manager->SetPreset(2);
    if (ownName.find("gt") != std::string::npos)
      manager->SetPreset(3);
    if (ownName.find("roiDE") != std::string::npos)
      manager->SetPreset(5);
  }

  if (m_mask->GetDimensions()[2] > 1) {
    m_coronalView->show();
    m_sagittalView->show();
  }
  m_axialView->show();
  m_infoTip->show();
  for (QWidget* control : std::initializer_list<QWidget*>{m_windowLabel, m_windowSpinBox, m_levelLabel, m_levelSpinBox,
                                                          m_presetLabel, m_presetComboBox})
    control->setEnabled(true);

  if (n == 0) {
    for (int j = 0; j < 3; ++j)
      manager->GetSlicer(j)->SetCursorToImageCenter();
    DisplayChanged(m_imagesTable->item(n, 2));
  } else {
    QTableWidgetItem* last = nullptr;
    for (auto* loaded : m_slicerManagers) {
      if (QTableWidgetItem* item = getImageTableItem(loaded)) {
        item->setSelected(true);
        last = item;
      }
    }
    DisplayChanged(last);
  }

  // Every pair of images is linked; the pairs among the earlier images already are, and linking them
  // again would list them twice.
  for (int i = 0; i < n; ++i)
    AddLink(m_slicerManagers[i]->GetId(), identifier);

  m_imagesTable->selectRow(n);
  installInteractorStyles();
  propogateSlicerPosition(0, -1);
  // The views were last drawn before their cursors were placed: drawn again, they show the cross.
  UpdateRenderWindows();
  updateProgress(0, "", 100);
}

// Takes a half-loaded image out again and shows the images that were there before.
void fMainWindow::undoImageLoad(SlicerManager* manager, int rowsBefore) {
  if (manager) {
    for (auto* other : m_slicerManagers)
      if (other != manager)
        other->RemoveLink(manager->GetId());
    removeImageManager(manager);
  }
  if (m_imagesTable->rowCount() > rowsBefore)
    m_imagesTable->setRowCount(rowsBefore);
  if (!m_slicerManagers.empty() && m_imagesTable->rowCount() > 0) {
    const int last = m_imagesTable->rowCount() - 1;
    m_imagesTable->selectRow(last);
    DisplayChanged(m_imagesTable->item(last, 2));
    installInteractorStyles();
  }
}

void fMainWindow::connectImageManager(SlicerManager* manager) {
  connect(manager, &SlicerManager::LeftButtonReleaseSignal, this,
          [this](int slicer) { propogateSlicerPosition(slicer); });
  connect(manager, &SlicerManager::currentImageChanged, this, &fMainWindow::CurrentImageChanged);
  connect(manager, &SlicerManager::currentPickedImageChanged, this, &fMainWindow::CurrentPickedImageChanged);
  connect(manager, &SlicerManager::UpdatePosition, this, &fMainWindow::MousePositionChanged);
  connect(manager, &SlicerManager::WindowLevelChanged, this, &fMainWindow::WindowLevelChanged);
  connect(manager, qOverload<int, int>(&SlicerManager::UpdateSlice), this, &fMainWindow::UpdateSlice);
  connect(manager, &SlicerManager::UpdateSliceRange, this, &fMainWindow::UpdateSliceRange);
  connect(manager, &SlicerManager::UpdateLinkManager, this, &fMainWindow::UpdateLinkManager);
  connect(manager, &SlicerManager::ChangeImageWithOrder, this, &fMainWindow::ChangeImageWithOrder);
  connect(manager, qOverload<double, double, double, double>(&SlicerManager::UpdateBorderWidgetInMain), this,
          qOverload<double, double, double, double>(&fMainWindow::UpdateBorderWidget));
  connect(manager, qOverload<double, double>(&SlicerManager::UpdateBorderWidgetInMain), this,
          qOverload<double, double>(&fMainWindow::UpdateBorderWidget));
  connect(manager, &SlicerManager::UpdateActionInMain, this, &fMainWindow::UpdateActionQ);
}

void fMainWindow::setupMaskFromImage(vtkImageData* image) {
  if (!image)
    return;
  int extent[6];
  image->GetExtent(extent);
  m_mask->SetExtent(extent);
  m_mask->SetSpacing(image->GetSpacing());
  m_mask->SetOrigin(image->GetOrigin());
  // Untouched voxels of an empty mask take no memory until a label is drawn.
  viewervoxels::allocateZeroFloatScalars(m_mask);
  m_mask->Modified();
  // A new mask shows all its labels, whatever was isolated in the last one.
  m_maskLabelVisibility.ShowAll();
}

void fMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasFormat("text/uri-list"))
    event->acceptProposedAction();
}

void fMainWindow::dropEvent(QDropEvent* event) {
  // A drop during a load or an outside program would change the images under that operation.
  if (m_loadDepth > 0 || m_runningApplications > 0) {
    event->ignore();
    return;
  }
  QStringList files;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (!url.isLocalFile())
      continue;
    const QString path = url.toLocalFile();
    if (norvid::fileExists(path.toStdString()))
      files << path;
  }
  if (files.isEmpty())
    return;
  if (files.size() > 1 || m_slicerManagers.empty()) {
    openImages(files, false);
    return;
  }
  QMessageBox box(QMessageBox::Question, "Image Type", "Please select the type of image being loaded",
                  QMessageBox::Ok | QMessageBox::Cancel);
  box.setButtonText(QMessageBox::Ok, "Image");
  box.setButtonText(QMessageBox::Cancel, "ROI");
  if (box.exec() == QMessageBox::Ok)
    openImages(files, false);
  else if (settleUnsavedMask())
    readMaskFile(files[0].toStdString());
}

void fMainWindow::LoadFromCommandLine(std::vector<QString> images, bool comparisonMode, std::string maskFile,
                                      std::string, std::string, float maskOpacity, bool closeAllAfterLoading) {
  QStringList files;
  for (const QString& image : images)
    files << image;
  openImages(files, true);
  if (m_imagesReadAhead) {
    m_imagesReadAhead->release();
    m_imagesReadAhead = nullptr;
  }
  if (std::getenv("QUILLON_REPORT_FIRST_FRAME") && !m_slicerManagers.empty()) {
    watchFirstFrame(m_axialRenderWindow, 0);
    watchFirstFrame(m_coronalRenderWindow, 1);
    watchFirstFrame(m_sagittalRenderWindow, 2);
  }
  if (!maskFile.empty()) {
    readMaskFile(maskFile);
    ChangeMaskOpacity(static_cast<int>(maskOpacity * 10));
  }
  if (comparisonMode)
    m_imagesPanel->clickComparisonButton();
  if (closeAllAfterLoading)
    CloseAllImages();
}
