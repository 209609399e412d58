// Stand-in for the label-fusion tool's interpreter (Quorvel/venv/bin/python) running its entry "fusion_run":
//   fusion_run -inputs <a,b,...> -classes <0,1,2,4> -method <name> -output <fused map>
// "staple" uses ITK's multi-label STAPLE, every other method ITK's label voting (majority). Voxels on which
// the inputs do not agree enough are set to 0, not to ITK's default of the largest label plus one.
#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIterator.h>
#include <itkLabelVotingImageFilter.h>
#include <itkMultiLabelSTAPLEImageFilter.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "StandinLabelMap.h"
#include "StandinSupport.h"

namespace {

using LabelImage = itk::Image<unsigned char, 3>;

// Label maps are read in 32 bits, whatever their file's voxel type, so that a value such as 260 stays
// 260 (no class) instead of wrapping to 4 (ET).
using InputLabelImage = itk::Image<unsigned int, 3>;

// Labels are fused as their positions in the class list (contiguous, as STAPLE expects); a value that is
// no class counts as background, and `undecided` is one past the last position and maps back to 0.
LabelImage::Pointer toPositions(const InputLabelImage* input, const std::vector<int>& classes) {
  auto image = LabelImage::New();
  image->CopyInformation(input);
  image->SetRegions(input->GetBufferedRegion());
  image->Allocate();
  itk::ImageRegionConstIterator<InputLabelImage> in(input, input->GetBufferedRegion());
  itk::ImageRegionIterator<LabelImage> it(image, image->GetBufferedRegion());
  const auto zero = std::find(classes.begin(), classes.end(), 0);
  for (; !it.IsAtEnd(); ++it, ++in) {
    const auto found =
        std::find_if(classes.begin(), classes.end(), [&](int c) { return static_cast<unsigned int>(c) == in.Get(); });
    const auto chosen = found != classes.end() ? found : zero;
    it.Set(static_cast<unsigned char>(chosen != classes.end() ? chosen - classes.begin() : classes.size()));
  }
  return image;
}

void toLabels(LabelImage* image, const std::vector<int>& classes) {
  itk::ImageRegionIterator<LabelImage> it(image, image->GetBufferedRegion());
  for (; !it.IsAtEnd(); ++it)
    it.Set(static_cast<unsigned char>(it.Get() < classes.size() ? classes[it.Get()] : 0));
}

int fuse(int argc, char** argv) {
  const std::string inputs = standin::optionValue(argc, argv, "-inputs", 2);
  const std::string classText = standin::optionValue(argc, argv, "-classes", 2);
  const std::string method = standin::optionValue(argc, argv, "-method", 2);
  const std::string output = standin::optionValue(argc, argv, "-output", 2);
  if (classText.empty() || method.empty() || output.empty()) {
    std::cerr << "usage: fusion_run -inputs <maps> -classes <labels> -method <method> -output <file>\n";
    return 2;
  }
  std::vector<int> classes;
  for (const std::string& c : standin::split(classText, ',')) {
    char* end = nullptr;
    const long value = std::strtol(c.c_str(), &end, 10);
    if (c.empty() || *end != '\0' || value < 0 || value > 255) {
      std::cerr << "fusion_run: bad class '" << c << "'\n";
      return 2;
    }
    classes.push_back(static_cast<int>(value));
  }
  const std::vector<std::string> paths = standin::split(inputs, ',');
  if (paths.empty()) {
    std::cerr << "fusion_run: no input label maps\n";
    return 1;
  }
  standin::registerNiftiFormat();
  std::vector<LabelImage::Pointer> maps;
  for (const std::string& path : paths) {
    if (!standin::isReadableFile(path)) {
      std::cerr << "fusion_run: cannot read '" << path << "'\n";
      return 1;
    }
    if (const std::string refusal = standin::nonFiniteGeometryError(path); !refusal.empty()) {
      std::cerr << "fusion_run: " << refusal << "\n";
      return 1;
    }
    auto reader = itk::ImageFileReader<InputLabelImage>::New();
    reader->SetFileName(path);
    reader->Update();
    LabelImage::Pointer map = toPositions(reader->GetOutput(), classes);
    if (!maps.empty() && map->GetLargestPossibleRegion() != maps.front()->GetLargestPossibleRegion()) {
      std::cerr << "fusion_run: '" << path << "' does not have the grid of '" << paths.front() << "'\n";
      return 1;
    }
    maps.push_back(map);
  }
  const auto undecided = static_cast<unsigned char>(classes.size());
  LabelImage::Pointer fused;
  if (method == "staple") {
    auto staple = itk::MultiLabelSTAPLEImageFilter<LabelImage, LabelImage, float>::New();
    for (unsigned int i = 0; i < maps.size(); ++i)
      staple->SetInput(i, maps[i]);
    staple->SetLabelForUndecidedPixels(undecided);
    staple->Update();
    fused = staple->GetOutput();
  } else {
    auto voting = itk::LabelVotingImageFilter<LabelImage, LabelImage>::New();
    for (unsigned int i = 0; i < maps.size(); ++i)
      voting->SetInput(i, maps[i]);
    voting->SetLabelForUndecidedPixels(undecided);
    voting->Update();
    fused = voting->GetOutput();
  }
  fused->DisconnectPipeline();
  toLabels(fused, classes);
  if (!standin::makeParentFolders(output)) {
    std::cerr << "fusion_run: cannot create the folder of '" << output << "'\n";
    return 1;
  }
  auto writer = itk::ImageFileWriter<LabelImage>::New();
  writer->SetFileName(output);
  writer->SetInput(fused);
  writer->UseCompressionOn();
  writer->Update();
  standin::finishSlowlyIfAsked("fusion_run", argc, argv, output);
  std::cout << "fusion_run: " << method << " of " << maps.size() << " maps written to " << output << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string script;
  if (const auto status = standin::startScript(argc, argv, script))
    return *status;
  if (script != "fusion_run") {
    std::cerr << "python stand-in: nothing to do for '" << script << "'\n";
    return 0;
  }
  try {
    return fuse(argc, argv);
  } catch (const itk::ExceptionObject& e) {
    std::cerr << "fusion_run: " << e.GetDescription() << "\n";
    return 1;
  }
}
