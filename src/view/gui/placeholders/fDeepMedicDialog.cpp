/*
 * Builds an empty dialog with no parent, leaving the start folder empty.
 */
#include "fDeepMedicDialog.h"

fDeepMedicDialog::fDeepMedicDialog() : QDialog() {}
