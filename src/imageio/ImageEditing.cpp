/*
 * Relabels voxels in the image it is handed, and resets a direction matrix through an ITK filter
 * that gives its result as a separate image. The relabelling checks its two lists against each
 * other before it touches the image, so a refused call changes nothing.
 */
#include "ImageEditing.h"

#include <cstdlib>
#include <iostream>
#include <vector>

#include <itkChangeInformationImageFilter.h>
#include <itkImageRegionIterator.h>

#include "StringUtils.h"

namespace {

std::vector<double> readValues(const std::vector<std::string>& texts) {
  std::vector<double> values;
  values.reserve(texts.size());
  for (const std::string& text : texts) {
    values.push_back(norvid::parseDecimal(text.c_str()));
  }
  return values;
}

template <class TImage>
typename TImage::Pointer resetDirection(const typename TImage::Pointer& image) {
  auto changer = itk::ChangeInformationImageFilter<TImage>::New();
  changer->SetInput(image);
  typename TImage::DirectionType identity;
  identity.SetIdentity();
  changer->SetOutputDirection(identity);
  changer->ChangeDirectionOn();
  // Only the direction change is switched on, so spacing, origin and region pass through as they
  // are. The smart pointer returned keeps the output alive once the local filter is gone.
  changer->Update();
  return changer->GetOutput();
}

}  // namespace

ImageTypeFloat3D::Pointer ChangeImageValues(ImageTypeFloat3D::Pointer image, const std::string& oldValues,
                                            const std::string& newValues) {
  const std::vector<std::string> oldTexts = norvid::stringSplit(oldValues, "x");
  const std::vector<std::string> newTexts = norvid::stringSplit(newValues, "x");
  if (oldTexts.size() != newTexts.size()) {
    std::cerr << "Change values needs the old and new values to be of same size, for example '-cv 1x2,2x3.\n";
    return nullptr;
  }
  const std::vector<double> from = readValues(oldTexts);
  const std::vector<double> to = readValues(newTexts);

  // Cut off from the filter that made it, the image cannot be regenerated by a later pipeline
  // update, which would overwrite the new labels.
  image->DisconnectPipeline();
  // Each voxel is mapped by the value it had on entry, so a swap of two labels does not merge them.
  itk::ImageRegionIterator<ImageTypeFloat3D> it(image, image->GetBufferedRegion());
  for (it.GoToBegin(); !it.IsAtEnd(); ++it) {
    const double original = it.Get();
    // With old values 1x1 and new values 5x6, a voxel of 1 becomes 5, as the search stops at the
    // first match. A voxel without a match keeps its value.
    for (size_t i = 0; i < from.size(); ++i) {
      if (original == from[i]) {
        it.Set(static_cast<float>(to[i]));
        break;
      }
    }
  }
  return image;
}

ImageTypeFloat3D::Pointer ChangeImageDirectionToIdentity(ImageTypeFloat3D::Pointer image) {
  return resetDirection<ImageTypeFloat3D>(image);
}

ImageTypeUInt3D::Pointer ChangeImageDirectionToIdentity(ImageTypeUInt3D::Pointer image) {
  return resetDirection<ImageTypeUInt3D>(image);
}
