/*
 * Copies a VTK image into an ITK image by joining the two pipelines. ConvertVtkToItk turns the
 * scalar type, known only at run time, into a template argument; ImportVtkImage wires an exporter
 * to an importer through ConnectPipelines, pulls the data across and casts it into a new buffer.
 * The importer works on VTK's memory, so the cast has to finish while the image and the exporter
 * are alive. The instantiations at the end supply the code that other sources link to.
 */
#include "VtkToItkConversion.h"

#include <iostream>
#include <string>

#include <itkCastImageFilter.h>
#include <itkVTKImageImport.h>
#include <vtkImageExport.h>

// The importer asks for extents, spacing, type and buffer through plain function pointers and
// passes the user data back with each call, so the callbacks and the user data must come from the
// same exporter. The wiring does not keep the exporter alive: the caller has to, for as long as
// the importer may update.
template <class TImage>
void ConnectPipelines(vtkImageExport* exporter, itk::SmartPointer<itk::VTKImageImport<TImage>> importer) {
  importer->SetUpdateInformationCallback(exporter->GetUpdateInformationCallback());
  importer->SetPipelineModifiedCallback(exporter->GetPipelineModifiedCallback());
  importer->SetWholeExtentCallback(exporter->GetWholeExtentCallback());
  importer->SetSpacingCallback(exporter->GetSpacingCallback());
  importer->SetOriginCallback(exporter->GetOriginCallback());
  importer->SetScalarTypeCallback(exporter->GetScalarTypeCallback());
  importer->SetNumberOfComponentsCallback(exporter->GetNumberOfComponentsCallback());
  importer->SetPropagateUpdateExtentCallback(exporter->GetPropagateUpdateExtentCallback());
  importer->SetUpdateDataCallback(exporter->GetUpdateDataCallback());
  importer->SetDataExtentCallback(exporter->GetDataExtentCallback());
  importer->SetBufferPointerCallback(exporter->GetBufferPointerCallback());
  importer->SetCallbackUserData(exporter->GetCallbackUserData());
}

template <class TInputPixel, class TOutputPixel>
typename itk::Image<TOutputPixel, 3>::Pointer ImportVtkImage(vtkSmartPointer<vtkImageData> image) {
  using InputImage = itk::Image<TInputPixel, 3>;
  using OutputImage = itk::Image<TOutputPixel, 3>;

  auto exporter = vtkSmartPointer<vtkImageExport>::New();
  exporter->SetInputData(image);
  auto importer = itk::VTKImageImport<InputImage>::New();
  ConnectPipelines<InputImage>(exporter, importer);
  importer->GetOutput()->Update();

  // Not in place: the result gets its own buffer, also when the two pixel types are equal.
  auto caster = itk::CastImageFilter<InputImage, OutputImage>::New();
  caster->SetInput(importer->GetOutput());
  caster->Update();
  typename OutputImage::Pointer result = caster->GetOutput();
  // Cuts the result from the caster, so a later Update on it does not reach back to the importer
  // and the exporter, which end with this function.
  result->DisconnectPipeline();
  return result;
}

template <class TOutputImage>
typename TOutputImage::Pointer ConvertVtkToItk(vtkSmartPointer<vtkImageData> image) {
  using OutputPixel = typename TOutputImage::PixelType;
  // VTK's names are compared as whole text, so "signed char" matches none of the branches and gets
  // the null result. The image is dereferenced at once and must not be null.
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

// The function bodies live in this source, so a type left out here compiles elsewhere from the
// header's declaration but fails to link. Keep the list equal to the extern one in the header.
#define NORVID_VTK_CONVERT(TPixel)                                                                               \
  template itk::Image<TPixel, 3>::Pointer ConvertVtkToItk<itk::Image<TPixel, 3>>(vtkSmartPointer<vtkImageData>); \
  template void ConnectPipelines<itk::Image<TPixel, 3>>(                                                         \
      vtkImageExport*, itk::SmartPointer<itk::VTKImageImport<itk::Image<TPixel, 3>>>);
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
