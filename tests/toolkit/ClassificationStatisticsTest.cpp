/*
 * Checks the confusion counts, the ratios built on them, and the version check that reads a small
 * YAML record. In the label lists the real labels come first and the predicted ones second;
 * swapping them would swap FN with FP. Results are maps read with at(), so a missing key throws
 * and fails the test instead of passing as zero.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ClassificationStatistics.h"
#include "TestSupport.h"

using namespace testsupport;
using norvid::classificationMetrics;
using norvid::confusionMatrixCounts;

TEST(ConfusionMatrix, CountsAgreementAndDisagreement) {
  // The pairs are 1/1, 1/0, 0/1 and 0/0, one for each of TP, FN, FP and TN. RP and PP count the
  // ones in the first and second list, two each.
  const auto c = confusionMatrixCounts({1, 1, 0, 0}, {1, 0, 1, 0});
  ASSERT_EQ(c.size(), 6u);
  EXPECT_EQ(c.at("TP"), 1u);
  EXPECT_EQ(c.at("FN"), 1u);
  EXPECT_EQ(c.at("FP"), 1u);
  EXPECT_EQ(c.at("TN"), 1u);
  EXPECT_EQ(c.at("RP"), 2u);
  EXPECT_EQ(c.at("PP"), 2u);
}

TEST(ConfusionMatrix, OnlyExactOneIsPositiveAndNaNNeverAgrees) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // 2 vs 0 are two negatives that disagree: a false positive; NaN vs NaN disagree too.
  const auto c = confusionMatrixCounts({2, nan, 0.5f, 1}, {0, nan, 0.5f, 2});
  // 0.5 against 0.5 agrees without being 1, which makes the one TN, and 1 against 2 is the FN. PP
  // is 0 although FP is 2, because it counts predicted labels equal to 1 and is not TP + FP.
  EXPECT_EQ(c.at("FP"), 2u);
  EXPECT_EQ(c.at("TN"), 1u);
  EXPECT_EQ(c.at("FN"), 1u);
  EXPECT_EQ(c.at("TP"), 0u);
  EXPECT_EQ(c.at("RP"), 1u);
  EXPECT_EQ(c.at("PP"), 0u);
}

TEST(ClassificationMetrics, BalancedExample) {
  const auto m = classificationMetrics({1, 1, 0, 0}, {1, 0, 1, 0});
  EXPECT_EQ(m.size(), 28u);
  // All four counts are 1 here. Dice is 2 / (2 + 1 + 1) = 0.5, JR is 1 / (1 + 1 + 1), and LR+ is
  // 0.5 / 0.5 = 1.
  const std::pair<const char*, float> expected[] = {
      {"Accuracy", 0.5f},    {"Dice", 0.5f},      {"JR", 1.0f / 3.0f}, {"Prevalence", 0.5f}, {"FDR", 0.5f},
      {"FOR", 0.5f},         {"LR+", 1.0f},       {"LR-", 1.0f},       {"DOR", 1.0f},        {"Sensitivity", 0.5f},
      {"Specificity", 0.5f}, {"Precision", 0.5f}, {"NPV", 0.5f},       {"Fall-Out", 0.5f},   {"MR", 0.5f}};
  for (const auto& e : expected) {
    SCOPED_TRACE(e.first);
    EXPECT_FLOAT_EQ(m.at(e.first), e.second);
  }
}

// With no labels these ratios are 0 / 0, which is NaN in floating point. NaN is unequal even to
// itself, hence isnan; the plain count TP stays 0.
TEST(ClassificationMetrics, EmptyListsGiveNaNRatios) {
  const auto m = classificationMetrics({}, {});
  for (const char* key : {"Accuracy", "PPV", "TPR", "Dice", "JR", "Prevalence", "FDR"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(std::isnan(m.at(key)));
  }
  EXPECT_EQ(m.at("TP"), 0.0f);
}

// TN is 3 and the other three outcomes are 0. Ratios over real or predicted positives become 0 /
// 0, while TNR and NPV are 3 / 3.
TEST(ClassificationMetrics, AllNegativeAgreeing) {
  const auto m = classificationMetrics({0, 0, 0}, {0, 0, 0});
  for (const char* key : {"PPV", "TPR", "FNR", "FDR"}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(std::isnan(m.at(key)));
  }
  EXPECT_FLOAT_EQ(m.at("TNR"), 1.0f);
  EXPECT_FLOAT_EQ(m.at("NPV"), 1.0f);
  EXPECT_FLOAT_EQ(m.at("Accuracy"), 1.0f);
}

// A length mismatch is reported by an empty map and not by an exception, so a caller has to test
// for empty() before using at().
TEST(ClassificationMetrics, UnequalLengthsGiveEmptyMapsAndAMessage) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(classificationMetrics({1, 0, 1}, {1, 0, 1, 1}).empty());
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "The sizes of the real and predicted labels do not match; exiting.\n");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(confusionMatrixCounts({1}, {}).empty());
  EXPECT_FALSE(testing::internal::GetCapturedStderr().empty());
}

TEST(VersionCheck, RangesAndExactVersion) {
  TempDir dir;
  struct Case {
    const char* version;
    const char* minimum;
    const char* maximum;
    bool compatible;
  };
  // The expected results rest on the program's own version being 0.0.7, which reads as 7, so they
  // have to change along with it. Dropping the dots makes 0.1.10 and 0.11.0 both 110.
  const Case cases[] = {
      {"0.0.6", "0.0.5", "0.0.9", true},   // 5 <= 7 <= 9
      {"0.1.0", "0.1.0", "0.2.0", false},  // 7 < 10
      {"0.0.7", "1.0.0", "2.0.0", true},   // the exact version wins over the range
      {"0.0.8", "0.0.7", "0.0.7", true},  {"0.1.10", "0.11.0", "0.11.0", false},  // digits run together: 110
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string file = dir / "v.yml";
    writeFile(file,
              std::string("Version: ") + c.version + "\nMinimum: " + c.minimum + "\nMaximum: " + c.maximum + "\n");
    EXPECT_EQ(norvid::isCompatibleVersion(file), c.compatible);
  }
}

// The faults arise at different stages, from opening the file and parsing it to reading the
// numbers, so the test accepts any exception type.
TEST(VersionCheck, BrokenRecordsThrow) {
  TempDir dir;
  const char* broken[] = {"Version: 0.0.7\nMinimum: 0.0.1\n",                   // missing key
                          "Version: [1, 2]\nMinimum: 0.0.1\nMaximum: 0.0.9\n",  // no scalar
                          "Version: abc\nMinimum: 0.0.1\nMaximum: 0.0.9\n",     // no digits
                          "Version: 99999999999\nMinimum: 1\nMaximum: 2\n",     // out of range
                          "Version: [unclosed\n"};
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    writeFile(dir / "v.yml", text);
    EXPECT_ANY_THROW(norvid::isCompatibleVersion(dir / "v.yml"));
  }
  EXPECT_ANY_THROW(norvid::isCompatibleVersion(dir / "missing.yml"));
}
