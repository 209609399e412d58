// Do two images share one voxel grid? Headers of files, and images in memory with tolerances.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ImageFixtures.h"
#include "ImageSanityCheck.h"
#include "TestSupport.h"

using fixtures::capture;

namespace {

// Checks ImageSanityCheck in its two forms, one taking two file paths and one taking two images in
// memory with tolerances. Both tests walk a table: they build a default first grid, let the case's
// function change the second one, run the check inside capture and compare the result and both
// output streams exactly. For the file form, a Geometry is turned into a real image file of two,
// three or four dimensions, so the values go through the header's own precision before they are
// compared. For the memory form, the second image is altered in place.
struct Geometry {
  // The length of this vector selects the dimension in writeGeometry. The other three must be at
  // least as long, because writeFile indexes all of them up to that dimension.
  std::vector<unsigned long> size = {4, 5, 6};
  std::vector<double> spacing = {1, 1, 1};
  std::vector<double> origin = {0, 0, 0};
  std::vector<double> diagonal = {1, 1, 1};  // direction diag(...)
};

template <unsigned int D>
void writeFile(const Geometry& g, const std::string& file) {
  using Image = itk::Image<float, D>;
  typename Image::SizeType size;
  for (unsigned int d = 0; d < D; ++d) {
    size[d] = g.size[d];
  }
  // The voxels are all zero: the cases differ in their headers alone.
  auto image = fixtures::makeImage<Image>(size, [](const auto&) { return 0.0f; });
  typename Image::SpacingType spacing;
  typename Image::PointType origin;
  typename Image::DirectionType direction;
  // Must come before the loop, which sets the diagonal only; the elements off the diagonal keep
  // their zeros from here.
  direction.SetIdentity();
  for (unsigned int d = 0; d < D; ++d) {
    spacing[d] = g.spacing[d];
    origin[d] = g.origin[d];
    direction[d][d] = g.diagonal[d];
  }
  image->SetSpacing(spacing);
  image->SetOrigin(origin);
  image->SetDirection(direction);
  fixtures::writeWithItk<Image>(image, file);
}

void writeGeometry(const Geometry& g, const std::string& file) {
  // Expects two, three or four entries. Any length other than 2 or 3 is handled as 4.
  switch (g.size.size()) {
    case 2:
      return writeFile<2>(g, file);
    case 3:
      return writeFile<3>(g, file);
    default:
      return writeFile<4>(g, file);
  }
}

struct FileCase {
  const char* name;
  std::function<void(Geometry&)> second;  // how the second file differs from the first (a 3-D default)
  // Goes to ImageSanityCheck as its third argument. With it set, a 4-D file matches a 3-D one when
  // the first three axes agree, while a 2-D file still fails.
  bool force;
  bool result;
  std::string out;  // {1} and {2} stand for the two file names
  std::string err;
};

std::string fill(std::string text, const std::string& f1, const std::string& f2) {
  for (auto [key, value] : {std::pair<std::string, std::string>{"{1}", f1}, {"{2}", f2}}) {
    // The search restarts at the beginning after each replacement, so a placeholder may occur
    // several times. A value containing its own key, such as a path with {1} in it, would make the
    // loop run forever.
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key)) {
      text.replace(at, key.size(), value);
    }
  }
  return text;
}

TEST(ImageSanityCheckFiles, ComparesHeaders) {
  // NIfTI headers keep spacing as float, so 1.0000001 is stored as about 1.00000011920929. That is
  // 1.19209e-05% above 1, the figure the second case expects. The streams differ by kind of
  // mismatch: dimension count, size and origin go to standard output, spacing and direction to
  // standard error.
  const std::vector<FileCase> cases = {
      {"same grid", [](Geometry&) {}, false, true, "", ""},
      {"spacing differing below float precision", [](Geometry& g) { g.spacing[1] = 1.0000001; }, false, true,
       "Ignoring spacing difference of '1.19209e-05%' in dimension '1'\n", ""},
      {"spacing 1 against 1.01", [](Geometry& g) { g.spacing[0] = 1.01; }, false, false, "",
       "Spacing mismatch at dimension '0'\n"},
      {"origin differing slightly", [](Geometry& g) { g.origin[2] = 0.001; }, false, false,
       "The origin in dimension[2] of the image_1 ({1}) and image_2 ({2}) doesn't match.\n", ""},
      {"size", [](Geometry& g) { g.size[1] = 7; }, false, false,
       "The size in dimension[1] of the image_1 ({1}) and image_2 ({2}) doesn't match.\n", ""},
      {"direction -1 against 1", [](Geometry& g) { g.diagonal[0] = -1; }, false, false, "",
       "Direction mismatch at dimension '0'\n"},
      {"4-D against 3-D",
       [](Geometry& g) {
         // Replaces the whole geometry, as all four vectors need a fourth entry. The first three
         // entries equal the defaults, so the number of axes is the only difference.
         g = {{4, 5, 6, 3}, {1, 1, 1, 2}, {0, 0, 0, 0}, {1, 1, 1, 1}};
       },
       false, false, "The dimensions of the image_1 ({1}) and image_2 ({2}) doesn't match.\n", ""},
      {"4-D against 3-D on three axes",
       [](Geometry& g) {
         g = {{4, 5, 6, 3}, {1, 1, 1, 2}, {0, 0, 0, 0}, {1, 1, 1, 1}};
       },
       true, true, "", ""},
      {"4-D differing in a first-three axis",
       [](Geometry& g) {
         // The origin differs on axis 1, so the forced comparison must still fail and name that
         // axis.
         g = {{4, 5, 6, 3}, {1, 1, 1, 2}, {0, 5, 0, 0}, {1, 1, 1, 1}};
       },
       true, false, "The origin in dimension[1] of the image_1 ({1}) and image_2 ({2}) doesn't match.\n", ""},
      {"2-D on three axes",
       [](Geometry& g) {
         g = {{4, 5}, {1, 1}, {0, 0}, {1, 1}};
       },
       true, false, "The dimensions of the image_1 ({1}) and image_2 ({2}) doesn't match.\n", ""},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    const std::string f1 = dir / "first.nii.gz";
    const std::string f2 = dir / "second.nii.gz";
    writeGeometry(Geometry{}, f1);
    Geometry second;
    c.second(second);
    writeGeometry(second, f2);

    // Starts as the opposite of what is expected, so the check below cannot pass unless the call
    // really assigned a value.
    bool result = !c.result;
    const auto got = capture([&] { result = ImageSanityCheck(f1, f2, c.force); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(got.out, fill(c.out, f1, f2));
    EXPECT_EQ(got.err, c.err);
  }
}

struct MemoryCase {
  const char* name;
  std::function<void(ImageTypeFloat3D*)> second;
  // Percentages, in the order in which ImageSanityCheck takes them. A 1 in the last place accepts
  // the spacing 1.01 against 1.
  float tolerances[3];  // direction, origin, spacing
  bool result;
  std::string out;
  std::string err;
};

TEST(ImageSanityCheckImages, ComparesWithTolerances) {
  const std::string identity = "1 0 0\n0 1 0\n0 0 1\n";
  const std::vector<MemoryCase> cases = {
      {"same grid", [](ImageTypeFloat3D*) {}, {0, 0, 0}, true, "", ""},
      {"one direction element",
       [](ImageTypeFloat3D* m) {
         auto d = m->GetDirection();
         d[0][1] = 0.5;
         m->SetDirection(d);
       },
       {0, 0, 0},
       false,
       "Direction matrix for input 1:\n" + identity + "\nDirection matrix for input 2:\n1 0.5 0\n0 1 0\n0 0 1\n\n",
       "Direction mismatch > 0% at location '[0,1]' of direction matrix.\n"},
      {"direction is looked at before size",
       [](ImageTypeFloat3D* m) {
         auto d = m->GetDirection();
         d[2][2] = -1;
         m->SetDirection(d);
         // SetRegions changes the announced size but allocates nothing, so the buffer still holds
         // 4 * 5 * 6 voxels and must not be read with the new region. Size now differs too, yet
         // the expected text speaks of direction alone.
         m->SetRegions(ImageTypeFloat3D::SizeType{{9, 9, 9}});
       },
       {0, 0, 0},
       false,
       "Direction matrix for input 1:\n" + identity + "\nDirection matrix for input 2:\n1 0 0\n0 1 0\n0 0 -1\n\n",
       "Direction mismatch > 0% at location '[2,2]' of direction matrix.\n"},
      {"size",
       [](ImageTypeFloat3D* m) {
         m->SetRegions(ImageTypeFloat3D::SizeType{{4, 6, 6}});
       },
       {0, 0, 0},
       false,
       "",
       "Size mismatch at dimension '1'\n"},
      {"origin zero against 0.00005",
       [](ImageTypeFloat3D* m) {
         // The middle value repeats the 1 that make() sets, leaving a difference on axis 0 only.
         // Although the tolerance is zero, 0.00005 against 0 is accepted and reported as 0%.
         const double o[3] = {0.00005, 1, 0};
         m->SetOrigin(o);
       },
       {0, 0, 0},
       true,
       "Ignoring origin difference of '0%' in axis '0'.\n",
       ""},
      {"origin 1 against 2",
       [](ImageTypeFloat3D* m) {
         const double o[3] = {0, 2, 0};
         m->SetOrigin(o);
       },
       {0, 0, 0},
       false,
       "Origin for input 1:\n[0, 1, 0]\nOrigin for input 2:\n[0, 2, 0]\n",
       "Origin mismatch > 100%' in axis '1'.\n"},
      {"spacing within tolerance",
       [](ImageTypeFloat3D* m) {
         // In single precision 1.01 lies 0.999999% above 1, just inside the tolerance of 1. The
         // next case uses the same spacing with tolerance 0 and must fail.
         const double s[3] = {1, 1, 1.01};
         m->SetSpacing(s);
       },
       {0, 0, 1},
       true,
       "Ignoring spacing difference of '0.999999%' in dimension '2'\n",
       ""},
      {"spacing beyond tolerance",
       [](ImageTypeFloat3D* m) {
         const double s[3] = {1, 1, 1.01};
         m->SetSpacing(s);
       },
       {0, 0, 0},
       false,
       "",
       "Spacing mismatch at dimension '2'\n"},
  };
  for (const MemoryCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto make = [] {
      auto m = fixtures::makeImage<ImageTypeFloat3D>({{4, 5, 6}}, [](const auto&) { return 0.0f; });
      // The origin is 1 on axis 1 so that a relative difference can be formed there: 2 against 1
      // gives the 100% expected above.
      const double o[3] = {0, 1, 0};
      m->SetOrigin(o);
      return m;
    };
    // Two separate images, since the case changes the second one in place and the first must keep
    // the default grid.
    auto m1 = make();
    auto m2 = make();
    c.second(m2);
    bool result = !c.result;
    const auto got =
        capture([&] { result = ImageSanityCheck(m1, m2, c.tolerances[0], c.tolerances[1], c.tolerances[2]); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(got.out, c.out);
    EXPECT_EQ(got.err, c.err);
  }
}

}  // namespace
