// The pipeline stand-in as cohortprep starts it: real images in, real NIfTI images out.
#include <gtest/gtest.h>

#include <itkImage.h>
#include <itkImageFileReader.h>
#include <itkNiftiImageIOFactory.h>

#include <string>
#include <vector>

#include "OtherToolFiles.h"
#include "TestSupport.h"

using testsupport::exists;
using testsupport::runProgram;

namespace {

using ImageType = itk::Image<float, 3>;

// The NIfTI factory is registered by hand, so that reading does not depend on what the build
// registers by itself. Update() throws on a file that cannot be read, which fails the test. Voxels
// arrive as float whatever type the file holds.
ImageType::Pointer readImage(const std::string& path) {
  itk::NiftiImageIOFactory::RegisterOneFactory();
  auto reader = itk::ImageFileReader<ImageType>::New();
  reader->SetFileName(path);
  reader->Update();
  return reader->GetOutput();
}

// Each test gets one generated subject as input. The folder named by out does not exist yet when
// the pipeline starts, so the program has to create it.
class GlimraStandin : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto made = runProgram("make_sample_cohort", {"-o", dir / "in", "-n", "1", "-size", "32x32x20"});
    ASSERT_EQ(made.exitCode, 0) << made.err;
  }
  std::string input(const std::string& ending) const { return dir / ("in/Subject001/Subject001" + ending); }
  // Options stand at even positions with their values behind them, and tests below rely on that:
  // element 5 is the T2 path, and elements 8 and 9 are -o and its folder. A new option belongs at
  // the end.
  std::vector<std::string> arguments() const {
    return {"-t1",  input("_t1.nii.gz"),
            "-t1c", input("_t1gd.nii.gz"),
            "-t2",  input("_t2.nii.gz"),
            "-fl",  input("_flair.nii.gz"),
            "-o",   out,
            "-s",   "1"};
  }

  testsupport::TempDir dir;
  std::string out = dir / "qc";
};

TEST_F(GlimraStandin, WritesTheFourMaskedBrainImages) {
  const auto result = runProgram("GlimraPipeline", arguments());
  ASSERT_EQ(result.exitCode, 0) << result.err;
  EXPECT_NE(result.out.find("[GlimraPipeline stand-in] Writing"), std::string::npos);

  const ImageType::Pointer t2 = readImage(input("_t2.nii.gz"));
  for (const char* name : {"brain_T1CE.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"}) {
    const ImageType::Pointer image = readImage(out + "/" + name);
    // Masking must leave the grid as it was, so each output is held against the size of the T2
    // input.
    EXPECT_EQ(image->GetLargestPossibleRegion().GetSize(), t2->GetLargestPossibleRegion().GetSize()) << name;
  }
  // Inside the head the values are kept; the corner of the grid is background.
  const ImageType::Pointer brain = readImage(out + "/brain_T2.nii.gz");
  // {16, 16, 10} is the middle of the 32x32x20 grid made in SetUp.
  EXPECT_EQ(brain->GetPixel({16, 16, 10}), t2->GetPixel({16, 16, 10}));
  // The equality above would also hold for two voxels of zero, so the value must be shown to be
  // positive.
  EXPECT_GT(brain->GetPixel({16, 16, 10}), 0.0f);
  EXPECT_EQ(brain->GetPixel({0, 0, 0}), 0.0f);
}

// Images of each voxel type, written by nibabel, come back in that type with their values: no 16-bit
// value above 32767 turns negative, no 32-bit value is rounded.
TEST_F(GlimraStandin, KeepsTheVoxelTypeAndRangeOfEachImage) {
  // The block of values covers indexes 4 to 11 in x and y and 2 to 5 in z, so the voxel {8, 8, 4}
  // read below lies inside it and the corner {0, 0, 0} outside.
  const std::string script =
      "import sys, numpy as np, nibabel as nib\n"
      "folder = sys.argv[1]\n"
      "for name, dtype, value in [('u16', np.uint16, 40000), ('i16', np.int16, -20000), ('u8', np.uint8, 250),\n"
      "                           ('i32', np.int32, 2000000001), ('f32', np.float32, 1.5e6)]:\n"
      "    data = np.zeros((16, 16, 8), dtype)\n"
      "    data[4:12, 4:12, 2:6] = value\n"
      "    nib.save(nib.Nifti1Image(data, np.diag([1.0, 1.0, 2.0, 1.0])), folder + '/' + name + '.nii.gz')\n";
  testsupport::writeFile(dir / "make.py", script);
  ASSERT_EQ(testsupport::sh("/usr/bin/python3 '" + dir / "make.py" + "' '" + dir.path() + "'"), 0);
  const auto result =
      runProgram("GlimraPipeline", {"-t1", dir / "u16.nii.gz", "-t1c", dir / "i32.nii.gz", "-t2", dir / "u8.nii.gz",
                                    "-fl", dir / "f32.nii.gz", "-o", out, "-s", "1"});
  ASSERT_EQ(result.exitCode, 0) << result.err;
  // Ties each output to the input given for its option: u16 went in as -t1, i32 as -t1c, u8 as -t2
  // and f32 as -fl.
  const struct {
    const char* output;
    itk::IOComponentEnum type;
    double value;
  } cases[] = {{"brain_T1.nii.gz", itk::IOComponentEnum::USHORT, 40000},
               {"brain_T1CE.nii.gz", itk::IOComponentEnum::INT, 2000000001},
               {"brain_T2.nii.gz", itk::IOComponentEnum::UCHAR, 250},
               {"brain_FL.nii.gz", itk::IOComponentEnum::FLOAT, 1.5e6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    itk::NiftiImageIOFactory::RegisterOneFactory();
    // Read as double, which holds all these values exactly. A 32-bit float would turn 2000000001
    // into 2000000000 and hide the rounding this test looks for.
    auto reader = itk::ImageFileReader<itk::Image<double, 3>>::New();
    reader->SetFileName(out + "/" + c.output);
    reader->Update();
    // The reader converts every voxel to double, so the type stored in the file has to be asked of
    // the image IO object.
    EXPECT_EQ(reader->GetImageIO()->GetComponentType(), c.type);
    EXPECT_EQ(reader->GetOutput()->GetPixel({8, 8, 4}), c.value);
    EXPECT_EQ(reader->GetOutput()->GetPixel({0, 0, 0}), 0.0);
  }
}

// The files in written must exist after the run and those in notWritten must not, so a case can
// pin down both sides of a switch.
struct SwitchCase {
  std::string name;
  std::map<std::string, std::string> env;
  int exitCode;
  std::vector<std::string> written;
  std::vector<std::string> notWritten;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.name;
}

// The parameter comes through WithParamInterface because GlimraStandin already derives from Test.
// TestWithParam would bring in that base a second time.
class GlimraStandinSwitches : public GlimraStandin, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(GlimraStandinSwitches, ChangeWhatIsWritten) {
  const SwitchCase& c = GetParam();
  const auto result = runProgram("GlimraPipeline", arguments(), c.env);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
  for (const std::string& name : c.written) {
    EXPECT_TRUE(exists(out + "/" + name)) << name;
  }
  for (const std::string& name : c.notWritten) {
    EXPECT_FALSE(exists(out + "/" + name)) << name;
  }
}

// Leaving out an image still ends with 0, so a caller has to look at the files to notice it. The
// fail switch ends with 3 and writes none of the four images.
INSTANTIATE_TEST_SUITE_P(
    Cases, GlimraStandinSwitches,
    ::testing::Values(SwitchCase{"omitFlair",
                                 {{"GLIMRA_STANDIN_OMIT", "FL"}},
                                 0,
                                 {"brain_T1CE.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz"},
                                 {"brain_FL.nii.gz"}},
                      SwitchCase{"contrastAsT1Gd",
                                 {{"GLIMRA_STANDIN_T1GD", "1"}},
                                 0,
                                 {"brain_T1GD.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"},
                                 {"brain_T1CE.nii.gz"}},
                      SwitchCase{"fail",
                                 {{"GLIMRA_STANDIN_FAIL", "1"}},
                                 3,
                                 {},
                                 {"brain_T1CE.nii.gz", "brain_T1.nii.gz", "brain_T2.nii.gz", "brain_FL.nii.gz"}}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

TEST_F(GlimraStandin, MissingInputEndsWithAnError) {
  std::vector<std::string> args = arguments();
  args[5] = dir / "absent_t2.nii.gz";
  const auto result = runProgram("GlimraPipeline", args);
  EXPECT_NE(result.exitCode, 0);
  EXPECT_NE(result.err.find("absent_t2.nii.gz"), std::string::npos) << result.err;
  // The T1 input is readable, yet its output must not appear: the missing T2 stops the run before
  // T1 is written.
  EXPECT_FALSE(exists(out + "/brain_T1.nii.gz"));
}

TEST_F(GlimraStandin, NonFiniteGeometryEndsWithAnErrorNotAnAbort) {
  std::vector<std::string> args = arguments();
  const std::string broken = dir / "nan_t2.nii.gz";
  // args[5] is still the good T2 image here and serves as the source of the copy. The copy gets a
  // nan in the second row of its sform, and a positive sform_code marks that matrix as the one in
  // use.
  ASSERT_TRUE(othertools::write({"patch", args[5], broken, "srow_y=0,nan,0,0", "sform_code=1"}));
  args[5] = broken;
  const auto result = runProgram("GlimraPipeline", args);
  // An exact 1 tells an error that the program reports itself from an abort, which would end the
  // process by a signal.
  EXPECT_EQ(result.exitCode, 1) << result.err;
  EXPECT_NE(result.err.find("Cannot read '" + broken + "': its sform"), std::string::npos) << result.err;
  EXPECT_FALSE(exists(out + "/brain_T1.nii.gz"));
}

TEST_F(GlimraStandin, MissingOptionEndsWithAnError) {
  std::vector<std::string> args = arguments();
  // Takes out the option together with its value. The folder left alone would stay behind as a
  // stray word.
  args.erase(args.begin() + 8, args.begin() + 10);  // no -o
  const auto result = runProgram("GlimraPipeline", args);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.err.find("'-o' is missing"), std::string::npos) << result.err;
}

}  // namespace
