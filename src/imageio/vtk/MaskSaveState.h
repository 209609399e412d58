#pragma once
// Whether the label mask holds edits that no file has. The mask's content is compared with what was last
// saved or loaded (or with the empty mask of a fresh set-up), so every way of changing the mask counts, and
// edits undone back to the saved state leave nothing unsaved.
#include <cstdint>

class vtkImageData;

class MaskSaveState {
 public:
  // The mask's content as it is now is in a file (just saved or loaded). `setup` names the mask's current
  // set-up (a new set-up starts empty).
  void markSaved(vtkImageData* mask, unsigned long setup);
  // The mask's content is in no file of the user's, whatever it holds (a change made through a temporary file).
  void markUnsaved();
  // True when the mask holds at least one label and differs from the content last marked saved.
  bool hasUnsavedEdits(vtkImageData* mask, unsigned long setup) const;

 private:
  bool m_saved = false;  // a content was marked saved on set-up `m_setup`
  unsigned long m_setup = 0;
  std::uint64_t m_fingerprint = 0;
};
