/*
 * Creates the one preferences object on the first call and returns that same pointer afterwards.
 */
#include "ApplicationPreferences.h"

ApplicationPreferences* ApplicationPreferences::Instance() {
  static ApplicationPreferences* instance = new ApplicationPreferences();
  return instance;
}
