#pragma once
// vtkImageData (3-D, one component) to a new itk::Image of a chosen pixel type. Geometry: size and start index
// from the extent, spacing, origin and direction kept. Values use the plain numeric conversion (float to
// integer truncates toward zero). The result owns its voxels: a plain copy of VTK's buffer, whose layout
// (x fastest, then y, then z) is ITK's.
//
// Pixel types handled, with the scalar type names VTK reports: "short", "unsigned short", "char",
// "unsigned char", "int", "unsigned int", "double", "float".

#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include "ImageTypes.h"

// Chooses the source type by the image's scalar type name. Null, with "Error, input pixel type : <name>
// unknown !" on standard error, for any other scalar type. Instances: itk::Image<P, 3> for the eight types.
template <class TOutputImage>
typename TOutputImage::Pointer ConvertVtkToItk(vtkSmartPointer<vtkImageData> image);

// The image's scalars must be TInputPixel (itk::ExceptionObject otherwise, or for more than one component).
// Instances: every pair of the eight types.
template <class TInputPixel, class TOutputPixel>
typename itk::Image<TOutputPixel, 3>::Pointer ImportVtkImage(vtkSmartPointer<vtkImageData> image);

#define NORVID_VTK_CONVERT(TPixel) \
  extern template itk::Image<TPixel, 3>::Pointer ConvertVtkToItk<itk::Image<TPixel, 3>>(vtkSmartPointer<vtkImageData>);
NORVID_VTK_CONVERT(short)
NORVID_VTK_CONVERT(unsigned short)
NORVID_VTK_CONVERT(char)
NORVID_VTK_CONVERT(unsigned char)
NORVID_VTK_CONVERT(int)
NORVID_VTK_CONVERT(unsigned int)
NORVID_VTK_CONVERT(double)
NORVID_VTK_CONVERT(float)
#undef NORVID_VTK_CONVERT

#define NORVID_VTK_IMPORT(TIn, TOut) \
  extern template itk::Image<TOut, 3>::Pointer ImportVtkImage<TIn, TOut>(vtkSmartPointer<vtkImageData>);
#define NORVID_VTK_IMPORT_FROM(TIn)      \
  NORVID_VTK_IMPORT(TIn, short)          \
  NORVID_VTK_IMPORT(TIn, unsigned short) \
  NORVID_VTK_IMPORT(TIn, char)           \
  NORVID_VTK_IMPORT(TIn, unsigned char)  \
  NORVID_VTK_IMPORT(TIn, int)            \
  NORVID_VTK_IMPORT(TIn, unsigned int)   \
  NORVID_VTK_IMPORT(TIn, double)         \
  NORVID_VTK_IMPORT(TIn, float)
NORVID_VTK_IMPORT_FROM(short)
NORVID_VTK_IMPORT_FROM(unsigned short)
NORVID_VTK_IMPORT_FROM(char)
NORVID_VTK_IMPORT_FROM(unsigned char)
NORVID_VTK_IMPORT_FROM(int)
NORVID_VTK_IMPORT_FROM(unsigned int)
NORVID_VTK_IMPORT_FROM(double)
NORVID_VTK_IMPORT_FROM(float)
#undef NORVID_VTK_IMPORT_FROM
#undef NORVID_VTK_IMPORT
