#pragma once
// What the window tests of several concerns share: float volumes written with a chosen geometry and voxel
// values, and the toolkit's message boxes recorded instead of shown.
#include <QStringList>

#include "FloatVolume.h"

namespace guitest {

// Records the toolkit's message boxes instead of showing them, for as long as it lives.
struct RecordedBoxes {
  QStringList texts;
  QStringList titles;
  RecordedBoxes();
  ~RecordedBoxes();
};

}  // namespace guitest
