/*
 * Builds small synthetic images on disk through ITK and reads label maps back, so that a test can
 * check files voxel by voxel. The writing side makes a zeroed image on a Grid, sets its voxels by
 * index and hands it to one shared write step, which creates the folder first. The reading side
 * loads a whole file as unsigned labels before it answers. Both sides register ITK's NIfTI factory
 * before they touch a file.
 */
#include "LabelMapFixtures.h"

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIteratorWithIndex.h>
#include <itkNiftiImageIOFactory.h>

#include <cmath>
#include <filesystem>

namespace inferencetest {

namespace {

using FloatImage = itk::Image<float, 3>;
using LabelImage = itk::Image<unsigned, 3>;

// The local static runs its lambda on the first call and not again, so one process adds the
// factory once.
void registerNifti() {
  static const bool done = [] {
    itk::NiftiImageIOFactory::RegisterOneFactory();
    return true;
  }();
  (void)done;
}

template <typename TImage>
typename TImage::Pointer makeImage(const Grid& grid) {
  auto image = TImage::New();
  typename TImage::SizeType size;
  typename TImage::SpacingType spacing;
  typename TImage::PointType origin;
  for (unsigned d = 0; d < 3; ++d) {
    size[d] = grid.size[d];
    spacing[d] = grid.spacing[d];
    origin[d] = grid.origin[d];
  }
  image->SetRegions(size);
  image->SetSpacing(spacing);
  image->SetOrigin(origin);
  image->Allocate();
  image->FillBuffer(0);
  return image;
}

template <typename TImage>
void write(const std::string& path, TImage* image) {
  registerNifti();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  auto writer = itk::ImageFileWriter<TImage>::New();
  writer->SetFileName(path);
  writer->SetInput(image);
  writer->Update();
}

LabelImage::Pointer readLabels(const std::string& path) {
  registerNifti();
  auto reader = itk::ImageFileReader<LabelImage>::New();
  reader->SetFileName(path);
  reader->Update();
  return reader->GetOutput();
}

}  // namespace

std::vector<std::string> preparedEndings() {
  return {"_brain_t1.nii.gz", "_brain_t1ce.nii.gz", "_brain_t2.nii.gz", "_brain_flair.nii.gz"};
}

void writeSubjectImages(const std::string& folder, const std::string& prefix, const std::vector<std::string>& endings,
                        const Grid& grid) {
  const double cx = grid.size[0] / 2.0, cy = grid.size[1] / 2.0, cz = grid.size[2] / 2.0;
  for (std::size_t m = 0; m < endings.size(); ++m) {
    // Skipping keeps m tied to the position in the list: index 1 still gets the T1-Gd pattern and
    // index 3 the FLAIR one.
    if (endings[m].empty())
      continue;
    auto image = makeImage<FloatImage>(grid);
    itk::ImageRegionIteratorWithIndex<FloatImage> it(image, image->GetBufferedRegion());
    for (; !it.IsAtEnd(); ++it) {
      const auto idx = it.GetIndex();
      // r counts voxels, so the spacing plays no part. On the default 20x20x10 grid the centre is
      // (10, 10, 5), where FLAIR is 300 + 40 * 5 = 500 and T1-Gd is 50; at r = 4 they are 340 and
      // 170.
      const double r = std::sqrt(std::pow(idx[0] - cx, 2) + std::pow(idx[1] - cy, 2) + std::pow(idx[2] - cz, 2));
      float value = 100.0f + static_cast<float>(idx[0]);  // brain with a gentle gradient
      if (m == 3 && r < 5.0)
        value = 300.0f + static_cast<float>(40.0 * (5.0 - r));  // FLAIR blob
      if (m == 1 && r < 5.0)
        value = 50.0f + static_cast<float>(30.0 * r);  // T1-Gd rises outwards
      it.Set(value);
    }
    write(folder + "/" + prefix + endings[m], image.GetPointer());
  }
}

void writeLabelMap(const std::string& path, const Grid& grid,
                   const std::function<unsigned(unsigned, unsigned, unsigned)>& label) {
  auto image = makeImage<LabelImage>(grid);
  itk::ImageRegionIteratorWithIndex<LabelImage> it(image, image->GetBufferedRegion());
  for (; !it.IsAtEnd(); ++it) {
    const auto idx = it.GetIndex();
    it.Set(label(static_cast<unsigned>(idx[0]), static_cast<unsigned>(idx[1]), static_cast<unsigned>(idx[2])));
  }
  write(path, image.GetPointer());
}

std::set<unsigned> labelValues(const std::string& path) {
  const LabelImage::Pointer image = readLabels(path);
  std::set<unsigned> values;
  itk::ImageRegionConstIterator<LabelImage> it(image, image->GetBufferedRegion());
  for (; !it.IsAtEnd(); ++it)
    values.insert(it.Get());
  return values;
}

// Loads the whole file on each call. GetPixel does not check the index, so x, y and z must lie
// inside the image.
unsigned labelAt(const std::string& path, unsigned x, unsigned y, unsigned z) {
  const LabelImage::Pointer image = readLabels(path);
  LabelImage::IndexType index;
  index[0] = x;
  index[1] = y;
  index[2] = z;
  return image->GetPixel(index);
}

// The direction has no place in a Grid and is dropped. NIfTI headers keep the spacing as 32-bit
// floats, so 0.7 comes back slightly changed.
Grid gridOf(const std::string& path) {
  const LabelImage::Pointer image = readLabels(path);
  Grid grid;
  for (unsigned d = 0; d < 3; ++d) {
    grid.size[d] = static_cast<unsigned>(image->GetLargestPossibleRegion().GetSize()[d]);
    grid.spacing[d] = image->GetSpacing()[d];
    grid.origin[d] = image->GetOrigin()[d];
  }
  return grid;
}

}  // namespace inferencetest
