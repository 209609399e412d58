/*
 * Defines the destructor with default behaviour, outside the class declaration.
 */
#include "ApplicationBase.h"

ApplicationBase::~ApplicationBase() = default;
