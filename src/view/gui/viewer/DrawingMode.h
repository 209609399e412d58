#pragma once
// Drawing tool codes: what the drawing panel emits, the main window keeps and the view commands read.

enum DrawingMode {
  DRAW_NONE = 0,  // view mode: a pick moves the cursor
  DRAW_ERASER = 1,
  DRAW_FREE_HAND = 2,
  DRAW_LINE = 3,
  DRAW_RECTANGLE = 4,
  DRAW_CIRCLE = 5,
  DRAW_FILL = 6,
  DRAW_SPHERE = 7
};

// Brush-like tools write a square per pick; the others draw one shape per drag, redrawn at every move.
inline bool isBrushMode(int mode) {
  return mode == DRAW_ERASER || mode == DRAW_FREE_HAND;
}
inline bool isShapeMode(int mode) {
  return mode >= DRAW_LINE && mode <= DRAW_SPHERE;
}
