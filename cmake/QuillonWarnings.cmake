# Compiler warnings for the project's own code. Third-party headers come in as system includes (imported
# targets, ITK's include folders added as SYSTEM), so neither the warnings nor -Werror reach them.
option(QUILLON_WERROR "Treat compiler warnings in the project's own code as errors (CI turns this on)" OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra)
  if(QUILLON_WERROR)
    add_compile_options(-Werror)
  endif()
endif()
