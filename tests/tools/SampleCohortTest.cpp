// The sample-cohort generator, run as a program; its images are read back with ITK.
#include <gtest/gtest.h>

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkImageRegionConstIterator.h>
#include <itkNiftiImageIOFactory.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CohortCsv.h"
#include "TestSupport.h"

using testsupport::exists;
using testsupport::readFile;
using testsupport::runProgram;

namespace {

using ImageType = itk::Image<float, 3>;

// Registers the NIfTI reader explicitly, so that the file reader can find it without relying on
// automatic registration. Update() throws on a missing or unreadable file, which fails the calling
// test. Voxels are converted to float, so intensities and labels share one type.
ImageType::Pointer readImage(const std::string& path) {
  itk::NiftiImageIOFactory::RegisterOneFactory();
  auto reader = itk::ImageFileReader<ImageType>::New();
  reader->SetFileName(path);
  reader->Update();
  return reader->GetOutput();
}

// The iterator walks x fastest, then y, then z. Equal indices in two images of the same size are
// therefore the same position, which meanOver relies on.
std::vector<float> voxels(const ImageType::Pointer& image) {
  std::vector<float> values;
  for (itk::ImageRegionConstIterator<ImageType> it(image, image->GetLargestPossibleRegion()); !it.IsAtEnd(); ++it) {
    values.push_back(it.Get());
  }
  return values;
}

// Mean of `image` over the voxels whose label is `label`.
double meanOver(const std::vector<float>& image, const std::vector<float>& labels, float label) {
  // Both vectors must come from images of the same size, since labels is indexed with the
  // positions of image. Example: image {2, 4, 9} with labels {1, 1, 4} and label 1 gives (2 + 4) /
  // 2 = 3.
  double sum = 0;
  std::size_t count = 0;
  for (std::size_t i = 0; i < image.size(); ++i) {
    // Exact comparison works here because small whole labels have exact float values.
    if (labels[i] == label) {
      sum += image[i];
      ++count;
    }
  }
  // A label that does not occur gives 0 instead of a division by zero.
  return count ? sum / count : 0.0;
}

// The order matters: the contrast test reads the images back by index, 0 for T1, 1 for T1GD, 2 for
// T2 and 3 for FLAIR.
const char* const kModalities[4] = {"_t1.nii.gz", "_t1gd.nii.gz", "_t2.nii.gz", "_flair.nii.gz"};

// The three side lengths differ, so swapped axes would show up in the size check. The image paths
// are opened exactly as the CSV gives them, which proves that they can be used without further
// joining.
TEST(SampleCohort, WritesSubjectsAndACsvThatTheReaderAccepts) {
  testsupport::TempDir dir;
  const auto result = runProgram("make_sample_cohort", {"-o", dir / "cohort", "-n", "3", "-size", "40x36x24"});
  ASSERT_EQ(result.exitCode, 0) << result.err;

  const std::string csv = readFile(dir / "cohort/cohort.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "PatientID,T1,T1GD,T2,FLAIR");
  const std::vector<cohortprep::CohortRow> rows = cohortprep::parseCohortCsv(dir / "cohort/cohort.csv");
  ASSERT_EQ(rows.size(), 3u);
  // The file heads this column "PatientID", but the parsed row is addressed by "ID". Row 2 is the
  // third subject, as rows keep the order of the subject numbers.
  EXPECT_EQ(rows[2].at("ID"), "Subject003");
  EXPECT_EQ(rows[0].at("T1GD"), dir / "cohort/Subject001/Subject001_t1gd.nii.gz");
  for (const auto& row : rows) {
    for (const char* key : {"T1", "T1GD", "T2", "FLAIR"}) {
      const ImageType::Pointer image = readImage(row.at(key));
      EXPECT_EQ(image->GetLargestPossibleRegion().GetSize(), (ImageType::SizeType{{40, 36, 24}}));
      EXPECT_EQ(image->GetSpacing()[0], 1.0);
      EXPECT_EQ(image->GetSpacing()[2], 1.0);
    }
  }
}

TEST(SampleCohort, GroundTruthHoldsTheThreeTumourLabelsWithPlausibleContrast) {
  testsupport::TempDir dir;
  ASSERT_EQ(runProgram("make_sample_cohort", {"-o", dir / "c", "-n", "2", "-size", "64x64x40", "-seed", "5"}).exitCode,
            0);
  for (const std::string id : {"Subject001", "Subject002"}) {
    const std::string base = dir / ("c/" + id + "/" + id);
    const std::vector<float> labels = voxels(readImage(base + "_seg.nii.gz"));
    // Equality of the sets demands both that every one of these labels occurs and that no other
    // value does; 3, for instance, would fail.
    EXPECT_EQ(std::set<float>(labels.begin(), labels.end()), (std::set<float>{0, 1, 2, 4})) << id;
    std::vector<std::vector<float>> image;
    for (const char* ending : kModalities) {
      image.push_back(voxels(readImage(base + ending)));
    }
    // The enhancing rim lights up with contrast; oedema is bright in FLAIR and T2, dark in T1.
    EXPECT_GT(meanOver(image[1], labels, 4), 1.5 * meanOver(image[0], labels, 4)) << id;
    // This compares two labels within FLAIR, while the next line compares T2 with T1 over the same
    // label. The factor asks for a clear margin: against a mean of 100, the other must exceed 150.
    EXPECT_GT(meanOver(image[3], labels, 2), 1.5 * meanOver(image[3], labels, 1)) << id;
    EXPECT_GT(meanOver(image[2], labels, 2), 1.5 * meanOver(image[0], labels, 2)) << id;
  }
}

// Leaves out "-size" so that the program's own default decides the grid.
TEST(SampleCohort, DefaultGridIsTheStandardAtlasGrid) {
  testsupport::TempDir dir;
  ASSERT_EQ(runProgram("make_sample_cohort", {"-o", dir / "c", "-n", "1"}).exitCode, 0);
  const ImageType::Pointer image = readImage(dir / "c/Subject001/Subject001_flair.nii.gz");
  EXPECT_EQ(image->GetLargestPossibleRegion().GetSize(), (ImageType::SizeType{{240, 240, 155}}));
  EXPECT_EQ(image->GetSpacing(), ImageType::SpacingType(1.0));
}

TEST(SampleCohort, SameSeedGivesTheSameCohort) {
  testsupport::TempDir dir;
  const std::vector<std::string> common = {"-n", "2", "-size", "32x32x20"};
  // Builds the full argument list from the two values that vary. Everything else comes from
  // common, so a difference between cohorts can only stem from the seed.
  auto args = [&](const std::string& folder, const std::string& seed) {
    std::vector<std::string> all = {"-o", dir / folder, "-seed", seed};
    all.insert(all.end(), common.begin(), common.end());
    return all;
  };
  ASSERT_EQ(runProgram("make_sample_cohort", args("a", "11")).exitCode, 0);
  ASSERT_EQ(runProgram("make_sample_cohort", args("b", "11")).exitCode, 0);
  ASSERT_EQ(runProgram("make_sample_cohort", args("c", "12")).exitCode, 0);
  for (const std::string id : {"Subject001", "Subject002"}) {
    for (const std::string ending : {"_t1.nii.gz", "_t1gd.nii.gz", "_t2.nii.gz", "_flair.nii.gz", "_seg.nii.gz"}) {
      const std::string name = "/" + id + "/" + id + ending;
      // Compares decoded voxels, so the image content decides and not how the file was packed.
      EXPECT_EQ(voxels(readImage(dir / ("a" + name))), voxels(readImage(dir / ("b" + name)))) << name;
    }
    const std::string seg = "/" + id + "/" + id + "_seg.nii.gz";
    // The label images alone are enough here: another seed must change the tumour itself, not
    // merely the intensities.
    EXPECT_NE(voxels(readImage(dir / ("a" + seg))), voxels(readImage(dir / ("c" + seg)))) << seg;
  }
  // Subjects of one cohort differ from each other.
  EXPECT_NE(voxels(readImage(dir / "a/Subject001/Subject001_seg.nii.gz")),
            voxels(readImage(dir / "a/Subject002/Subject002_seg.nii.gz")));
}

TEST(SampleCohort, WritesTheGroundTruthIntoAPreparedTree) {
  testsupport::TempDir dir;
  const auto result =
      runProgram("make_sample_cohort", {"-o", dir / "c", "-n", "2", "-size", "24x24x16", "-truth", dir / "prepared"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  for (const std::string id : {"Subject001", "Subject002"}) {
    // Unlike the seed test, this compares whole files: the prepared tree must hold the same bytes
    // under the "_final_seg" name. The "prepared" folder does not exist beforehand, so the program
    // has to create it.
    EXPECT_EQ(readFile(dir / ("prepared/" + id + "/" + id + "_final_seg.nii.gz")),
              readFile(dir / ("c/" + id + "/" + id + "_seg.nii.gz")));
  }
}

TEST(SampleCohort, RefusesOutputFoldersTheCsvCannotHold) {
  testsupport::TempDir dir;
  for (const std::string name : {"with blank", "with,comma"}) {
    const auto result = runProgram("make_sample_cohort", {"-o", dir / name, "-size", "24x24x16"});
    EXPECT_EQ(result.exitCode, 1) << name;
    EXPECT_NE(result.err.find("'" + dir / name + "' holds a blank or a ','"), std::string::npos) << result.err;
    // The refusal must come before anything is created, so not even the output folder may be left
    // behind.
    EXPECT_FALSE(exists(dir / name)) << name;
  }
}

TEST(SampleCohort, RefusesBadOptions) {
  testsupport::TempDir dir;
  // The first row lacks every option and the last gives "-o" without its value. Between them are a
  // count below one, a count that is no number, a size with two sides, a size that is too small
  // and an unknown option.
  const std::vector<std::vector<std::string>> bad = {{},
                                                     {"-o", dir / "c", "-n", "0"},
                                                     {"-o", dir / "c", "-n", "two"},
                                                     {"-o", dir / "c", "-size", "24x24"},
                                                     {"-o", dir / "c", "-size", "8x8x8"},
                                                     {"-o", dir / "c", "-colour", "red"},
                                                     {"-o"}};
  for (const auto& args : bad) {
    const auto result = runProgram("make_sample_cohort", args);
    // Only rows with more than two arguments have a telling pair at indices 2 and 3; the shorter
    // ones would be read past their end.
    EXPECT_EQ(result.exitCode, 1) << (args.size() > 2 ? args[2] + " " + args[3] : "short");
    EXPECT_NE(result.err.find("Usage: make_sample_cohort"), std::string::npos);
  }
  // Checked once after the loop, because a single row that created the folder would leave it there
  // for this line to find.
  EXPECT_FALSE(exists(dir / "c"));
}

}  // namespace
