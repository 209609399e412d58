// Writing display-frame voxels back into the frame of their file: a file loaded the way the main window
// loads it (re-oriented to RAI, direction reset) and written back must equal the file, index for index.
#include <gtest/gtest.h>

#include <itkCastImageFilter.h>

#include "ImageEditing.h"
#include "ImageReading.h"
#include "ImageWriting.h"
#include "SavingFixtures.h"
#include "SourceFrameWriteBack.h"
#include "TestSupport.h"

namespace {

using saving::Geometry;

// The same file read two ways. Keeping the untouched read next to the display version gives each
// test both the input to convert and the result to expect.
struct Loaded {
  ImageTypeFloat3D::Pointer file;     // as the file holds it
  ImageTypeFloat3D::Pointer display;  // as the views hold it
};

Loaded loadLikeTheViewer(const std::string& fileName) {
  Loaded loaded;
  loaded.file = ReadImage<ImageTypeFloat3D>(fileName, ".nii.gz,.nii,.dcm", ",");
  // Orientation is fixed first and the direction reset after it. The display image then no longer
  // tells how the file lay in space, which is why the tests pass on the direction and origin of
  // the plain read.
  loaded.display = ChangeImageDirectionToIdentity(ReadImageWithOrientFix<ImageTypeFloat3D>(fileName, ".nii.gz,.nii"));
  return loaded;
}

class WriteBackTest : public ::testing::TestWithParam<Geometry> {
 protected:
  testsupport::TempDir dir{"writeback"};
};

TEST_P(WriteBackTest, FloatImageLandsOnTheFileItCameFrom) {
  const Geometry& g = GetParam();
  const std::string source = saving::writeShortNifti(dir / "source.nii.gz", g);
  Loaded loaded = loadLikeTheViewer(source);
  ASSERT_TRUE(loaded.file && loaded.display);

  auto back = toSourceFrame<ImageTypeFloat3D>(loaded.display, loaded.file->GetDirection(), loaded.file->GetOrigin());
  ASSERT_TRUE(WriteImage<ImageTypeFloat3D>(back, dir / "saved.nii.gz"));
  // Comparing what was read back from disk, not the image in memory, brings the written file into
  // the check.
  saving::expectSameImage(ReadImage<ImageTypeFloat3D>(dir / "saved.nii.gz"), loaded.file, g.name);
}

TEST_P(WriteBackTest, UnsignedShortMaskLandsOnTheFileItCameFrom) {
  const Geometry& g = GetParam();
  const std::string source = saving::writeShortNifti(dir / "source.nii", g);
  Loaded loaded = loadLikeTheViewer(source);
  ASSERT_TRUE(loaded.file && loaded.display);

  using MaskImage = itk::Image<unsigned short, 3>;
  // The comparison with the float read below can hold only for voxel values the cast keeps, whole
  // numbers from 0 to 65535.
  auto cast = itk::CastImageFilter<ImageTypeFloat3D, MaskImage>::New();
  cast->SetInput(loaded.display);
  cast->Update();
  auto back = toSourceFrame<MaskImage>(cast->GetOutput(), loaded.file->GetDirection(), loaded.file->GetOrigin());
  ASSERT_TRUE(WriteImage<MaskImage>(back, dir / "mask.nii.gz"));
  saving::expectSameImage(ReadImage<ImageTypeFloat3D>(dir / "mask.nii.gz"), loaded.file, g.name);
}

TEST_P(WriteBackTest, DisplayImageIsLeftAsItWas) {
  const Geometry& g = GetParam();
  Loaded loaded = loadLikeTheViewer(saving::writeShortNifti(dir / "source.nii.gz", g));
  ASSERT_TRUE(loaded.file && loaded.display);
  // Size and first voxel are noted before the call, because the display image is passed by pointer
  // and a conversion working in place would change it.
  const auto size = loaded.display->GetLargestPossibleRegion().GetSize();
  const float first = loaded.display->GetBufferPointer()[0];
  auto back = toSourceFrame<ImageTypeFloat3D>(loaded.display, loaded.file->GetDirection(), loaded.file->GetOrigin());
  ASSERT_TRUE(back);
  EXPECT_EQ(loaded.display->GetLargestPossibleRegion().GetSize(), size);
  EXPECT_TRUE(loaded.display->GetDirection().GetVnlMatrix().is_identity());
  EXPECT_EQ(loaded.display->GetBufferPointer()[0], first);
}

// The geometry's name becomes part of the test name, so it must be unique in this list and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Orientations, WriteBackTest,
                         ::testing::Values(saving::identityGeometry(), saving::flippedGeometry(),
                                           saving::permutedGeometry(), saving::obliqueGeometry()),
                         [](const ::testing::TestParamInfo<Geometry>& info) { return info.param.name; });

}  // namespace
