// varnholt debug: not built yet.
#include <cstdio>

#include "cli/commands.h"

int run_debug(const std::vector<std::string>&) {
  std::fprintf(stderr, "varnholt debug: not built yet\n");
  return kExitFailure;
}
