/*
 * Runs N3BiasCorrection as a whole on synthetic phantoms and checks the image it returns, the
 * signals it emits and the line it logs on failure. SignalLog is attached before Run so that it
 * sees the full sequence of signals. The good inputs are judged by remaining variation, recovered
 * field and geometry; the degenerate ones must give a null image and stop partway through the
 * progress values.
 */
#include "N3BiasCorrection.h"

#include "BiasPhantom.h"
#include "StartupGlobals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using phantom::FloatImage;

// Records the run's signals in emission order: progress values, and -1 for a message.
struct SignalLog {
  std::vector<int> events;
  QString message;
  // The lambdas capture this object's address, so the log must stay in place while the run emits.
  void attach(N3BiasCorrection& run) {
    QObject::connect(&run, &ApplicationBase::signalProgress, [this](int p) { events.push_back(p); });
    QObject::connect(&run, &ApplicationBase::signalMessage, [this](const QString& m) {
      events.push_back(-1);
      message = m;
    });
  }
};

// A log file that does not exist yet counts as empty, so its size can serve as a starting offset.
std::string logText() {
  return testsupport::exists(norvid::userLogFile) ? testsupport::readFile(norvid::userLogFile) : std::string();
}

TEST(N3BiasCorrectionRun, CorrectsPhantomOnTheFullGrid) {
  auto p = phantom::makeBiasPhantom(96, 96, 64, 1.0);
  N3BiasCorrection run;
  SignalLog log;
  log.attach(run);
  FloatImage::Pointer result = run.Run<FloatImage>(p.image);
  ASSERT_TRUE(result);
  EXPECT_EQ(log.events, (std::vector<int>{-1, 0, 25, 50, 75, 100}));
  EXPECT_EQ(log.message, QString("N4 Bias Correction"));

  // Noise alone leaves a variation of 3 / 100 = 0.03 in the outer tissue. The input must exceed
  // 0.09, which proves there is a field to remove, and the result must fall below 0.0375.
  const double floorOuter = p.noiseSigma / phantom::kOuterTissue;
  EXPECT_GT(phantom::tissueCV(p.image, p.tissue, 1), 3 * floorOuter);
  EXPECT_LT(phantom::tissueCV(result, p.tissue, 1), 1.25 * floorOuter);
  EXPECT_LT(phantom::tissueCV(result, p.tissue, 2), 1.25 * p.noiseSigma / phantom::kInnerTissue);
  auto estimated = phantom::estimatedLogField(p.image, result);
  EXPECT_GT(phantom::foregroundCorrelation(estimated, p.logField, p.tissue), 0.98);
}

TEST(N3BiasCorrectionRun, KeepsGeometryForSizesNotAMultipleOfFour) {
  auto p = phantom::makeBiasPhantom(70, 66, 45, 1.0);
  FloatImage::SpacingType spacing;
  spacing[0] = 1.2;
  spacing[1] = 0.9;
  spacing[2] = 1.5;
  FloatImage::PointType origin;
  origin[0] = -40;
  origin[1] = 12.5;
  origin[2] = 3;
  FloatImage::DirectionType direction;
  // Flips x and z, which is still a proper rotation, so a result that fell back to the identity
  // direction would be noticed.
  direction.Fill(0);
  direction[0][0] = -1;
  direction[1][1] = 1;
  direction[2][2] = -1;
  p.image->SetSpacing(spacing);
  p.image->SetOrigin(origin);
  p.image->SetDirection(direction);
  // Copied before the run to show afterwards that the input's voxels are unchanged.
  const std::vector<float> before(p.image->GetBufferPointer(), p.image->GetBufferPointer() + 70 * 66 * 45);

  N3BiasCorrection run;
  FloatImage::Pointer result = run.Run<FloatImage>(p.image);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->GetLargestPossibleRegion(), p.image->GetLargestPossibleRegion());
  EXPECT_EQ(result->GetSpacing(), spacing);
  EXPECT_EQ(result->GetOrigin(), origin);
  EXPECT_EQ(result->GetDirection(), direction);
  EXPECT_EQ(std::vector<float>(p.image->GetBufferPointer(), p.image->GetBufferPointer() + before.size()), before);
  for (std::size_t i = 0; i < before.size(); ++i) {
    ASSERT_TRUE(std::isfinite(result->GetBufferPointer()[i])) << i;
  }
}

TEST(N3BiasCorrectionRun, NonPositiveForegroundStillGivesAnImage) {
  auto p = phantom::makeBiasPhantom(48, 48, 32, 1.0);
  // A few foreground voxels at or below 0: their log is taken as 0.
  for (std::size_t i = 0; i < 48 * 48 * 32; i += 97) {
    // The step of 97 is odd, so i alternates between even and odd and both -5 and 0 get written.
    if (p.tissue->GetBufferPointer()[i] == 2) {
      p.image->GetBufferPointer()[i] = (i % 2) ? 0.0f : -5.0f;
    }
  }
  N3BiasCorrection run;
  EXPECT_TRUE(run.Run<FloatImage>(p.image));
}

struct DegenerateRun {
  const char* name;
  unsigned nx, ny, nz;
  float constant;  // < 0: the phantom
  float scale;     // applied to the phantom
};

TEST(N3BiasCorrectionRun, DegenerateInputsGiveNullAndALogLine) {
  // The log file needs its folder before the run can append to it.
  testsupport::makeDirs(norvid::userVersionFolder);
  // The scale of 0.005 takes the inner tissue from 160 to 0.8 before field and noise, which puts
  // the voxels below 1.
  for (const DegenerateRun& c : {DegenerateRun{"constant image", 32, 32, 16, 70.0f, 1.0f},
                                 DegenerateRun{"all logs zero", 32, 32, 16, -1, 0.005f},
                                 DegenerateRun{"one voxel after shrinking", 48, 48, 6, -1, 1.0f}}) {
    auto p = phantom::makeBiasPhantom(c.nx, c.ny, c.nz, 1.0);
    if (c.constant >= 0) {
      p.image->FillBuffer(c.constant);
    }
    const std::size_t n = p.image->GetLargestPossibleRegion().GetNumberOfPixels();
    for (std::size_t i = 0; i < n; ++i) {
      p.image->GetBufferPointer()[i] *= c.scale;
    }
    // Remembers where the log ended, so that only text added by this case is examined.
    const std::size_t logSize = logText().size();
    N3BiasCorrection run;
    SignalLog log;
    log.attach(run);
    EXPECT_FALSE(run.Run<FloatImage>(p.image)) << c.name;
    // The failure must come after progress 25 and before 50.
    EXPECT_EQ(log.events, (std::vector<int>{-1, 0, 25})) << c.name;
    const std::string added = logText().substr(logSize);
    EXPECT_NE(added.find(";Error caught: "), std::string::npos) << c.name << ": " << added;
    // The first newline must also be the last character, so exactly one line was added. The check
    // above already rules out an empty addition.
    EXPECT_EQ(added.find('\n'), added.size() - 1) << c.name << ": one line per failure";
  }
}

}  // namespace
