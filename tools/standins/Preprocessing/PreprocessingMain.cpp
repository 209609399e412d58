// Stand-in for the registration program: -i <moving> -o <output> -rIA <matrix> -rFI <fixed> -rNI <iterations>
// -rME <metric> -reg <Rigid|Affine|Deformable>. It registers nothing: the moving image is written unchanged
// (voxels, grid and header) as the output, and the matrix file receives the identity transform.
#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>

#include <fstream>
#include <iostream>
#include <string>

#include "StandinLabelMap.h"
#include "StandinSupport.h"

namespace {

using FloatImage = itk::Image<float, 3>;

// Connecting the reader to the writer reads nothing yet. ITK does the work when the writer is
// updated, so failures of reading and of writing both surface in that one call and come back
// through error.
bool copyImage(const std::string& input, const std::string& output, std::string& error) {
  auto reader = itk::ImageFileReader<FloatImage>::New();
  reader->SetFileName(input);
  auto writer = itk::ImageFileWriter<FloatImage>::New();
  writer->SetInput(reader->GetOutput());
  writer->SetFileName(output);
  try {
    writer->Update();
  } catch (const itk::ExceptionObject& e) {
    error = e.GetDescription();
    return false;
  }
  return true;
}

// The identity as a 4 x 4 homogeneous matrix, one row per line.
bool writeIdentityMatrix(const std::string& file) {
  std::ofstream out(file, std::ios::trunc);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column)
      out << (row == column ? "1" : "0") << (column < 3 ? " " : "\n");
  }
  // The stream keeps a failure from the open or an earlier write, so a matrix file that could not
  // be opened gives false here.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  // The call is recorded before any check, so refused calls are recorded too.
  standin::recordCall("Preprocessing", argc, argv);
  const std::string input = standin::optionValue(argc, argv, "-i");
  const std::string output = standin::optionValue(argc, argv, "-o");
  const std::string matrix = standin::optionValue(argc, argv, "-rIA");
  // The fixed image is required and checked like the moving one, but its grid has no influence on
  // the output.
  const std::string fixed = standin::optionValue(argc, argv, "-rFI");
  if (input.empty() || output.empty() || fixed.empty()) {
    std::cerr << "usage: Preprocessing -i <moving> -o <output> -rIA <matrix> -rFI <fixed> [-rNI <iterations>] "
                 "[-rME <metric>] [-reg <mode>]\n";
    return 2;
  }
  if (!standin::isReadableFile(input) || !standin::isReadableFile(fixed)) {
    std::cerr << "Preprocessing: the moving or the fixed image cannot be read\n";
    return 1;
  }
  for (const std::string& image : {input, fixed}) {
    if (const std::string refusal = standin::nonFiniteGeometryError(image); !refusal.empty()) {
      std::cerr << "Preprocessing: " << refusal << "\n";
      return 1;
    }
  }
  // The requested outcome is looked up only after the arguments and both images have passed, so a
  // bad call reports its own error first. NoOutput ends with status 0 although neither the image
  // nor the matrix has been written.
  switch (standin::requestedOutcome("Preprocessing", argc, argv)) {
    case standin::Outcome::Fail:
      std::cerr << "Preprocessing: failing as requested\n";
      return standin::failStatus();
    case standin::Outcome::NoOutput:
      return 0;
    case standin::Outcome::Normal:
      break;
  }
  standin::registerNiftiFormat();
  std::string error;
  // If the folder cannot be made, copyImage is not run and the message ends with an empty error
  // text.
  if (!standin::makeParentFolders(output) || !copyImage(input, output, error)) {
    std::cerr << "Preprocessing: cannot write '" << output << "': " << error << "\n";
    return 1;
  }
  // The matrix is optional: without -rIA this step is skipped. It comes after the image, so a
  // failure here returns 1 with the output image already in place.
  if (!matrix.empty() && (!standin::makeParentFolders(matrix) || !writeIdentityMatrix(matrix))) {
    std::cerr << "Preprocessing: cannot write '" << matrix << "'\n";
    return 1;
  }
  std::cout << "Preprocessing: wrote " << output << "\n";
  return 0;
}
