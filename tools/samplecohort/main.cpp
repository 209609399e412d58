// Writes a synthetic sample cohort: per subject the four structural images and the tumour ground truth,
// plus the cohort CSV that cohortprep reads.

#include "SamplePhantom.h"

#include <itkImageFileWriter.h>
#include <itkNiftiImageIOFactory.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const char* const kUsage =
    "Usage: make_sample_cohort -o OUTPUT_FOLDER [-n SUBJECTS] [-seed SEED] [-size XxYxZ] [-truth PREPARED_TREE]\n"
    "  -o      folder that receives one folder per subject and 'cohort.csv' (created when missing)\n"
    "  -n      number of subjects, 1 to 999 (default 2)\n"
    "  -seed   seed of the phantom variation (default 1); the same seed gives the same cohort\n"
    "  -size   grid in voxels of 1 mm (default 240x240x155; each side at least 16)\n"
    "  -truth  also write each subject's ground truth as <ID>/<ID>_final_seg.nii.gz into this folder\n";

// At most 18 digits keep the number far below the 64-bit limit of about 1.8e19, so stoull cannot
// throw. The digits-only test also refuses "-1", which stoull would wrap into a huge positive
// number. On refusal `value` stays as it was.
bool parseUnsigned(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) {
    return false;
  }
  value = std::stoull(text);
  return true;
}

// The text is taken by value because the separators are overwritten with blanks, which leaves one
// character to search for. Sides are stored as they are read, so `size` may be partly changed when
// the result is false; main ends the program in that case.
bool parseSize(std::string text, SamplePhantom::Size& size) {
  for (char& c : text) {
    if (c == 'x' || c == 'X' || c == ',') {
      c = ' ';
    }
  }
  std::uint64_t values[3];
  std::size_t start = 0;
  for (int d = 0; d < 3; ++d) {
    const std::size_t end = text.find(' ', start);
    // The third number must be the last one and the first two must not be: "64x64" fails at d = 1
    // because no separator follows, "64x64x64x64" fails at d = 2 because one does. A doubled
    // separator gives an empty part, which parseUnsigned refuses. For the last part `end` is npos,
    // and substr cuts the oversized count at the end of the text.
    if ((end == std::string::npos) != (d == 2) || !parseUnsigned(text.substr(start, end - start), values[d]) ||
        values[d] < 16 || values[d] > 1024) {
      return false;
    }
    size[d] = static_cast<unsigned int>(values[d]);
    start = end + 1;
  }
  return true;
}

// Callers have to name TImage, since it cannot be deduced from the nested Pointer type. A failed
// write surfaces as an itk::ExceptionObject from Update, which main catches around the subject
// loop.
template <typename TImage>
void writeImage(const typename TImage::Pointer& image, const std::string& path) {
  auto writer = itk::ImageFileWriter<TImage>::New();
  writer->SetInput(image);
  writer->SetFileName(path);
  writer->UseCompressionOn();
  writer->Update();
}

// Success is judged by the folder being there afterwards, so one that already exists is fine. The
// error code only adds a reason to the message.
bool makeFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (!fs::is_directory(folder)) {
    std::cerr << "Cannot create the folder '" << folder.string() << "'"
              << (error ? ": " + error.message() : std::string()) << "\n";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, truth;
  std::uint64_t subjects = 2, seed = 1;
  SamplePhantom::Size size = {240, 240, 155};
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "-h" || option == "--help") {
      std::cout << kUsage;
      return 0;
    }
    // Apart from the help options each option takes a value, so this test comes before the name is
    // looked at: an unknown option as the last word is reported as lacking its value.
    if (i + 1 >= argc) {
      std::cerr << "The option '" << option << "' needs a value.\n" << kUsage;
      return 1;
    }
    const std::string value = argv[++i];
    bool valid = true;
    if (option == "-o") {
      output = value;
    } else if (option == "-truth") {
      truth = value;
    } else if (option == "-n") {
      // The upper limit matches the three digits of the subject ID below.
      valid = parseUnsigned(value, subjects) && subjects >= 1 && subjects <= 999;
    } else if (option == "-seed") {
      valid = parseUnsigned(value, seed);
    } else if (option == "-size") {
      valid = parseSize(value, size);
    } else {
      std::cerr << "Unknown option '" << option << "'.\n" << kUsage;
      return 1;
    }
    if (!valid) {
      std::cerr << "The value '" << value << "' of the option '" << option << "' is not accepted.\n" << kUsage;
      return 1;
    }
  }
  if (output.empty()) {
    std::cerr << "The output folder (-o) is missing.\n" << kUsage;
    return 1;
  }

  // The CSV holds absolute paths, and its reader refuses any path with a blank; a "," would split a cell.
  const fs::path outputFolder = fs::absolute(output).lexically_normal();
  // The test runs on the absolute path, so a blank in the current directory also refuses a plain
  // relative -o.
  if (outputFolder.string().find_first_of(" ,") != std::string::npos) {
    std::cerr << "The output folder '" << outputFolder.string()
              << "' holds a blank or a ',', which the cohort CSV cannot hold. Please choose another folder.\n";
    return 1;
  }
  // The truth folder may hold blanks or commas, because its path never enters the CSV.
  if (!makeFolder(outputFolder) || (!truth.empty() && !makeFolder(truth))) {
    return 1;
  }

  // ITK finds the file format through registered factories, so this has to come before the first
  // write.
  itk::NiftiImageIOFactory::RegisterOneFactory();
  const fs::path csvPath = outputFolder / "cohort.csv";
  std::ofstream csv(csvPath, std::ios::binary | std::ios::trunc);
  csv << "PatientID,T1,T1GD,T2,FLAIR\n";

  // The order has to match both the CSV header and the values of SamplePhantom::Modality, because
  // `m` indexes this array and is cast to the enum.
  const char* const endings[4] = {"_t1.nii.gz", "_t1gd.nii.gz", "_t2.nii.gz", "_flair.nii.gz"};
  try {
    for (unsigned int s = 0; s < subjects; ++s) {
      char id[16];
      std::snprintf(id, sizeof id, "Subject%03u", s + 1);
      const fs::path folder = outputFolder / id;
      if (!makeFolder(folder)) {
        return 1;
      }
      // The seed is the same for the whole cohort and `s` sets the subjects apart, so Subject002
      // comes out the same whether -n is 2 or 50. The phantom lives for one round, which keeps
      // only one subject's images in memory.
      SamplePhantom phantom(seed, s, size);
      phantom.generate();
      csv << id;
      for (int m = 0; m < 4; ++m) {
        const std::string path = (folder / (std::string(id) + endings[m])).string();
        writeImage<SamplePhantom::IntensityImage>(phantom.image(static_cast<SamplePhantom::Modality>(m)), path);
        csv << "," << path;
      }
      csv << "\n";
      // The labels get no CSV column; they only lie beside the images.
      writeImage<SamplePhantom::LabelImage>(phantom.labels(), (folder / (std::string(id) + "_seg.nii.gz")).string());
      if (!truth.empty()) {
        const fs::path truthFolder = fs::path(truth) / id;
        if (!makeFolder(truthFolder)) {
          return 1;
        }
        writeImage<SamplePhantom::LabelImage>(phantom.labels(),
                                              (truthFolder / (std::string(id) + "_final_seg.nii.gz")).string());
      }
      std::cout << "Wrote subject '" << id << "' into '" << folder.string() << "'" << std::endl;
    }
  } catch (const itk::ExceptionObject& error) {
    std::cerr << "Writing an image failed: " << error.GetDescription() << "\n";
    return 1;
  }
  // Closing flushes the buffer before the state is tested. Stream errors stick, so this one test
  // also covers a CSV that could not be opened and rows that failed earlier.
  csv.close();
  if (!csv) {
    std::cerr << "Writing '" << csvPath.string() << "' failed.\n";
    return 1;
  }
  std::cout << "Wrote the cohort CSV '" << csvPath.string() << "'" << std::endl;
  return 0;
}
