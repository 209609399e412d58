/*
 * Holds either an all-shown flag or an explicit set of labels, and raises a version that views
 * compare with their own.
 */
#include "MaskLabelVisibility.h"

bool MaskLabelVisibility::IsShown(int label) const {
  if (label == 0)
    return false;
  return m_AllShown || m_Shown.count(label) > 0;
}

void MaskLabelVisibility::KeepOnly(int label) {
  m_AllShown = false;
  m_Shown.clear();
  m_Shown.insert(label);
  ++m_Version;
}

void MaskLabelVisibility::Show(int label) {
  // Nothing changes here, so the version stays put.
  if (m_AllShown || m_Shown.count(label) > 0)
    return;
  m_Shown.insert(label);
  ++m_Version;
}

void MaskLabelVisibility::ShowAll() {
  m_AllShown = true;
  m_Shown.clear();
  ++m_Version;
}
