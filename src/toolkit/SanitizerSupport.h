#pragma once
// Sanitizer builds only (no-ops otherwise): leak checks of GUI programs under Mesa's software renderer.

#ifdef __SANITIZE_ADDRESS__
#include <dlfcn.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace norvid {

// Mesa unloads its software driver whenever the last GL screen goes; pinned, its allocations keep a
// library name that the leak suppressions can match. Call before the QApplication exists.
inline void pinSoftwareGlDriver() {
#ifdef __SANITIZE_ADDRESS__
  dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
#endif
}

// Leaks are checked while the display's driver modules and the web engine are still running; the check
// at exit would come after they are gone, and only the first check counts.
inline void checkLeaksNow() {
#ifdef __SANITIZE_ADDRESS__
  __lsan_do_leak_check();
#endif
}

// Checks for leaks when the scope ends, however the program leaves it (an early return included).
class LeakCheckAtScopeEnd {
 public:
  LeakCheckAtScopeEnd() = default;
  LeakCheckAtScopeEnd(const LeakCheckAtScopeEnd&) = delete;
  LeakCheckAtScopeEnd& operator=(const LeakCheckAtScopeEnd&) = delete;
  ~LeakCheckAtScopeEnd() { checkLeaksNow(); }
};

}  // namespace norvid
