/*
 * Checks fastExpNonPositive against std::exp, first on random arguments from -800 to 0 within a
 * relative tolerance, then for equality at the edges.
 */
#include "FastExp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace {

TEST(FastExp, WithinTwoUlpOfStdExpOverTheWeightRange) {
  std::mt19937_64 rng(5);
  std::uniform_real_distribution<double> wide(-800.0, 0.0);
  std::uniform_real_distribution<double> narrow(-8.0, 0.0);
  for (int i = 0; i < 200000; ++i) {
    // Alternates ranges so that half the samples fall in -8 to 0.
    const double x = (i % 2) ? wide(rng) : narrow(rng);
    const double expected = std::exp(x);
    const double got = norvid::fastExpNonPositive(x);
    // Where the expected value underflows to 0 the tolerance is 0 too, so the result must be
    // exactly 0.
    ASSERT_LE(std::abs(got - expected), 2 * std::numeric_limits<double>::epsilon() * expected) << x;
  }
}

TEST(FastExp, EdgesBehaveLikeStdExp) {
  for (double x : {0.0, -0.0, -1e-300, -700.0, -700.0000001, -745.0, -745.2, -746.0, -1e6,
                   -std::numeric_limits<double>::infinity()}) {
    EXPECT_EQ(norvid::fastExpNonPositive(x), std::exp(x)) << x;
  }
  EXPECT_TRUE(std::isnan(norvid::fastExpNonPositive(std::numeric_limits<double>::quiet_NaN())));
}

}  // namespace
