/*
 * Copies a VTK image into a new ITK image, converting the voxel type on the way. ConvertVtkToItk
 * picks the input type at run time from the scalar type's name and hands over to ImportVtkImage,
 * which checks the scalars, carries the geometry across and casts voxel by voxel. Failure shows in
 * two ways: an unlisted scalar type gives null, while scalars that do not fit the image throw an
 * ITK exception. The image pointer itself must not be null.
 */
#include "VtkToItkConversion.h"

#include <algorithm>
#include <iostream>
#include <string>

#include <itkMacro.h>
#include <vtkDataArray.h>
#include <vtkMatrix3x3.h>
#include <vtkPointData.h>
#include <vtkTypeTraits.h>

template <class TInputPixel, class TOutputPixel>
typename itk::Image<TOutputPixel, 3>::Pointer ImportVtkImage(vtkSmartPointer<vtkImageData> image) {
  using OutputImage = itk::Image<TOutputPixel, 3>;
  vtkDataArray* scalars = image->GetPointData()->GetScalars();
  // The voxels are later read through a raw pointer cast to TInputPixel, so a caller naming the
  // wrong type would misread memory without this check.
  if (!scalars || scalars->GetDataType() != vtkTypeTraits<TInputPixel>::VTKTypeID()) {
    itkGenericExceptionMacro(<< "the image's scalars are " << (scalars ? scalars->GetDataTypeAsString() : "missing")
                             << ", not " << vtkTypeTraits<TInputPixel>::SizedName());
  }
  if (scalars->GetNumberOfComponents() != 1) {
    itkGenericExceptionMacro(<< "the image has " << scalars->GetNumberOfComponents()
                             << " components per voxel, one is expected");
  }

  const int* extent = image->GetExtent();
  typename OutputImage::IndexType start;
  typename OutputImage::SizeType size;
  for (unsigned int d = 0; d < 3; ++d) {
    // The extent's lower bound becomes the start index, since both libraries place the origin at
    // index 0 and not at the first stored voxel. An extent of 2 to 11 gives start 2 and size 10;
    // an empty one, 0 to -1, gives size 0, and the clamp keeps a negative length from wrapping to
    // a huge unsigned size.
    start[d] = extent[2 * d];
    size[d] = static_cast<itk::SizeValueType>(std::max(0, extent[2 * d + 1] - extent[2 * d] + 1));
  }
  const itk::SizeValueType count = size[0] * size[1] * size[2];
  // The copy below reads exactly this many values, so a shorter array would be read past its end.
  if (static_cast<itk::SizeValueType>(scalars->GetNumberOfTuples()) != count) {
    itkGenericExceptionMacro(<< "the image has " << scalars->GetNumberOfTuples() << " voxels for an extent of "
                             << count);
  }

  typename OutputImage::DirectionType direction;
  const vtkMatrix3x3* matrix = image->GetDirectionMatrix();
  // Both matrices hold the direction of axis j in column j, so the elements carry over without
  // transposing.
  for (unsigned int i = 0; i < 3; ++i)
    for (unsigned int j = 0; j < 3; ++j)
      direction[i][j] = matrix->GetElement(static_cast<int>(i), static_cast<int>(j));

  auto result = OutputImage::New();
  result->SetRegions(typename OutputImage::RegionType(start, size));
  result->SetSpacing(image->GetSpacing());
  result->SetOrigin(image->GetOrigin());
  result->SetDirection(direction);
  // The buffer is sized from the regions, so they have to be set first.
  result->Allocate();
  const auto* from = static_cast<const TInputPixel*>(scalars->GetVoidPointer(0));
  // Both libraries store x fastest, then y, then z, so one linear pass keeps each voxel in place.
  // Values are cast, not rescaled or rounded: 2.7 becomes 2 in a short image.
  std::transform(from, from + count, result->GetBufferPointer(),
                 [](TInputPixel value) { return static_cast<TOutputPixel>(value); });
  return result;
}

template <class TOutputImage>
typename TOutputImage::Pointer ConvertVtkToItk(vtkSmartPointer<vtkImageData> image) {
  using OutputPixel = typename TOutputImage::PixelType;
  // The name has to match exactly. "signed char" is a type of its own in VTK and does not match
  // "char", so like the 64-bit integer types it ends at the message below.
  const std::string name = image->GetScalarTypeAsString();
  if (name == "short") {
    return ImportVtkImage<short, OutputPixel>(image);
  }
  if (name == "unsigned short") {
    return ImportVtkImage<unsigned short, OutputPixel>(image);
  }
  if (name == "char") {
    return ImportVtkImage<char, OutputPixel>(image);
  }
  if (name == "unsigned char") {
    return ImportVtkImage<unsigned char, OutputPixel>(image);
  }
  if (name == "int") {
    return ImportVtkImage<int, OutputPixel>(image);
  }
  if (name == "unsigned int") {
    return ImportVtkImage<unsigned int, OutputPixel>(image);
  }
  if (name == "double") {
    return ImportVtkImage<double, OutputPixel>(image);
  }
  if (name == "float") {
    return ImportVtkImage<float, OutputPixel>(image);
  }
  std::cerr << "Error, input pixel type : " << name << " unknown !" << std::endl;
  return nullptr;
}

// The bodies are visible only here, so each output type a caller may use needs an instance. The
// import list further down covers all 8 x 8 pairs of input and output types for direct callers; a
// new type has to be added to both lists and to the name tests above.
#define NORVID_VTK_CONVERT(TPixel) \
  template itk::Image<TPixel, 3>::Pointer ConvertVtkToItk<itk::Image<TPixel, 3>>(vtkSmartPointer<vtkImageData>);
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
  template itk::Image<TOut, 3>::Pointer ImportVtkImage<TIn, TOut>(vtkSmartPointer<vtkImageData>);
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
