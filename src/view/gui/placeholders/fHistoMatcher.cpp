/*
 * Builds an empty dialog with no parent, leaving the start folder empty.
 */
#include "fHistoMatcher.h"

fHistoMatcher::fHistoMatcher() : QDialog() {}
