# Compiler warnings for the project's own code. Third-party headers come in as system includes (imported
# targets, ITK's include folders added as SYSTEM), so neither the warnings nor -Werror reach them.
option(QUILLON_WERROR "Treat compiler warnings in the project's own code as errors (CI turns this on)" OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra)
  if(QUILLON_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # The sanitizers' instrumentation makes GCC's flow analysis report uninitialised values that are not.
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  if(QUILLON_WERROR)
    add_compile_options(-Werror)
  endif()
endif()
