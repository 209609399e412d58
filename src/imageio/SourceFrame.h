#pragma once
// Where a loaded image came from and the frame its file describes, so that saving can write the image
// back exactly where and how it was read: the full path (a DICOM series: its folder), the file's direction
// and origin, and the grid it is shown on after re-orientation to RAI with the identity direction.

#include <string>

struct SourceFrame {
  std::string fullPath;
  bool isDicomSeries = false;
  bool isTimeSeries = false;
  // The file's spatial direction (row i, column j: component i of axis j) and origin.
  double direction[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double origin[3] = {0, 0, 0};
  // itk::SpatialOrientation code of the file's direction (the coordinate orientation it was read in).
  int orientationCode = 0;
  // The grid the image is shown on (re-oriented to RAI, before its direction was reset to the identity):
  // what a further image or a mask must match. A size of 0 means it was not recorded.
  unsigned long shownSize[3] = {0, 0, 0};
  double shownSpacing[3] = {1, 1, 1};
  double shownOrigin[3] = {0, 0, 0};
  double shownDirection[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};
