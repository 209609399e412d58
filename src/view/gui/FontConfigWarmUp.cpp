#include "FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include "ForkGate.h"

FontConfigWarmUp::FontConfigWarmUp()
    : m_thread([]() {
        const ForkGate noForkMeanwhile;
        // Thread-safe: a second caller waits for, or builds and drops, a configuration of its own.
        FcInit();
      }) {}

FontConfigWarmUp::~FontConfigWarmUp() {
  if (m_thread.joinable())
    m_thread.join();
}
