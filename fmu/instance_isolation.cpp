// VARNHOLT_FMU_ISOLATION: how the loader gives its instances copies of the
// instance library, on every platform.
#include <cstdlib>
#include <cstring>

#include "fmu/instance_copies.h"

namespace fmu {

namespace {
constexpr const char* kIsolationVariable = "VARNHOLT_FMU_ISOLATION";
}  // namespace

bool isolation_from_environment(Isolation* mode, std::string* error) {
  const char* value = std::getenv(kIsolationVariable);
  if (value == nullptr || *value == '\0') {
    *mode = default_isolation();
  } else if (std::strcmp(value, "namespace") == 0) {
    *mode = Isolation::kNamespace;
  } else if (std::strcmp(value, "shared") == 0) {
    *mode = Isolation::kShared;
  } else {
    *error = std::string(kIsolationVariable) + " is \"" + value +
             "\": it is \"namespace\" or \"shared\"";
    return false;
  }
  return true;
}

}  // namespace fmu
