/*
 * Builds an empty dialog with no parent; openHelpPage ignores the page it is given.
 */
#include "fHelpDialog.h"

fHelpDialog::fHelpDialog() : QDialog() {}

void fHelpDialog::openHelpPage(std::string) {}
