// Stand-in for the per-subject preprocessing pipeline. It reads the four structural images, applies a
// threshold "brain mask" taken from the T1 image and writes the masked images under the names the real
// pipeline uses, so that cohort preparation can be run and tested without the real program.

#include <itkCastImageFilter.h>
#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageFileWriter.h>
#include <itkImageRegionConstIterator.h>
#include <itkImageRegionIterator.h>
#include <itkNiftiImageIOFactory.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "StandinSupport.h"

namespace {

// Double holds every value of every 8-, 16- and 32-bit integer type and of float exactly.
using ImageType = itk::Image<double, 3>;
using MaskType = itk::Image<unsigned char, 3>;

const char* const kTag = "[GlimraPipeline stand-in] ";

std::string envValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

void progress(const std::string& line) {
  std::cout << kTag << line << std::endl;
}

int usageError(const std::string& reason) {
  std::cerr << kTag << reason << "\n"
            << "Usage: GlimraPipeline -t1 T1 -t1c T1GD -t2 T2 -fl FLAIR -o OUTPUT_FOLDER [-s 0|1]\n";
  return 1;
}

// Besides the file type, this opens the file, so missing read permission is noticed before any
// processing starts.
bool isReadableFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && std::ifstream(path).good();
}

// Reads as double; `component` is the voxel type of the file, which the written image keeps.
ImageType::Pointer readImage(const std::string& path, itk::IOComponentEnum& component) {
  // Thrown as an ITK exception so that the handler in main reports it like any failed read.
  if (const std::string refusal = standin::nonFiniteGeometryError(path); !refusal.empty())
    throw itk::ExceptionObject(__FILE__, __LINE__, refusal, ITK_LOCATION);
  auto reader = itk::ImageFileReader<ImageType>::New();
  reader->SetFileName(path);
  reader->Update();
  // The component type is known only once Update has read the header.
  component = reader->GetImageIO()->GetComponentType();
  ImageType::Pointer image = reader->GetOutput();
  // Cuts the image loose from the reader, which ends with this function, so applyMask can later
  // change the voxels in place without a pipeline behind them.
  image->DisconnectPipeline();
  return image;
}

template <typename TImage>
void writeImage(const TImage* image, const std::string& path) {
  auto writer = itk::ImageFileWriter<TImage>::New();
  writer->SetInput(image);
  writer->SetFileName(path);
  writer->UseCompressionOn();
  writer->Update();
}

// The cast neither rounds nor clamps, so TPixel has to be able to hold the values of the image.
// writeBrainImage ensures this by choosing the type from the input file.
template <typename TPixel>
void writeAs(const ImageType::Pointer& image, const std::string& path) {
  using OutputImage = itk::Image<TPixel, 3>;
  auto cast = itk::CastImageFilter<ImageType, OutputImage>::New();
  cast->SetInput(image);
  cast->Update();
  writeImage<OutputImage>(cast->GetOutput(), path);
}

// In the voxel type of the input file, so that no value leaves its range (an unsigned 16-bit image
// written as signed would turn values above 32767 negative).
void writeBrainImage(const ImageType::Pointer& image, itk::IOComponentEnum component, const std::string& path) {
  using C = itk::IOComponentEnum;
  switch (component) {
    case C::UCHAR:
      return writeAs<unsigned char>(image, path);
    case C::CHAR:
      return writeAs<signed char>(image, path);
    case C::USHORT:
      return writeAs<unsigned short>(image, path);
    case C::SHORT:
      return writeAs<short>(image, path);
    case C::UINT:
      return writeAs<unsigned int>(image, path);
    case C::INT:
      return writeAs<int>(image, path);
    // The image is already held as double, so no cast is needed.
    case C::DOUBLE:
      return writeImage<ImageType>(image, path);
    // Takes FLOAT and whatever has no case of its own, 64-bit integers among them.
    default:
      return writeAs<float>(image, path);
  }
}

// Voxels above a tenth of the image maximum.
MaskType::Pointer thresholdMask(const ImageType::Pointer& image) {
  // Starting at zero means that an image without positive values ends with maximum 0 and an empty
  // mask.
  double maximum = 0.0;
  for (itk::ImageRegionConstIterator<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it) {
    maximum = std::max(maximum, it.Get());
  }
  const double threshold = 0.1 * maximum;
  auto mask = MaskType::New();
  // Copies spacing, origin and direction, so the written mask lies over the image it came from.
  mask->CopyInformation(image);
  mask->SetRegions(image->GetLargestPossibleRegion());
  mask->Allocate();
  itk::ImageRegionConstIterator<ImageType> in(image, image->GetLargestPossibleRegion());
  itk::ImageRegionIterator<MaskType> out(mask, mask->GetLargestPossibleRegion());
  for (; !in.IsAtEnd(); ++in, ++out) {
    // The comparison is strict: with a maximum of 1000 the threshold is 100, so a voxel of 100 is
    // left out and one of 101 is kept.
    out.Set(maximum > 0.0 && in.Get() > threshold ? 1 : 0);
  }
  return mask;
}

// Overwrites the caller's image. Both iterators advance together and only the image's end is
// tested, so the mask must have the same size as the image.
void applyMask(const ImageType::Pointer& image, const MaskType::Pointer& mask) {
  itk::ImageRegionIterator<ImageType> it(image, image->GetLargestPossibleRegion());
  itk::ImageRegionConstIterator<MaskType> m(mask, mask->GetLargestPossibleRegion());
  for (; !it.IsAtEnd(); ++it, ++m) {
    if (m.Get() == 0) {
      it.Set(0.0);
    }
  }
}

// With GLIMRA_STANDIN_SLOW_MS set, each image is left cut in half under its final name for that many
// milliseconds before the rest is written, as a real pipeline writing in place leaves it when killed.
void writeSlowly(const std::string& path) {
  const int pause = std::atoi(envValue("GLIMRA_STANDIN_SLOW_MS").c_str());
  if (pause <= 0)
    return;
  std::string bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size() / 2));
  ::usleep(static_cast<useconds_t>(pause) * 1000);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes the arguments without the program name and without escaping, unlike standin::recordCall.
// main calls it before parsing, so refused calls are recorded too.
void recordCall(int argc, char** argv) {
  const std::string record = envValue("GLIMRA_STANDIN_CALLS");
  if (record.empty()) {
    return;
  }
  std::ofstream out(record, std::ios::app | std::ios::binary);
  for (int i = 1; i < argc; ++i) {
    out << (i > 1 ? "\t" : "") << argv[i];
  }
  out << "\n";
}

// The label also serves as the name that GLIMRA_STANDIN_OMIT is compared with, so the contrast
// image is left out with "T1CE", not with "-t1c".
struct Modality {
  const char* option;  // command-line option naming the input
  const char* label;   // name in progress lines
  std::string output;  // file written into the output folder
};

}  // namespace

int main(int argc, char** argv) {
  recordCall(argc, argv);

  std::map<std::string, std::string> options;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word != "-t1" && word != "-t1c" && word != "-t2" && word != "-fl" && word != "-o" && word != "-s") {
      return usageError("Unknown option '" + word + "'.");
    }
    if (i + 1 >= argc) {
      return usageError("The option '" + word + "' needs a value.");
    }
    options[word] = argv[++i];
  }
  for (const char* required : {"-t1", "-t1c", "-t2", "-fl", "-o"}) {
    if (options[required].empty()) {
      return usageError(std::string("The option '") + required + "' is missing.");
    }
  }
  const bool skullStrip = options.count("-s") == 0 || options["-s"] != "0";

  std::vector<Modality> modalities = {
      {"-t1", "T1", "brain_T1.nii.gz"},
      {"-t1c", "T1CE", envValue("GLIMRA_STANDIN_T1GD").empty() ? "brain_T1CE.nii.gz" : "brain_T1GD.nii.gz"},
      {"-t2", "T2", "brain_T2.nii.gz"},
      {"-fl", "FL", "brain_FL.nii.gz"}};
  for (const Modality& modality : modalities) {
    if (!isReadableFile(options[modality.option])) {
      std::cerr << kTag << "The " << modality.label << " image '" << options[modality.option] << "' cannot be read."
                << std::endl;
      return 1;
    }
  }

  if (!envValue("GLIMRA_STANDIN_FAIL").empty()) {
    progress("Failing on request (GLIMRA_STANDIN_FAIL is set).");
    return 3;
  }

  std::string outputFolder = options["-o"];
  if (::mkdir(outputFolder.c_str(), 0777) != 0 && errno != EEXIST) {
    std::cerr << kTag << "Cannot create the output folder '" << outputFolder << "': " << std::strerror(errno)
              << std::endl;
    return 1;
  }
  if (outputFolder.back() != '/') {
    outputFolder += "/";
  }

  itk::NiftiImageIOFactory::RegisterOneFactory();
  try {
    std::vector<ImageType::Pointer> images;
    std::vector<itk::IOComponentEnum> components;
    for (const Modality& modality : modalities) {
      progress(std::string("Reading the ") + modality.label + " image '" + options[modality.option] + "'");
      itk::IOComponentEnum component = itk::IOComponentEnum::FLOAT;
      images.push_back(readImage(options[modality.option], component));
      components.push_back(component);
    }

    MaskType::Pointer mask;
    if (skullStrip) {
      progress("Computing the brain mask from the T1 image");
      mask = thresholdMask(images[0]);
      writeImage<MaskType>(mask.GetPointer(), outputFolder + "brain_mask.nii.gz");
    }

    const std::string omitted = envValue("GLIMRA_STANDIN_OMIT");
    for (std::size_t i = 0; i < modalities.size(); ++i) {
      if (omitted == modalities[i].label) {
        progress(std::string("Leaving out the ") + modalities[i].label + " output on request");
        continue;
      }
      if (mask) {
        // Images on another grid than the T1 image get a threshold mask of their own.
        const bool sameGrid =
            images[i]->GetLargestPossibleRegion().GetSize() == mask->GetLargestPossibleRegion().GetSize();
        applyMask(images[i], sameGrid ? mask : thresholdMask(images[i]));
      }
      progress("Writing '" + outputFolder + modalities[i].output + "'");
      writeBrainImage(images[i], components[i], outputFolder + modalities[i].output);
      writeSlowly(outputFolder + modalities[i].output);
    }
  } catch (const itk::ExceptionObject& error) {
    std::cerr << kTag << "Processing failed: " << error.GetDescription() << std::endl;
    return 1;
  }
  progress("Finished");
  return 0;
}
