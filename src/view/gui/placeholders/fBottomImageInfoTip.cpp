/*
 * Builds an empty bar, which its parent deletes when one is given.
 */
#include "fBottomImageInfoTip.h"

fBottomImageInfoTip::fBottomImageInfoTip(QWidget* parent) : QWidget(parent) {}
