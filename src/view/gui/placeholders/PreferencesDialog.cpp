/*
 * Builds an empty dialog, which its parent deletes when one is given.
 */
#include "PreferencesDialog.h"

PreferencesDialog::PreferencesDialog(QWidget* parent) : QDialog(parent) {}
