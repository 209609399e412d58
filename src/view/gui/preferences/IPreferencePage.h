#pragma once
// What the preferences dialog asks of each of its pages: apply, revert, or load the stored values.
#include <QtPlugin>

class IPreferencePage {
 public:
  virtual ~IPreferencePage() = default;

  // Applies the values being edited and records them as the ones to return to.
  virtual void OnOkay() = 0;
  // Returns to the values last applied.
  virtual void OnCancel() = 0;
  // Takes the stored values and applies them.
  virtual void Restore() = 0;
};

Q_DECLARE_INTERFACE(IPreferencePage, "IPreferencePage")
