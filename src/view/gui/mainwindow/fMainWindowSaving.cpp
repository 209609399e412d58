// Saving images and the label mask, and the one-slice volumes made from two-dimensional files.
#include <QList>
#include <QTableWidgetItem>

#include <exception>
#include <string>

#include <itkImageFileReader.h>
#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIterator.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <vtkImageData.h>

#include "ImageFormats.h"
#include "DialogHelpers.h"
#include "DicomReading.h"
#include "FileNameHelpers.h"
#include "FileUtils.h"
#include "ImageSourceFrame.h"
#include "ImageWriting.h"
#include "NiftiPlacement.h"
#include "PathUtils.h"
#include "SlicerManager.h"
#include "SourceFrameWriteBack.h"
#include "StartupGlobals.h"
#include "VtkToItkConversion.h"
#include "fMainWindow.h"

namespace {

using MaskImageType = itk::Image<unsigned short, 3>;

constexpr int kThresholdPreset = 4;

// The image in its file's frame (the direction and origin kept at load, the voxel order of the file).
// Without a kept frame the image is written as shown: same place in space, RAI voxel order.
template <class TImage>
typename TImage::Pointer inSourceFrame(const SlicerManager* manager, const TImage* image) {
  if (const ImageSourceFrame* frame = ImageSourceFrame::of(manager))
    return toSourceFrame<TImage>(image, frame->direction, frame->origin);
  return const_cast<TImage*>(image);
}

bool sameGrid(vtkImageData* a, vtkImageData* b) {
  if (!a || !b)
    return false;
  int extentA[6], extentB[6];
  a->GetExtent(extentA);
  b->GetExtent(extentB);
  for (int i = 0; i < 6; ++i)
    if (extentA[i] != extentB[i])
      return false;
  for (int i = 0; i < 3; ++i)
    if (a->GetSpacing()[i] != b->GetSpacing()[i] || a->GetOrigin()[i] != b->GetOrigin()[i])
      return false;
  return true;
}

// The image whose grid the mask has: the selected one when it fits, else the first loaded one that does.
// Every loaded image passed the same header check, so any of them shares the frame of the image that set
// the mask up.
const SlicerManager* maskFrameOwner(const std::vector<SlicerManager*>& managers, const SlicerManager* selected,
                                    vtkImageData* mask) {
  if (selected && sameGrid(selected->GetImage(), mask))
    return selected;
  for (const SlicerManager* manager : managers)
    if (sameGrid(manager->GetImage(), mask))
      return manager;
  return nullptr;
}

// Writes the file; on failure `reason` says why (a folder of that name is not a file). Written in the frame
// of `source`'s file, it keeps that file's NIfTI placement (both transforms, as other tools read them).
template <class TImage>
bool writeFile(typename TImage::Pointer image, const std::string& fileName, std::string& reason,
               const SlicerManager* source = nullptr) {
  if (norvid::directoryExists(fileName)) {
    reason = "a folder of that name exists";
    return false;
  }
  if (!WriteImage<TImage>(image, fileName, &reason))
    return false;
  const ImageSourceFrame* frame = source ? ImageSourceFrame::of(source) : nullptr;
  return !frame || frame->isDicomSeries || KeepNiftiPlacement(frame->fullPath, fileName, &reason);
}

// A name in the temporary folder that no earlier conversion has taken.
std::string freeTemporaryName(const std::string& folder, const std::string& base) {
  std::string name = folder + "/" + base + ".nii.gz";
  for (int n = 1; norvid::fileExists(name); ++n)
    name = folder + "/" + base + "_" + std::to_string(n) + ".nii.gz";
  return name;
}

}  // namespace

void fMainWindow::SaveImage() {
  const QList<QTableWidgetItem*> selected = m_imagesTable->selectedItems();
  if (selected.isEmpty())
    return;
  const int index = getImageIndex(selected.first());
  if (index < 0 || index >= static_cast<int>(m_slicerManagers.size()))
    return;
  const QString name =
      norvid::selectSaveFile(this, m_lastInputFolder, m_lastInputFolder + "_new.nii.gz", norvid::imageFileFilter);
  SaveImage_withFile(index, name);
}

void fMainWindow::SaveImage_withFile(int indexOfInputImageToWrite, QString saveFileName) {
  if (saveFileName.isEmpty())
    return;
  if (indexOfInputImageToWrite < 0 || indexOfInputImageToWrite >= static_cast<int>(m_slicerManagers.size()))
    return;
  SlicerManager* manager = m_slicerManagers[indexOfInputImageToWrite];
  const std::string name = saveFileName.toStdString();
  const std::string path = norvid::ensureNiftiExtension(name);

  bool written = false;
  std::string reason;
  try {
    ImageTypeFloat3D::Pointer image = ConvertVtkToItk<ImageTypeFloat3D>(manager->GetImage());
    if (image) {
      if (manager->GetPreset() == kThresholdPreset) {
        // ConvertVtkToItk returned an independent copy: binarise it in place.
        const float threshold = static_cast<float>(manager->m_ZThresholdValue);
        for (itk::ImageRegionIterator<ImageTypeFloat3D> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd();
             ++it)
          it.Set(it.Get() <= threshold ? 1.0f : 0.0f);
      }
      written = writeFile<ImageTypeFloat3D>(inSourceFrame<ImageTypeFloat3D>(manager, image), path, reason, manager);
    }
  } catch (const std::exception& error) {
    written = false;
    reason = error.what();
  }
  if (!written) {
    norvid::ShowErrorMessage(WriteFailureMessage(path, reason), this, "Error");
    return;
  }
  if (manager->GetPreset() != kThresholdPreset)
    updateProgress(0, "Image saved! (" + name + ")");
}

void fMainWindow::SaveDrawing() {
  saveDrawing();
}

bool fMainWindow::saveDrawing() {
  const QList<QTableWidgetItem*> selected = m_imagesTable->selectedItems();
  if (selected.isEmpty())
    return false;
  const int index = getImageIndex(selected.first());
  if (index < 0 || index >= static_cast<int>(m_slicerManagers.size()))
    return false;
  SlicerManager* manager = m_slicerManagers[index];

  MaskImageType::Pointer mask;
  try {
    mask = ConvertVtkToItk<MaskImageType>(manager->GetMask());
  } catch (const std::exception&) {
    mask = nullptr;
  }
  unsigned short largest = 0;
  if (mask) {
    auto calculator = itk::MinimumMaximumImageCalculator<MaskImageType>::New();
    calculator->SetImage(mask);
    calculator->ComputeMaximum();
    largest = calculator->GetMaximum();
  }
  if (largest == 0) {
    norvid::ShowErrorMessage("There should be at least one region (near or far) for saving.", this, "Error");
    return false;
  }
  // The mask has the grid of the image that set it up; it goes back into that image's file frame (for a
  // time series, the series' spatial frame).
  const SlicerManager* owner = maskFrameOwner(m_slicerManagers, manager, manager->GetMask());
  if (owner)
    mask = inSourceFrame<MaskImageType>(owner, mask);

  const QString chosen =
      norvid::selectSaveFile(this, m_lastInputFolder, m_lastInputFolder + "mask.nii.gz", norvid::imageFileFilter);
  if (chosen.isEmpty())
    return false;
  // A name without an extension is written as NIfTI, as an image is.
  const std::string name = norvid::ensureNiftiExtension(chosen.toStdString());
  std::string reason;
  if (!writeFile<MaskImageType>(mask, name, reason, owner)) {
    norvid::ShowErrorMessage(WriteFailureMessage(name, reason), this, "Error");
    return false;
  }
  m_maskSaveState.markSaved(m_mask, currentMaskSetup());
  updateProgress(0, "ROI saved!(" + name + ")");
  return true;
}

std::string fMainWindow::ConversionFrom2Dto3D(std::string fileName) {
  using SliceImage = itk::Image<float, 2>;
  auto reader = itk::ImageFileReader<SliceImage>::New();
  reader->SetFileName(fileName);
  try {
    // Other files go to the registered reader that claims them (for ".nii" and ".nii.gz", NIfTI's).
    if (IsDicomFile(fileName))
      reader->SetImageIO(norvid::newImageIO("GDCM"));
    reader->Update();
  } catch (const itk::ExceptionObject& error) {
    norvid::ShowErrorMessage(
        "Exception caught while reading the image '" + fileName + "':\n\n" + error.GetDescription(), this, "Error");
    return "";
  } catch (const std::exception& error) {
    norvid::ShowErrorMessage("Exception caught while reading the image '" + fileName + "':\n\n" + error.what(), this,
                             "Error");
    return "";
  }
  SliceImage::Pointer slice = reader->GetOutput();
  const SliceImage::RegionType sliceRegion = slice->GetLargestPossibleRegion();

  ImageTypeFloat3D::IndexType index;
  ImageTypeFloat3D::SizeType size;
  ImageTypeFloat3D::SpacingType spacing;
  ImageTypeFloat3D::PointType origin;
  for (unsigned int i = 0; i < 2; ++i) {
    index[i] = sliceRegion.GetIndex()[i];
    size[i] = sliceRegion.GetSize()[i];
    spacing[i] = slice->GetSpacing()[i];
    origin[i] = slice->GetOrigin()[i];
  }
  index[2] = 0;
  size[2] = 1;
  spacing[2] = 1.0;
  origin[2] = 0.0;
  // The slice keeps the file's in-plane direction, so that loading re-orients it and saving puts it back on
  // its source like any volume.
  ImageTypeFloat3D::DirectionType direction;
  direction.SetIdentity();
  for (unsigned int i = 0; i < 2; ++i)
    for (unsigned int j = 0; j < 2; ++j)
      direction[i][j] = slice->GetDirection()[i][j];
  auto volume = ImageTypeFloat3D::New();
  volume->SetRegions(ImageTypeFloat3D::RegionType(index, size));
  volume->SetSpacing(spacing);
  volume->SetOrigin(origin);
  volume->SetDirection(direction);
  volume->Allocate();
  volume->FillBuffer(0.0f);

  itk::ImageRegionConstIterator<SliceImage> from(slice, sliceRegion);
  itk::ImageRegionIterator<ImageTypeFloat3D> to(volume, volume->GetLargestPossibleRegion());
  for (; !from.IsAtEnd() && !to.IsAtEnd(); ++from, ++to)
    to.Set(from.Get());

  // Never over an earlier conversion: two files of one base name, or a mask named like its image, each
  // keep their own volume.
  const std::string output =
      freeTemporaryName(norvid::normalizePath(m_tempFolder), norvid::getFilenameBase(fileName, false));
  if (!WriteImage<ImageTypeFloat3D>(volume, output))
    return "";
  return output;
}
