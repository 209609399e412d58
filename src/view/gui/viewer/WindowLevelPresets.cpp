/*
 * Builds the lookup tables that colour scalar values for the window-level presets and the label
 * mask. The preset tables spread 256 entries over a value range: either black with some entries
 * painted in, or filled by a ramp. The mask table has one entry per label and takes its colours
 * from the same array as MaskLabelColour, so the two agree. Each builder returns a new table.
 */
#include "WindowLevelPresets.h"

#include <cmath>

#include "MaskLabelVisibility.h"

namespace {

const double kMaskColours[10][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},     {1, 1, 0},     {0, 0, 1},
                                    {1, 0, 1}, {0, 1, 1}, {1, 0.5, 0.5}, {0.5, 1, 0.5}, {0.5, 0.5, 1}};

vtkSmartPointer<vtkLookupTable> blackTable(double low, double high) {
  auto table = vtkSmartPointer<vtkLookupTable>::New();
  table->SetRange(low, high);
  table->SetNumberOfTableValues(256);
  // Build fills in VTK's default ramp, which the loop then replaces with opaque black.
  table->Build();
  for (int i = 0; i < 256; ++i)
    table->SetTableValue(i, 0, 0, 0, 1);
  return table;
}

void setEntryFor(vtkLookupTable* table, double value, double r, double g, double b) {
  // Paints the single entry the value falls in, so range and size must already be set. Over 0 to
  // 250, the value 5 gives 5 * 256 / 250 = 5.12, hence entry 5.
  table->SetTableValue(table->GetIndex(value), r, g, b, 1);
}

}  // namespace

vtkSmartPointer<vtkLookupTable> BuildLabelMapTable() {
  auto table = blackTable(0, 250);
  for (double v : {10.0, 25.0, 50.0})
    setEntryFor(table, v, 1, 1, 0);
  setEntryFor(table, 150, 0.5, 0.5, 0.5);
  setEntryFor(table, 250, 1, 1, 1);
  setEntryFor(table, 100, 0, 1, 1);
  setEntryFor(table, 175, 1, 0, 0);
  setEntryFor(table, 200, 0, 0.5, 0.75);
  setEntryFor(table, 185, 0.75, 0.75, 0.75);
  setEntryFor(table, 5, 1, 1, 1);
  setEntryFor(table, 210, 0.8, 0.8, 0.8);
  setEntryFor(table, 220, 0.85, 0.85, 0.85);
  return table;
}

vtkSmartPointer<vtkLookupTable> BuildLabelMap2Table() {
  auto table = blackTable(0, 4);
  setEntryFor(table, 2, 0, 1, 1);
  setEntryFor(table, 4, 0, 0.5, 0.75);
  setEntryFor(table, 1, 1, 0, 0);
  setEntryFor(table, 3, 0.75, 0.75, 0.75);
  return table;
}

vtkSmartPointer<vtkLookupTable> BuildThresholdTable(double low, double high, double count) {
  auto table = blackTable(low, high);
  if (count >= 0) {
    // The table has 256 entries: larger counts colour all of them.
    const double last = std::floor(count);
    // `last` stays a double, so a huge count needs no conversion to int. A count of 10.7 colours
    // entries 0 to 10.
    for (int i = 0; i <= 255 && i <= last; ++i)
      table->SetTableValue(i, 0, 0.5, 0.75, 1);
  }
  return table;
}

vtkSmartPointer<vtkLookupTable> BuildProbabilityTable(double low, double high) {
  auto table = vtkSmartPointer<vtkLookupTable>::New();
  table->SetRange(low, high);
  table->SetNumberOfTableValues(256);
  table->Build();
  const double top = 254.0 / 255.0;
  table->SetTableValue(0, 0, 0, 0, 1);
  // The segments fill 1 + 31 + 64 + 64 + 64 + 32 = 256 entries; changing one length moves every
  // start after it.
  for (int i = 1; i <= 31; ++i)
    table->SetTableValue(i, 0, 0, (128.0 + 126.0 * i / 32.0) / 255.0, 1);
  for (int j = 0; j < 64; ++j)
    table->SetTableValue(32 + j, 0, (254.0 * j / 64.0) / 255.0, top, 1);
  for (int k = 0; k < 64; ++k)
    table->SetTableValue(96 + k, (254.0 * k / 64.0) / 255.0, top, (254.0 - 254.0 * k / 64.0) / 255.0, 1);
  for (int l = 0; l < 64; ++l)
    table->SetTableValue(160 + l, top, (254.0 - 254.0 * l / 64.0) / 255.0, 0, 1);
  // Dividing by 31 makes the last entry end exactly at 128 / 255.
  for (int m = 0; m < 32; ++m)
    table->SetTableValue(224 + m, (254.0 - 126.0 * m / 31.0) / 255.0, 0, 0, 1);
  return table;
}

void MaskLabelColour(int label, double rgb[3]) {
  const int entry = label < 0 ? 0 : (label > 9 ? 9 : label);
  for (int c = 0; c < 3; ++c)
    rgb[c] = kMaskColours[entry][c];
}

vtkSmartPointer<vtkLookupTable> BuildMaskLookupTable(double alpha, const MaskLabelVisibility* visibility) {
  auto table = vtkSmartPointer<vtkLookupTable>::New();
  table->SetNumberOfTableValues(10);
  // Ten entries over 0 to 9 keep whole labels apart: label 5 gives 5 * 10 / 9 = 5.55, hence entry
  // 5.
  table->SetRange(0, 9);
  table->Build();
  table->SetTableValue(0, 0, 0, 0, 0);
  for (int label = 1; label <= 9; ++label) {
    const bool shown = !visibility || visibility->IsShown(label);
    const double* c = kMaskColours[label];
    table->SetTableValue(label, c[0], c[1], c[2], shown ? alpha : 0.0);
  }
  // Values above 9 take colour 9; while a label is isolated they are hidden with the rest.
  const bool aboveShown = !visibility || visibility->AllShown();
  table->SetAboveRangeColor(kMaskColours[9][0], kMaskColours[9][1], kMaskColours[9][2], aboveShown ? alpha : 0.0);
  table->UseAboveRangeColorOn();
  // Stores the above-range colour where lookups read it, so it must follow the two calls that set
  // it.
  table->BuildSpecialColors();
  return table;
}
