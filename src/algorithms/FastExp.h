#pragma once
// exp for the non-positive arguments of smoothing weights, within about 1.5 ulp of std::exp and several
// times faster (no call, no errno handling). Arguments outside [-700, 0], NaN included, go to
// std::exp, so underflow to exactly 0 happens where std::exp has it.

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace norvid {

namespace fastexp_detail {

constexpr int kTableBits = 7;
constexpr int kTableSize = 1 << kTableBits;

// 2^(j / 128) for j = 0 .. 127, filled during static initialisation.
inline const std::array<double, kTableSize> kTable = [] {
  std::array<double, kTableSize> v{};
  for (int j = 0; j < kTableSize; ++j) {
    v[j] = std::exp2(static_cast<double>(j) / kTableSize);
  }
  return v;
}();

}  // namespace fastexp_detail

// Core of the fast path, valid for x in [-700, 0]; no range check, so loops over it stay branch-free.
inline double fastExpInRange(double x) {
  using namespace fastexp_detail;
  constexpr double kInvLn2N = 1.4426950408889634 * kTableSize;
  // ln 2 / 128 in two parts; the high part has 21 trailing zero bits, so k * high is exact here.
  constexpr double kLn2HiN = 6.93147180369123816490e-01 / kTableSize;
  constexpr double kLn2LoN = 1.90821492927058770002e-10 / kTableSize;
  constexpr double kShift = 6755399441055744.0;  // 1.5 * 2^52: adding it rounds to an integer

  const double z = x * kInvLn2N;
  const double kd = (z + kShift) - kShift;
  const auto k = static_cast<std::int64_t>(kd);
  const double r = (x - kd * kLn2HiN) - kd * kLn2LoN;  // |r| <= ln 2 / 256
  const double p = r + r * r * (0.5 + r * (1.0 / 6 + r * (1.0 / 24 + r * (1.0 / 120))));

  const std::int64_t j = k & (kTableSize - 1);
  const std::int64_t e = (k - j) / kTableSize;  // exact: k - j is a multiple of 128
  const double t = kTable[static_cast<std::size_t>(j)];
  std::uint64_t bits;
  std::memcpy(&bits, &t, sizeof bits);
  bits += static_cast<std::uint64_t>(e) << 52;  // t * 2^e, stays normal for x >= -700
  double scale;
  std::memcpy(&scale, &bits, sizeof scale);
  return scale + scale * p;
}

inline bool fastExpCovers(double x) {
  return x >= -700.0 && x <= 0.0;
}

inline double fastExpNonPositive(double x) {
  return fastExpCovers(x) ? fastExpInRange(x) : std::exp(x);
}

}  // namespace norvid
