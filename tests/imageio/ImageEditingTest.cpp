// Label-value change and direction reset.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageEditing.h"
#include "ImageFixtures.h"

using fixtures::capture;

namespace {

// Builds an image of N x 1 x 1 voxels, so a case can be written as a plain list and read back with
// valuesOf.
ImageTypeFloat3D::Pointer row(const std::vector<float>& values) {
  return fixtures::makeImage<ImageTypeFloat3D>({{values.size(), 1, 1}},
                                               [&](const ImageTypeFloat3D::IndexType& i) { return values[i[0]]; });
}

// Walks the first axis only and fixes the other two at 0, so it sees everything only in images
// shaped like those from row().
std::vector<float> valuesOf(const ImageTypeFloat3D* image) {
  std::vector<float> values;
  const auto n = image->GetLargestPossibleRegion().GetSize()[0];
  for (itk::IndexValueType x = 0; x < static_cast<itk::IndexValueType>(n); ++x) {
    values.push_back(image->GetPixel({{x, 0, 0}}));
  }
  return values;
}

// The two texts are lists with `x` between the items, paired by position: the first old value
// becomes the first new one.
struct ValueCase {
  const char* oldValues;
  const char* newValues;
  std::vector<float> before;
  std::vector<float> after;
};

// Each voxel is looked up once by the value it had at the start. With 1x2 to 2x3 a voxel of 1 ends
// as 2. Applying the pairs one after another would carry it on to 3, and would merge both labels
// in the swap case.
TEST(ChangeImageValues, MapsEveryVoxelByItsOriginalValue) {
  // Matching is exact: 1.0000001f is the next float above 1 and stays as it is. NaN equals
  // nothing, so that pair changes no voxel.
  const std::vector<ValueCase> cases = {
      {"1x2", "2x3", {0, 1, 2, 3}, {0, 2, 3, 3}},
      {"2x1", "3x2", {0, 1, 2, 3}, {0, 2, 3, 3}},
      {"1x2", "2x1", {0, 1, 2, 1, 2}, {0, 2, 1, 2, 1}},  // a swap keeps both labels
      {"1", "5", {0, 1, 1.0000001f, 2}, {0, 5, 1.0000001f, 2}},
      {"", "", {0, 1, 2}, {0, 1, 2}},
      {"1xx2", "5x6x7", {0, 1, 2, 3}, {6, 5, 7, 3}},  // the empty item reads as 0
      {" 4abc", "1e1", {4, 3}, {10, 3}},              // strtod's reading of a text
      {"nan", "1", {0, 1}, {0, 1}},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(std::string(c.oldValues) + " -> " + c.newValues);
    // The change happens in place, so each case needs a new image.
    auto image = row(c.before);
    auto result = ChangeImageValues(image, c.oldValues, c.newValues);
    ASSERT_EQ(result.GetPointer(), image.GetPointer());  // changed in place
    EXPECT_EQ(valuesOf(result), c.after);
  }
}

// A mismatch is found before any voxel is touched: the result is null and the caller's image keeps
// its values.
TEST(ChangeImageValues, ListsOfDifferentLengthChangeNothing) {
  auto image = row({0, 1, 2});
  ImageTypeFloat3D::Pointer result;
  const auto got = capture([&] { result = ChangeImageValues(image, "1x2", "5"); });
  EXPECT_FALSE(result);
  EXPECT_EQ(got.err, "Change values needs the old and new values to be of same size, for example '-cv 1x2,2x3.\n");
  EXPECT_EQ(valuesOf(image), (std::vector<float>{0, 1, 2}));
}

// Flipping the first two axes gives a direction that is still a proper rotation. The reset must
// replace only that matrix: voxels stay at their indices and are not resampled or reordered, so
// their places in the world change.
template <class TImage>
void checkDirectionReset() {
  auto image = fixtures::makeImage<TImage>({{3, 2, 2}},
                                           [](const typename TImage::IndexType& i) { return fixtures::indexCode(i); });
  typename TImage::DirectionType flipped;
  flipped.SetIdentity();
  flipped[0][0] = -1;
  flipped[1][1] = -1;
  image->SetDirection(flipped);
  const double origin[3] = {10, 20, 30};
  const double spacing[3] = {1, 1, 2};
  image->SetOrigin(origin);
  image->SetSpacing(spacing);

  auto result = ChangeImageDirectionToIdentity(image);
  ASSERT_TRUE(result);
  typename TImage::DirectionType identity;
  identity.SetIdentity();
  EXPECT_EQ(result->GetDirection(), identity);
  // The result is a separate image in this respect: the input keeps its flipped direction.
  EXPECT_EQ(image->GetDirection(), flipped);
  for (unsigned int d = 0; d < 3; ++d) {
    EXPECT_EQ(result->GetOrigin()[d], origin[d]);
    EXPECT_EQ(result->GetSpacing()[d], spacing[d]);
  }
  EXPECT_TRUE(fixtures::sameVoxels(image.GetPointer(), result.GetPointer()));

  // A second reset starts from an identity direction and must change nothing.
  auto again = ChangeImageDirectionToIdentity(result);
  EXPECT_EQ(again->GetDirection(), identity);
  EXPECT_TRUE(fixtures::sameVoxels(result.GetPointer(), again.GetPointer()));
}

TEST(ChangeImageDirectionToIdentity, KeepsVoxelsOriginAndSpacing) {
  checkDirectionReset<ImageTypeFloat3D>();
  checkDirectionReset<ImageTypeUInt3D>();
}

}  // namespace
