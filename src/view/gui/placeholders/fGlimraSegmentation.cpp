/*
 * Builds an empty dialog with no parent, leaving the start folder empty.
 */
#include "fGlimraSegmentation.h"

fGlimraSegmentation::fGlimraSegmentation() : QDialog() {}
