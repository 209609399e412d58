// Hausdorff95 as a real process on tiny masks whose distances are worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "LabelMapFixtures.h"
#include "OtherToolFiles.h"
#include "TestSupport.h"

using inferencetest::Grid;
using inferencetest::writeLabelMap;
using testsupport::runProgram;
using testsupport::TempDir;

namespace {

using Rule = std::function<unsigned(unsigned, unsigned, unsigned)>;

Rule box(unsigned x0, unsigned x1, unsigned y0, unsigned y1, unsigned z0, unsigned z1) {
  return [=](unsigned x, unsigned y, unsigned z) {
    return x >= x0 && x <= x1 && y >= y0 && y <= y1 && z >= z0 && z <= z1 ? 1u : 0u;
  };
}

Grid grid(unsigned nx, unsigned ny, unsigned nz, double sx = 1.0, double sy = 1.0, double sz = 1.0) {
  Grid g;
  g.size = {nx, ny, nz};
  g.spacing = {sx, sy, sz};
  return g;
}

struct DistanceCase {
  const char* name;
  Grid grid;
  Rule truth;
  Rule mask;
  double expected;
};

}  // namespace

TEST(Hausdorff95Program, MatchesDistancesWorkedOutByHand) {
  // 4x4x4 cubes have 56 surface voxels, so ceil(0.95 n) is position 54 of the sorted distances.
  const DistanceCase cases[] = {
      {"identical cubes", grid(10, 10, 10), box(2, 5, 2, 5, 2, 5), box(2, 5, 2, 5, 2, 5), 0.0},
      // Shift by two: the far face of each cube (16 voxels, the top of the sorted list) lies two away.
      {"cube shifted by two voxels", grid(10, 10, 10), box(2, 5, 2, 5, 2, 5), box(4, 7, 2, 5, 2, 5), 2.0},
      {"shift along an anisotropic axis", grid(10, 10, 10, 1.0, 1.0, 2.5), box(2, 5, 2, 5, 2, 5), box(2, 5, 2, 5, 4, 7),
       5.0},
      {"single voxels, anisotropic spacing", grid(6, 6, 4, 0.5, 2.0, 3.0), box(1, 1, 1, 1, 1, 1), box(2, 2, 3, 3, 1, 1),
       std::sqrt(0.25 + 16.0)},
      // 20 voxels in a row against 18: directed distances 0 (18 times), 1, 2; position 19 holds the 1.
      {"percentile position of a row", grid(30, 12, 12), box(0, 19, 5, 5, 5, 5), box(0, 17, 5, 5, 5, 5), 1.0},
      // 21 against 18: 0 (18 times), 1, 2, 3; position 20 holds the 2.
      {"percentile position of a longer row", grid(30, 12, 12), box(0, 20, 5, 5, 5, 5), box(0, 17, 5, 5, 5, 5), 2.0},
      // A solid block touching the image border: the border faces count as surface.
      {"masks filling the image", grid(4, 4, 4), box(0, 3, 0, 3, 0, 3), box(0, 3, 0, 3, 0, 3), 0.0},
  };
  TempDir dir;
  for (const DistanceCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeLabelMap(dir / "gt.nii.gz", c.grid, c.truth);
    writeLabelMap(dir / "m.nii.gz", c.grid, c.mask);
    const auto result = runProgram("Hausdorff95", {"-gt", dir / "gt.nii.gz", "-m", dir / "m.nii.gz"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_FALSE(result.out.empty());
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_NEAR(std::strtod(result.out.c_str(), nullptr), c.expected, 1e-9) << result.out;
  }
}

TEST(Hausdorff95Program, AnEmptyMaskGivesNan) {
  TempDir dir;
  const Grid g = grid(8, 8, 8);
  writeLabelMap(dir / "cube.nii.gz", g, box(2, 4, 2, 4, 2, 4));
  writeLabelMap(dir / "empty.nii.gz", g, [](unsigned, unsigned, unsigned) { return 0u; });
  for (const auto& [truth, mask] : {std::pair<std::string, std::string>{"cube", "empty"}, {"empty", "cube"}}) {
    const auto result = runProgram("Hausdorff95", {"-gt", dir / (truth + ".nii.gz"), "-m", dir / (mask + ".nii.gz")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "nan\n");
  }
}

TEST(Hausdorff95Program, RefusesMissingUnreadableAndMismatchedFiles) {
  TempDir dir;
  writeLabelMap(dir / "a.nii.gz", grid(8, 8, 8), box(2, 4, 2, 4, 2, 4));
  writeLabelMap(dir / "larger.nii.gz", grid(9, 8, 8), box(2, 4, 2, 4, 2, 4));
  writeLabelMap(dir / "spacing.nii.gz", grid(8, 8, 8, 1.0, 1.0, 2.0), box(2, 4, 2, 4, 2, 4));
  testsupport::writeFile(dir / "text.nii.gz", "not an image\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"missing mask", {"-gt", dir / "a.nii.gz", "-m", dir / "none.nii.gz"}, "does not exist"},
      {"missing truth", {"-gt", dir / "none.nii.gz", "-m", dir / "a.nii.gz"}, "does not exist"},
      {"unreadable file", {"-gt", dir / "a.nii.gz", "-m", dir / "text.nii.gz"}, "cannot be read"},
      {"other size", {"-gt", dir / "a.nii.gz", "-m", dir / "larger.nii.gz"}, "do not share one voxel grid"},
      {"other spacing", {"-gt", dir / "a.nii.gz", "-m", dir / "spacing.nii.gz"}, "do not share one voxel grid"},
      {"no options", {}, "both -gt and -m"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = runProgram("Hausdorff95", c.args);
    EXPECT_NE(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
  }
}

// The two masks are read side by side: many runs on one pair must all print the same distance. A race in
// the reading set-up shows as a run without a distance now and then.
TEST(Hausdorff95Program, PrintsTheSameDistanceOnEveryRun) {
  TempDir dir;
  const Grid g = grid(40, 40, 30);
  writeLabelMap(dir / "gt.nii.gz", g, box(10, 19, 10, 24, 5, 14));
  writeLabelMap(dir / "m.nii.gz", g, box(12, 21, 10, 24, 6, 14));
  const std::vector<std::string> args = {"-gt", dir / "gt.nii.gz", "-m", dir / "m.nii.gz"};
  const auto first = runProgram("Hausdorff95", args);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(first.out, "2\n");
  int differing = 0;
  for (int run = 0; run < 200; ++run) {
    const auto result = runProgram("Hausdorff95", args);
    if (result.exitCode != 0 || result.out != first.out) {
      ++differing;
      ADD_FAILURE() << "run " << run << ": exit " << result.exitCode << ", output '" << result.out << "', "
                    << result.err;
    }
  }
  EXPECT_EQ(differing, 0);
}

// Damaged copies of a good mask: the read is refused with the image layer's message, never a distance.
TEST(Hausdorff95Program, RefusesDamagedMasks) {
  TempDir dir;
  const Grid g = grid(64, 64, 32);
  writeLabelMap(dir / "good.nii.gz", g, box(10, 40, 12, 50, 4, 25));
  writeLabelMap(dir / "good.nii", g, box(10, 40, 12, 50, 4, 25));
  const std::string packed = testsupport::readFile(dir / "good.nii.gz");
  const std::string plain = testsupport::readFile(dir / "good.nii");
  std::string corrupted = packed;
  for (std::size_t i = corrupted.size() / 2; i < corrupted.size() / 2 + 8; ++i)
    corrupted[i] = static_cast<char>(~corrupted[i]);
  testsupport::writeFile(dir / "truncated.nii.gz", packed.substr(0, packed.size() * 2 / 3));
  testsupport::writeFile(dir / "corrupted.nii.gz", corrupted);
  testsupport::writeFile(dir / "cut.nii", plain.substr(0, 352 + (plain.size() - 352) / 2));
  for (const char* damaged : {"truncated.nii.gz", "corrupted.nii.gz", "cut.nii"}) {
    for (const bool damagedFirst : {true, false}) {
      SCOPED_TRACE(std::string(damaged) + (damagedFirst ? " as truth" : " as mask"));
      const std::string good = std::string(damaged).find(".gz") != std::string::npos ? "good.nii.gz" : "good.nii";
      const std::string truth = damagedFirst ? damaged : good, mask = damagedFirst ? good : damaged;
      const auto result = runProgram("Hausdorff95", {"-gt", dir / truth, "-m", dir / mask});
      EXPECT_EQ(result.exitCode, 1);
      EXPECT_EQ(result.out, "");
      EXPECT_NE(result.err.find("Exception caught while reading the image '" + dir / damaged + "'"), std::string::npos)
          << result.err;
    }
  }
}

// A mask whose geometry is not finite (a NaN in the sform or the qform, as a broken converter writes it),
// on either side or both: the read message naming the file and the reason, exit 1, never an abort.
TEST(Hausdorff95Program, RefusesMasksWithNonFiniteGeometry) {
  TempDir dir;
  writeLabelMap(dir / "good.nii.gz", grid(8, 8, 8), box(2, 4, 2, 4, 2, 4));
  ASSERT_TRUE(
      othertools::write({"patch", dir / "good.nii.gz", dir / "sform.nii.gz", "srow_x=nan,0,0,0", "sform_code=1"}));
  ASSERT_TRUE(othertools::write(
      {"patch", dir / "good.nii.gz", dir / "qform.nii.gz", "quatern_b=inf", "qform_code=1", "sform_code=0"}));
  const struct {
    const char* truth;
    const char* mask;
    const char* bad;
    const char* reason;
  } cases[] = {
      {"sform.nii.gz", "good.nii.gz", "sform.nii.gz", "its sform (the voxel-to-world matrix) holds a value"},
      {"good.nii.gz", "sform.nii.gz", "sform.nii.gz", "its sform (the voxel-to-world matrix) holds a value"},
      {"sform.nii.gz", "sform.nii.gz", "sform.nii.gz", "its sform (the voxel-to-world matrix) holds a value"},
      {"qform.nii.gz", "good.nii.gz", "qform.nii.gz", "its qform (the voxel-to-world rotation and offset)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.truth) + " against " + c.mask);
    const auto result = runProgram("Hausdorff95", {"-gt", dir / c.truth, "-m", dir / c.mask});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Cannot read '" + dir / c.bad + "': " + c.reason), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Hausdorff95: the file '" + dir / c.bad + "' cannot be read."), std::string::npos)
        << result.err;
  }
}
