#pragma once
// Small images written by the tests themselves: NIfTI through ITK's own writer (not the code under test) and
// DICOM series through ITK's GDCM series writer.

#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionIteratorWithIndex.h>

namespace fixtures {

// An image of the given size whose voxel at index i holds value(i). Spacing 1, origin 0, identity direction
// unless changed by the caller afterwards.
template <class TImage>
typename TImage::Pointer makeImage(
    const typename TImage::SizeType& size,
    const std::function<typename TImage::PixelType(const typename TImage::IndexType&)>& value) {
  auto image = TImage::New();
  typename TImage::RegionType region;
  region.SetSize(size);
  image->SetRegions(region);
  image->Allocate();
  itk::ImageRegionIteratorWithIndex<TImage> it(image, region);
  for (it.GoToBegin(); !it.IsAtEnd(); ++it) {
    it.Set(value(it.GetIndex()));
  }
  return image;
}

template <class TImage>
void writeWithItk(const typename TImage::Pointer& image, const std::string& fileName) {
  auto writer = itk::ImageFileWriter<TImage>::New();
  writer->SetInput(image);
  writer->SetFileName(fileName);
  writer->Write();
}

template <class TImage>
typename TImage::Pointer readWithItk(const std::string& fileName) {
  auto reader = itk::ImageFileReader<TImage>::New();
  reader->SetFileName(fileName);
  reader->Update();
  return reader->GetOutput();
}

// A value that depends on every index component, so a flipped or permuted axis shows.
inline int indexCode(const itk::Index<3>& i) {
  return static_cast<int>(i[0] + 10 * i[1] + 100 * i[2]);
}

// Writes `image` as one DICOM file per slice (slice-0.dcm, ...) into `folder` (created), with positions along
// the third axis from the image's origin and spacing. Pixel types: short, unsigned char.
void writeDicomSeries(const itk::Image<short, 3>::Pointer& image, const std::string& folder);
void writeDicomSeries(const itk::Image<unsigned char, 3>::Pointer& image, const std::string& folder);

// Every voxel of two images, compared after conversion to double; with their sizes.
template <class TA, class TB>
::testing::AssertionResult sameVoxels(const TA* a, const TB* b) {
  const auto sa = a->GetLargestPossibleRegion().GetSize();
  const auto sb = b->GetLargestPossibleRegion().GetSize();
  for (unsigned int d = 0; d < TA::ImageDimension; ++d) {
    if (sa[d] != sb[d]) {
      return ::testing::AssertionFailure() << "sizes differ on axis " << d << ": " << sa[d] << " vs " << sb[d];
    }
  }
  itk::ImageRegionConstIteratorWithIndex<TA> it(a, a->GetLargestPossibleRegion());
  for (it.GoToBegin(); !it.IsAtEnd(); ++it) {
    const double va = static_cast<double>(it.Get());
    const double vb = static_cast<double>(b->GetPixel(it.GetIndex()));
    if (va != vb) {
      return ::testing::AssertionFailure() << "voxel " << it.GetIndex() << ": " << va << " vs " << vb;
    }
  }
  return ::testing::AssertionSuccess();
}

// Standard output and standard error of one call.
struct Captured {
  std::string out;
  std::string err;
};

template <class F>
Captured capture(F&& call) {
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  call();
  Captured c;
  c.out = ::testing::internal::GetCapturedStdout();
  c.err = ::testing::internal::GetCapturedStderr();
  return c;
}

}  // namespace fixtures
