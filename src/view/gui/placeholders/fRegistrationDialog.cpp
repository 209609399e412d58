/*
 * Builds an empty dialog with no parent, leaving the start folder empty.
 */
#include "fRegistrationDialog.h"

fRegistrationDialog::fRegistrationDialog() : QDialog() {}
