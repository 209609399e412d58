#pragma once
// Window-level preset codes and the colour tables of the presets and of the label mask.
#include <vtkLookupTable.h>
#include <vtkSmartPointer.h>

class MaskLabelVisibility;

// Item index of the main window's preset box.
enum WindowLevelPreset {
  PRESET_AUTO_SCALE = 0,
  PRESET_USER_SCALE = 1,
  PRESET_LABEL_MAP = 2,
  PRESET_LABEL_MAP_2 = 3,
  PRESET_THRESHOLD = 4,
  PRESET_PROBABILITY = 5
};

// Range 0 to 250, 256 entries, black except the label colours.
vtkSmartPointer<vtkLookupTable> BuildLabelMapTable();
// Range 0 to 4, 256 entries, black except the four label colours.
vtkSmartPointer<vtkLookupTable> BuildLabelMap2Table();
// Range [low, high], 256 entries; entries 0 to floor(count) coloured (none for a negative count).
vtkSmartPointer<vtkLookupTable> BuildThresholdTable(double low, double high, double count);
// Range [low, high], 256 entries of the blue-cyan-yellow-red ramp.
vtkSmartPointer<vtkLookupTable> BuildProbabilityTable(double low, double high);

// The label mask's table: 10 entries over 0 to 9 (values of 9 or more take colour 9), 0 transparent,
// labels 1 to 9 with the given alpha unless `visibility` hides them. Null visibility shows every label.
vtkSmartPointer<vtkLookupTable> BuildMaskLookupTable(double alpha, const MaskLabelVisibility* visibility);
// RGB of mask label 1 to 9 (0 gives black).
void MaskLabelColour(int label, double rgb[3]);
