// Loading a label mask from a file into the one mask, and changing its label values.
#include <cmath>
#include <exception>
#include <memory>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

#include <itkImageRegionConstIteratorWithIndex.h>
#include <itkMinimumMaximumImageCalculator.h>
#include <vtkImageData.h>
#include <vtkPointData.h>

#include "DialogHelpers.h"
#include "DicomReading.h"
#include "DisplayGrid.h"
#include "FileUtils.h"
#include "ImageEditing.h"
#include "ImageInfo.h"
#include "ImageProbe.h"
#include "ImageReading.h"
#include "ImageSourceFrame.h"
#include "ImageWriting.h"
#include "LoadOrientation.h"
#include "MaskVoxels.h"
#include "PathUtils.h"
#include "SlicerManager.h"
#include "StartupGlobals.h"
#include "StringUtils.h"
#include "VtkToItkConversion.h"
#include "fMainWindow.h"

namespace {

const char* const kNoImage = "Please load an image before trying to load an ROI";
const char* const kOrientExtensions = ".nii.gz,.nii";

// The mask's float voxels, or null when it has not been set up (or holds fewer values than voxels).
float* maskVoxels(vtkImageData* mask) {
  vtkIdType count = 0;
  float* voxels = maskVoxels(mask, count);
  return voxels && count == mask->GetNumberOfPoints() ? voxels : nullptr;
}

// The first image as the views hold it (RAI, identity direction).
ImageTypeFloat3D::Pointer displayImageOf(SlicerManager* manager) {
  if (ImageTypeFloat3D::Pointer image = manager->GetITKImage())
    return image;
  return ConvertVtkToItk<ImageTypeFloat3D>(manager->GetImage());
}

// The label a value of a mask file stands for; 0 for a value the table does not list. A file whose
// largest value is above 9 uses 5 for label 9.
unsigned int translateMaskLabel(unsigned int value, unsigned int largest) {
  switch (value) {
    case 1:
    case 175:
    case 185:
    case 255:
      return 1;
    case 2:
    case 100:
      return 2;
    case 3:
    case 250:
      return 3;
    case 4:
    case 25:
    case 200:
      return 4;
    case 5:
      return largest > 9 ? 9 : 5;
    case 150:
      return 5;
    case 6:
      return 6;
    case 7:
    case 10:
      return 7;
    case 8:
      return 8;
    case 9:
      return 9;
    default:
      return 0;
  }
}

bool hasSeveralSlices(const std::vector<itk::SizeValueType>& size) {
  return size.size() >= 3 && size[2] > 1;
}

}  // namespace

void fMainWindow::readMaskFile(std::string maskFileName) {
  if (m_slicerManagers.empty()) {
    norvid::ShowErrorMessage(kNoImage, this, "Error");
    return;
  }
  // Nothing below writes the mask before the file has been read completely: a file that cannot be read
  // leaves the mask as it was.
  const std::string unreadable = "The mask file '" + maskFileName + "' could not be read";
  if (!norvid::fileExists(maskFileName)) {
    norvid::ShowErrorMessage(unreadable + ": it was not found.", this, "Error");
    return;
  }
  SlicerManager* first = m_slicerManagers[0];
  try {
    std::string fileName = maskFileName;
    bool fullCheck = true;
    // The file's one header read.
    const std::shared_ptr<ImageProbe> probe = ImageProbe::of(fileName);
    if (probe->kind() == ImageProbe::Kind::DicomSeries) {
      const std::string folder = norvid::getFilenamePath(fileName, false);
      if (norvid::filesInDirectory(folder).size() == 1) {
        fileName = ConversionFrom2Dto3D(fileName);
      } else {
        // The series of the named file, which need not be the folder's first.
        std::string whyNot;
        ImageTypeFloat3D::Pointer series = probe->readVolume(whyNot);
        if (!series) {
          norvid::ShowErrorMessage(unreadable + ": " + whyNot + ".", this, "Error");
          return;
        }
        const std::string converted = norvid::normalizePath(m_tempFolder + "/convertedMask.nii.gz");
        fileName = WriteImage<ImageTypeFloat3D>(series, converted) ? converted : "";
      }
      if (fileName.empty()) {
        norvid::ShowErrorMessage(unreadable + ".", this, "Error");
        return;
      }
    } else {
      if (!probe->info()) {
        // An unreadable header is refused as before, with its reason.
        throw std::runtime_error(probe->whyNot());
      }
      const norvid::ImageInfo& info = *probe->info();
      ImageTypeFloat3D::Pointer image = displayImageOf(first);
      if (!image) {
        norvid::ShowErrorMessage(unreadable + ".", this, "Error");
        return;
      }
      const auto imageSize = image->GetLargestPossibleRegion().GetSize();
      const bool imageHasSlices = imageSize[2] > 1;
      if (!(imageHasSlices && hasSeveralSlices(info.getImageSize()) && info.getImageDimensions() != 2)) {
        // A single slice on either side: its plane is compared directly, without the orientation fix.
        const auto origins = info.getImageOrigins();
        const auto spacings = info.getImageSpacings();
        const auto sizes = info.getImageSize();
        if (origins.size() < 2 || spacings.size() < 2 || sizes.size() < 2) {
          norvid::ShowErrorMessage(unreadable + ".", this, "Error");
          return;
        }
        for (unsigned int axis = 0; axis < 2; ++axis) {
          if (origins[axis] != first->GetOrigin()[axis]) {
            norvid::ShowErrorMessage(
                "The origins of the previously loaded image and mask are inconsistent; cannot load", this, "Error");
            return;
          }
          const double imageSpacing = image->GetSpacing()[axis];
          if (spacings[axis] != imageSpacing && std::abs(spacings[axis] - imageSpacing) > 1e-6 * imageSpacing) {
            norvid::ShowErrorMessage(
                "The spacings of the previously loaded image and mask are inconsistent; cannot load", this, "Error");
            return;
          }
          if (sizes[axis] != imageSize[axis]) {
            norvid::ShowErrorMessage("The sizes of the previously loaded image and mask are inconsistent; cannot load",
                                     this, "Error");
            return;
          }
        }
        fileName = ConversionFrom2Dto3D(fileName);
        if (fileName.empty())
          return;  // the conversion has shown why
        fullCheck = false;
      }
    }

    if (fullCheck) {
      // Compared as shown: the mask re-oriented to RAI against the first image's display grid, so a mask
      // saved in its image's frame (or the file of an oblique image) matches that image.
      ImageTypeFloat3D::Pointer oriented = ReadImageWithOrientFix<ImageTypeFloat3D>(fileName, kOrientExtensions);
      ImageTypeFloat3D::Pointer image = displayImageOf(first);
      if (!oriented || !image) {
        norvid::ShowErrorMessage(unreadable + ".", this, "Error");
        return;
      }
      if (!SameDisplayGrid(shownGridOf(ImageSourceFrame::of(first), image), DisplayGridOf(oriented))) {
        norvid::ShowErrorMessage(
            "The physical dimensions of the previously loaded image and mask are inconsistent; cannot load", this,
            "Error");
        return;
      }
    }

    ImageTypeUInt3D::Pointer labels = ReadImageWithOrientFix<ImageTypeUInt3D>(fileName, kOrientExtensions);
    if (!labels) {
      norvid::ShowErrorMessage(unreadable + ".", this, "Error");
      return;
    }
    labels = ChangeImageDirectionToIdentity(labels);
    auto calculator = itk::MinimumMaximumImageCalculator<ImageTypeUInt3D>::New();
    calculator->SetImage(labels);
    calculator->ComputeMaximum();
    const unsigned int largest = calculator->GetMaximum();

    if (largest == 0) {
      norvid::ShowErrorMessage("Mask file has no pixels greater than '0'", this, "Error");
    } else if (float* voxels = maskVoxels(m_mask)) {
      std::set<unsigned int> dropped;  // values of the file that no drawn label stands for
      bool anyLoaded = false;
      // Only voxels inside the mask are written: the checks were made against the first image, while the
      // mask keeps the grid of the image that set it up.
      int extent[6];
      m_mask->GetExtent(extent);
      const long nx = extent[1] - extent[0] + 1, ny = extent[3] - extent[2] + 1, nz = extent[5] - extent[4] + 1;
      const auto start = labels->GetLargestPossibleRegion().GetIndex();
      itk::ImageRegionConstIteratorWithIndex<ImageTypeUInt3D> it(labels, labels->GetLargestPossibleRegion());
      for (; !it.IsAtEnd(); ++it) {
        const auto index = it.GetIndex();
        const long x = index[0] - start[0], y = index[1] - start[1], z = index[2] - start[2];
        if (x < 0 || y < 0 || z < 0 || x >= nx || y >= ny || z >= nz)
          continue;
        const unsigned int label = translateMaskLabel(it.Get(), largest);
        if (label == 0 && it.Get() != 0)
          dropped.insert(it.Get());
        anyLoaded = anyLoaded || label != 0;
        voxels[x + nx * (y + ny * z)] = static_cast<float>(label);
      }
      m_maskSaveState.markSaved(m_mask, currentMaskSetup());
      // A label-value change reloads its own temporary file: the table's zeroing is what it asks for.
      const bool changedValues = maskFileName == norvid::normalizePath(m_tempFolder + "/mask_changedValues.nii.gz");
      if (!dropped.empty() && !changedValues) {
        std::string values;
        for (unsigned int value : dropped)
          values += (values.empty() ? "" : ", ") + std::to_string(value);
        norvid::ShowErrorMessage(
            "The mask file '" + maskFileName + "' holds " + (dropped.size() == 1 ? "a label" : "labels") +
                " the viewer does not draw, which " + (dropped.size() == 1 ? "was" : "were") + " not loaded: " +
                values + "." + (anyLoaded ? "" : "\n\nNo label of the file was loaded; the mask is empty."),
            this, "Error");
      }
      if (!anyLoaded) {
        UpdateRenderWindows();
        updateProgress(0, "No label of the mask file was loaded");
        m_mask->Modified();
        first->Render();
        return;
      }
    }
  } catch (const std::exception& error) {
    norvid::ShowErrorMessage(unreadable + ":\n\n" + error.what(), this, "Error");
    return;
  }

  UpdateRenderWindows();
  updateProgress(0, "Mask loaded");
  m_mask->Modified();
  first->Render();
}

void fMainWindow::LoadDrawing() {
  if (m_slicerManagers.empty()) {
    norvid::ShowErrorMessage(kNoImage, this, "Error");
    return;
  }
  if (!settleUnsavedMask())
    return;
  // A cancelled chooser has shown its own message.
  const QString file = norvid::selectExistingFile(this, m_lastInputFolder, norvid::imageFileFilter);
  if (file.isEmpty())
    return;
  readMaskFile(file.toStdString());
}

void fMainWindow::CallLabelValuesChange(const std::string oldValues, const std::string newValues) {
  bool defined = false;
  ImageTypeFloat3D::Pointer mask;
  if (!m_slicerManagers.empty() && maskVoxels(m_mask)) {
    mask = ConvertVtkToItk<ImageTypeFloat3D>(m_mask);
    if (mask) {
      auto calculator = itk::MinimumMaximumImageCalculator<ImageTypeFloat3D>::New();
      calculator->SetImage(mask);
      calculator->ComputeMaximum();
      defined = calculator->GetMaximum() > 0;
    }
  }
  if (!defined) {
    norvid::ShowErrorMessage("A valid mask needs to be loaded", this, "Error");
    return;
  }
  if (norvid::stringSplit(oldValues, "x").size() != norvid::stringSplit(newValues, "x").size()) {
    norvid::ShowErrorMessage("Old and New values have the same number of inputs", this, "Error");
    return;
  }
  ImageTypeFloat3D::Pointer changed = ChangeImageValues(mask, oldValues, newValues);
  if (!changed) {
    norvid::ShowErrorMessage("Changing values did not work as expected, please try again with correct syntax", this,
                             "Error");
    return;
  }
  // Loaded back through the label table, so a new value the table does not list becomes 0.
  const std::string fileName = norvid::normalizePath(m_tempFolder + "/mask_changedValues.nii.gz");
  std::string reason;
  if (!WriteImage<ImageTypeFloat3D>(changed, fileName, &reason)) {
    norvid::ShowErrorMessage(WriteFailureMessage(fileName, reason), this, "Error");
    return;
  }
  readMaskFile(fileName);
  // The changed labels are in a temporary file only.
  m_maskSaveState.markUnsaved();
}
