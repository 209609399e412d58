// Stand-in for an application started through Quillon's CWL launcher.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  std::printf("cwlapp started with %d argument(s)\n", argc - 1);
  for (int i = 1; i < argc; ++i)
    std::printf("arg[%d]=<%s>\n", i, argv[i]);
  const char* code = std::getenv("CWLAPP_EXIT_CODE");
  return code ? std::atoi(code) : 0;
}
