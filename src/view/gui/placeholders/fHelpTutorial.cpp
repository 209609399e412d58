/*
 * Builds an empty dialog with no parent and no tutorial content.
 */
#include "fHelpTutorial.h"

fHelpTutorial::fHelpTutorial() : QDialog() {}
