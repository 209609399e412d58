#pragma once
// Images held in the display frame (re-oriented to RAI, identity direction) written back into the frame
// of the file they were loaded from: the exact inverse of loading, so that a saved image or mask lies
// voxel for voxel where the loaded file lies. Pure ITK; callers pass the direction and origin kept at load
// (for a time series, its spatial 3x3 block and first three origin values).
#include <itkImage.h>
#include <itkMatrix.h>
#include <itkPoint.h>

using SourceDirection = itk::Matrix<double, 3, 3>;
using SourceOrigin = itk::Point<double, 3>;

// A new image: the voxels re-ordered from RAI into the orientation the kept direction describes (the
// code loading deduced from it), spacing permuted back, and then exactly the kept direction and origin.
// The input is not changed. Null for a null input. Instances: 3-D float, short, unsigned short,
// unsigned int, unsigned char.
template <class TImage>
typename TImage::Pointer toSourceFrame(const TImage* displayImage, const SourceDirection& direction,
                                       const SourceOrigin& origin);

// The same with the direction as rows of three (row i, column j: component i of axis j).
template <class TImage>
typename TImage::Pointer toSourceFrame(const TImage* displayImage, const double direction[3][3],
                                       const double origin[3]);

#define QUILLON_WRITE_BACK(TPixel)                                                     \
  extern template itk::Image<TPixel, 3>::Pointer toSourceFrame<itk::Image<TPixel, 3>>( \
      const itk::Image<TPixel, 3>*, const SourceDirection&, const SourceOrigin&);      \
  extern template itk::Image<TPixel, 3>::Pointer toSourceFrame<itk::Image<TPixel, 3>>( \
      const itk::Image<TPixel, 3>*, const double[3][3], const double[3]);
QUILLON_WRITE_BACK(float)
QUILLON_WRITE_BACK(short)
QUILLON_WRITE_BACK(unsigned short)
QUILLON_WRITE_BACK(unsigned int)
QUILLON_WRITE_BACK(unsigned char)
#undef QUILLON_WRITE_BACK
