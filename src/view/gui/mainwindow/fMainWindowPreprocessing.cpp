// In-process preprocessing: bias correction, denoising and histogram matching. Everything runs on the GUI
// thread; each result is written to the file the user chose and then loaded as a new image.
#include <QList>
#include <QTableWidgetItem>

#include <exception>
#include <functional>
#include <string>

#include <itkHistogramMatchingImageFilter.h>
#include <itkImageDuplicator.h>

#include "DialogHelpers.h"
#include "FileUtils.h"
#include "ImageReading.h"
#include "ImageSourceFrame.h"
#include "ImageWriting.h"
#include "N3BiasCorrection.h"
#include "SlicerManager.h"
#include "SourceFrameWriteBack.h"
#include "StartupGlobals.h"
#include "SusanDenoising.h"
#include "fHelpDialog.h"
#include "fMainWindow.h"

namespace {

const char* const kReadExtensions = ".nii.gz,.nii,.dcm";
const char* const kHistogramMatchingOutputName = "histoMatch_output.nii.gz";

// The texts of one in-process run on the selected image.
struct RunTexts {
  const char* selectionMessage;
  const char* proposedFileName;
  const char* inProcessText;
  const char* finishedText;
  const char* errorText;
};

const RunTexts kDenoisingTexts{"Please load the image you would like to de-noise", "denoise.nii.gz",
                               "Susan noise removal in process", "Susan noise removal finished",
                               "Error in Susan noise removal!!"};
const RunTexts kBiasCorrectionTexts{"Please load an image to run bias correction on", "biasCorrect.nii.gz",
                                    "Bias correction in process", "Bias correction finished",
                                    "Error in Bias correction!"};

using Algorithm = std::function<ImageTypeFloat3D::Pointer(ImageTypeFloat3D::Pointer)>;

ImageTypeFloat3D::Pointer duplicate(const ImageTypeFloat3D* image) {
  auto duplicator = itk::ImageDuplicator<ImageTypeFloat3D>::New();
  duplicator->SetInputImage(image);
  duplicator->Update();
  return duplicator->GetOutput();
}

// The result is computed in the display frame; written in the source file's own frame it lies voxel for
// voxel on the source, so it passes the loader's check against the first image and overlays its source.
ImageTypeFloat3D::Pointer inSourceFrame(ImageTypeFloat3D::Pointer result, const SlicerManager* source) {
  const ImageSourceFrame* frame = ImageSourceFrame::of(source);
  if (!frame)
    return result;
  return toSourceFrame<ImageTypeFloat3D>(result.GetPointer(), frame->direction, frame->origin);
}

// Selected image -> output file -> algorithm on a copy -> written in the source's frame -> loaded.
void runOnSelectedImage(fMainWindow& window, const RunTexts& texts, const Algorithm& algorithm) {
  const QList<QTableWidgetItem*> selected = window.m_imagesTable->selectedItems();
  if (selected.isEmpty()) {
    norvid::ShowErrorMessage(texts.selectionMessage, &window, "Error");
    return;
  }
  const int index = window.getImageIndex(selected.first());
  if (index < 0 || index >= static_cast<int>(window.m_slicerManagers.size()))
    return;
  SlicerManager* source = window.m_slicerManagers[index];
  if (!source->GetITKImage())
    return;

  const QString chosen = norvid::selectSaveFile(
      &window, window.m_lastInputFolder, window.m_lastInputFolder + texts.proposedFileName, norvid::imageFileFilter);
  if (chosen.isEmpty())
    return;
  const std::string outputFile = chosen.toStdString();

  ImageTypeFloat3D::Pointer result;
  bool written = false;
  std::string reason;
  try {
    ImageTypeFloat3D::Pointer copy = duplicate(source->GetITKImage());
    window.updateProgress(5, texts.inProcessText);
    result = algorithm(copy);
    if (result) {
      window.updateProgress(80, "Saving file");
      written = WriteImage<ImageTypeFloat3D>(inSourceFrame(result, source), outputFile, &reason);
    }
  } catch (...) {
    // The imaging library's exceptions, memory exhaustion: a run without result.
    result = nullptr;
  }
  if (!result) {
    window.updateProgress(0, texts.errorText);
    return;
  }
  // Only a file this run wrote is loaded: an older file left at that path must not pass for the result.
  if (!written) {
    window.updateProgress(0, texts.errorText);
    norvid::ShowErrorMessage(WriteFailureMessage(outputFile, reason), &window, "Error");
    return;
  }
  window.updateProgress(90, "Displaying output");
  window.LoadSlicerImages(outputFile, true);
  window.updateProgress(0, texts.finishedText);
}

// Reads one of the matching's images; null, after an error box, when it is no readable 3-D image.
ImageTypeFloat3D::Pointer readForMatching(fMainWindow& window, const std::string& fileName, const char* role) {
  ImageTypeFloat3D::Pointer image = ReadImage<ImageTypeFloat3D>(fileName, kReadExtensions, ",");
  if (!image)
    norvid::ShowErrorMessage(
        std::string("The ") + role + " image '" + fileName + "' could not be read as a three-dimensional image.",
        &window, "Error");
  return image;
}

}  // namespace

void fMainWindow::ImageDenoising() {
  runOnSelectedImage(*this, kDenoisingTexts, [](ImageTypeFloat3D::Pointer image) {
    SusanDenoising susan;
    susan.sigma = 0.5f;
    susan.intensityVariationThreshold = 80.0f;
    susan.radius = 1;
    return susan.Run<ImageTypeFloat3D>(image);
  });
}

void fMainWindow::ImageBiasCorrection() {
  runOnSelectedImage(*this, kBiasCorrectionTexts, [](ImageTypeFloat3D::Pointer image) {
    N3BiasCorrection biasCorrection;
    return biasCorrection.Run<ImageTypeFloat3D>(image);
  });
}

fHistoMatcher& fMainWindow::histoMatcher() {
  if (!m_histoMatcher) {
    m_histoMatcher = std::make_unique<fHistoMatcher>();
    connect(m_histoMatcher.get(), &fHistoMatcher::RunHistogramMatching, this, &fMainWindow::CallImageHistogramMatching);
  }
  return *m_histoMatcher;
}

void fMainWindow::ImageHistogramMatching() {
  fHistoMatcher& dialog = histoMatcher();
  dialog.m_startFolder = m_lastInputFolder;
  dialog.outputImageName->setText(m_lastInputFolder + kHistogramMatchingOutputName);
  // Confirm calls CallImageHistogramMatching while the dialog is still open.
  dialog.exec();
}

void fMainWindow::CallImageHistogramMatching(const std::string referenceImage, const std::string inputImageFile,
                                             const std::string outputImageFile) {
  if (referenceImage.empty() || inputImageFile.empty() || outputImageFile.empty()) {
    norvid::ShowErrorMessage("Please provide all inputs before trying histogram matching", this, "Error");
    m_helpDialog->openHelpPage("preprocessing_histoMatch.html");
    m_helpDialog->show();
    return;
  }
  if (!norvid::fileExists(referenceImage)) {
    norvid::ShowErrorMessage("Reference Image is not a valid file, please re-check", this, "Error");
    return;
  }
  if (!norvid::fileExists(inputImageFile)) {
    norvid::ShowErrorMessage("Input Image is not a valid file, please re-check", this, "Error");
    return;
  }

  ImageTypeFloat3D::Pointer reference = readForMatching(*this, referenceImage, "reference");
  if (!reference)
    return;
  ImageTypeFloat3D::Pointer input = readForMatching(*this, inputImageFile, "input");
  if (!input)
    return;

  ImageTypeFloat3D::Pointer matched;
  try {
    auto matcher = itk::HistogramMatchingImageFilter<ImageTypeFloat3D, ImageTypeFloat3D>::New();
    matcher->SetSourceImage(input);
    matcher->SetReferenceImage(reference);
    matcher->ThresholdAtMeanIntensityOn();
    matcher->SetNumberOfMatchPoints(40);
    matcher->Update();
    matched = matcher->GetOutput();
  } catch (const std::exception& error) {
    norvid::ShowErrorMessage(std::string("Histogram matching failed: ") + error.what(), this, "Error");
    return;
  }
  std::string reason;
  if (!WriteImage<ImageTypeFloat3D>(matched, outputImageFile, &reason)) {
    norvid::ShowErrorMessage(WriteFailureMessage(outputImageFile, reason), this, "Error");
    return;
  }
  LoadSlicerImages(outputImageFile, true);
}
