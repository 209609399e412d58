#pragma once
// Waiting for the state a window test checks: the views on screen with their final sizes and first frames.
#include <vector>

class ViewWidget;

namespace guitest {

// Lets pending layouts run, then waits until every shown view widget has had its first frame at its
// current size: its render window has the widget's size in device pixels (a view is sized on its first
// paint). Hidden views are skipped. False when that did not happen within `timeoutMs`.
bool waitForViewsSized(const std::vector<ViewWidget*>& views, int timeoutMs = 30000);

}  // namespace guitest
