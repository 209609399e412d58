// Window-level presets: grey scales and the colour tables, over the preset codes.
#include <gtest/gtest.h>

#include <cmath>

#include "SlicerManager.h"
#include "ViewerTestSupport.h"
#include "WindowLevelPresets.h"

using namespace viewertest;

namespace {

// The table keeps its colours as bytes.
constexpr double kByte = 0.5 / 255.0;

// Returns null when the view has no lookup table attached, which the scale tests use to check that
// a table was removed.
vtkLookupTable* tableOf(SlicerManager& manager, int view) {
  return vtkLookupTable::SafeDownCast(manager.GetSlicer(view)->GetWindowLevel()->GetLookupTable());
}

// Collects the indices whose red, green or blue is not zero. Alpha is left out, since black
// entries are opaque as well. The exact comparison works because a zero byte reads back as exactly
// 0.
std::vector<int> colouredEntries(vtkLookupTable* table) {
  std::vector<int> entries;
  for (int i = 0; i < table->GetNumberOfTableValues(); ++i) {
    double rgba[4];
    table->GetTableValue(i, rgba);
    if (rgba[0] != 0 || rgba[1] != 0 || rgba[2] != 0)
      entries.push_back(i);
  }
  return entries;
}

// One preset code with the table it must produce. The coloured entries are given as a list, or
// only as a count where the list would be long.
struct TableCase {
  const char* name;
  int code;
  // The rows with code 4 vary this value; the other rows leave it at 20.
  double thresholdCount;
  double low, high;           // expected table range
  std::vector<int> coloured;  // expected coloured entries; empty with `colouredCount` set
  int colouredCount;          // -1: use `coloured`
};

void PrintTo(const TableCase& c, std::ostream* out) {
  *out << c.name;
}

class PresetTables : public ::testing::TestWithParam<TableCase> {};

// Values rise by 25 along x from 0 to 250, so the full range is 250 wide with its middle at 125.
ImageTypeFloat3D::Pointer image0To250() {
  return makeImage({11, 3, 3}, {1, 1, 1}, {0, 0, 0}, [](int x, int, int) { return 25.0f * x; });
}

TEST_P(PresetTables, EveryViewGetsTheTableOfTheCode) {
  const TableCase c = GetParam();
  SlicerManager manager(3, nullptr, nullptr, nullptr);
  manager.SetImage(image0To250());
  // Set before the preset, because the threshold table built by SetPreset depends on this count.
  manager.m_ZThresholdCount = c.thresholdCount;
  manager.SetPreset(c.code);
  EXPECT_EQ(manager.GetPreset(), c.code);
  vtkLookupTable* table = tableOf(manager, 0);
  ASSERT_NE(table, nullptr);
  // The views share one table object instead of holding copies, so a change to it through one view
  // reaches the others.
  EXPECT_EQ(tableOf(manager, 2), table);
  EXPECT_EQ(table->GetNumberOfTableValues(), 256);
  EXPECT_NEAR(table->GetRange()[0], c.low, 1e-9);
  EXPECT_NEAR(table->GetRange()[1], c.high, 1e-9);
  const auto entries = colouredEntries(table);
  if (c.colouredCount >= 0)
    EXPECT_EQ(static_cast<int>(entries.size()), c.colouredCount);
  else
    EXPECT_EQ(entries, c.coloured);
  // Every entry must be opaque, including the black ones.
  for (int i = 0; i < 256; ++i)
    ASSERT_DOUBLE_EQ(table->GetTableValue(i)[3], 1.0);
  // Window and level are set before the table is attached, so the table keeps its own range.
  EXPECT_DOUBLE_EQ(manager.GetColorWindow(), 1);
  EXPECT_DOUBLE_EQ(manager.GetColorLevel(), -1);
}

// For code 4 the coloured count is the threshold count plus one, held between 0 and 256: 20 gives
// 21, 0 gives entry 0 alone, -1 gives none and 300 gives all 256. In LabelMap2 the range 0 to 4
// puts value 1 at entry 64 and value 4 at the last entry, 255.
INSTANTIATE_TEST_SUITE_P(
    Codes, PresetTables,
    ::testing::Values(TableCase{"LabelMap", 2, 20, 0, 250, {5, 10, 25, 51, 102, 153, 179, 189, 204, 215, 225, 255}, -1},
                      TableCase{"LabelMap2", 3, 20, 0, 4, {64, 128, 192, 255}, -1},
                      TableCase{"ThresholdDefault", 4, 20, 0, 100, {}, 21},
                      TableCase{"ThresholdZero", 4, 0, 0, 100, {0}, -1},
                      TableCase{"ThresholdNegative", 4, -1, 0, 100, {}, 0},
                      TableCase{"ThresholdAll", 4, 300, 0, 100, {}, 256},
                      TableCase{"Probability", 5, 20, 0, 250, {}, 255}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

TEST(PresetTablesColours, LabelMapAndProbabilityColours) {
  auto labelMap = BuildLabelMapTable();
  double rgba[4];
  // With 256 entries over 0 to 250, value 175 falls at 175 * 256 / 250 = 179.2, hence entry 179.
  // In the same way 200 gives 204.8 and entry 204, so the index is cut off and not rounded.
  labelMap->GetTableValue(labelMap->GetIndex(175), rgba);
  EXPECT_EQ(labelMap->GetIndex(175), 179);
  EXPECT_DOUBLE_EQ(rgba[0], 1);
  EXPECT_DOUBLE_EQ(rgba[1], 0);
  labelMap->GetTableValue(labelMap->GetIndex(200), rgba);
  EXPECT_NEAR(rgba[2], 0.75, kByte);

  auto ramp = BuildProbabilityTable(0, 1);
  const double top = 254.0 / 255.0;
  // The samples sit at the joints of the ramp. Entry 0 is black, blue is full by 32, green is full
  // at 96, red has replaced blue at 160, and green is gone at 224. Entry 95 is one step before
  // green is full, at 63/64 of the top value. The last entry has fallen to 128/255 red.
  struct Entry {
    int index;
    double r, g, b;
  } entries[] = {{0, 0, 0, 0},      {1, 0, 0, (128 + 126.0 / 32) / 255},
                 {32, 0, 0, top},   {95, 0, 254.0 * 63 / 64 / 255, top},
                 {96, 0, top, top}, {160, top, top, 0},
                 {224, top, 0, 0},  {255, (254 - 126.0) / 255, 0, 0}};
  for (const auto& e : entries) {
    ramp->GetTableValue(e.index, rgba);
    EXPECT_NEAR(rgba[0], e.r, kByte) << e.index;
    EXPECT_NEAR(rgba[1], e.g, kByte) << e.index;
    EXPECT_NEAR(rgba[2], e.b, kByte) << e.index;
  }
}

TEST(PresetScales, AutoScaleUsesTheFullRangeAndClearsTables) {
  SlicerManager manager(3, nullptr, nullptr, nullptr);
  manager.SetImage(image0To250());
  manager.SetPreset(PRESET_LABEL_MAP);
  // Switching away from a table preset checks that auto scale detaches the table and does not
  // merely set window and level.
  manager.SetPreset(PRESET_AUTO_SCALE);
  for (int v = 0; v < 3; ++v) {
    EXPECT_EQ(tableOf(manager, v), nullptr);
    EXPECT_DOUBLE_EQ(manager.GetSlicer(v)->GetColorWindow(), 250);
    EXPECT_DOUBLE_EQ(manager.GetSlicer(v)->GetColorLevel(), 125);
  }
}

TEST(PresetScales, ConstantImageGivesAWindowOfZero) {
  SlicerManager manager(3, nullptr, nullptr, nullptr);
  manager.SetImage(makeImage({4, 4, 4}, {1, 1, 1}, {0, 0, 0}, [](int, int, int) { return 7.0f; }));
  manager.SetPreset(PRESET_AUTO_SCALE);
  // Lowest and highest value are both 7, so the window is their difference, 0, and the level is 7
  // itself.
  EXPECT_DOUBLE_EQ(manager.GetColorWindow(), 0);
  EXPECT_DOUBLE_EQ(manager.GetColorLevel(), 7);
}

TEST(PresetScales, UserScaleCopiesViewZeroToEveryView) {
  SlicerManager manager(3, nullptr, nullptr, nullptr);
  manager.SetImage(image0To250());
  manager.GetSlicer(0)->SetColorWindow(40);
  manager.GetSlicer(0)->SetColorLevel(60);
  // View 2 starts with a different window, so finding 40 there shows that view 0 was really copied
  // over it.
  manager.GetSlicer(2)->SetColorWindow(999);
  manager.SetPreset(PRESET_USER_SCALE);
  for (int v = 0; v < 3; ++v) {
    EXPECT_DOUBLE_EQ(manager.GetSlicer(v)->GetColorWindow(), 40);
    EXPECT_DOUBLE_EQ(manager.GetSlicer(v)->GetColorLevel(), 60);
  }
}

TEST(PresetScales, ThresholdValueAndUnknownCodes) {
  SlicerManager manager(3, nullptr, nullptr, nullptr);
  manager.SetImage(image0To250());
  manager.m_ZThresholdCount = 51;
  manager.SetPreset(PRESET_THRESHOLD);
  // The count is mapped linearly onto the range 0 to 100, so 51 gives 100 * 51 / 255 = 20.
  EXPECT_NEAR(manager.m_ZThresholdValue, 0 + (100 - 0) * 51 / 255.0, 1e-9);

  manager.SetPreset(PRESET_AUTO_SCALE);
  // A code without a preset is stored, but window, level and table stay as auto scale left them.
  // UpdatePreset applies the stored code again and must not change them either.
  manager.SetPreset(9);
  EXPECT_EQ(manager.GetPreset(), 9);
  EXPECT_EQ(tableOf(manager, 0), nullptr);
  EXPECT_DOUBLE_EQ(manager.GetColorWindow(), 250);
  manager.UpdatePreset();
  EXPECT_DOUBLE_EQ(manager.GetColorWindow(), 250);
}

}  // namespace
