#pragma once
// Which labels of the label mask are shown. One set serves the whole window: every view that builds a
// mask colour table asks it, so isolating a label changes what is shown and never the mask's voxels.
// Labels are compared as integers (mask values truncated toward zero); 0 is the background, never drawn.
#include <set>

class MaskLabelVisibility {
 public:
  bool IsShown(int label) const;
  bool AllShown() const { return m_AllShown; }
  // Only `label` stays shown.
  void KeepOnly(int label);
  // `label` is shown again (as after a stroke that writes it); nothing changes when all are shown.
  void Show(int label);
  // Every label shown; also the state after the mask is set up again.
  void ShowAll();
  // Grows at every change, so that a view can tell whether its colour table is stale.
  unsigned long GetVersion() const { return m_Version; }

 private:
  bool m_AllShown = true;
  std::set<int> m_Shown;  // meaningful only while not all are shown
  unsigned long m_Version = 0;
};
