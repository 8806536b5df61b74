// The functions of the FMUs' instance libraries (every instance's code, and
// what it links: the simulator's engine over the host), the 44 fmi2* of the
// 2.0 one and the 75 fmi3* of the 3.0 one, as a loader finds them in each
// copy it loads of its library.
#pragma once

#include "fmu/fmi2_api.h"
#include "fmu/fmi3_api.h"
#include "fmu/loader_table.h"

namespace fmu {

#ifdef _WIN32
constexpr const char* kInstanceLibraryFile = "varnholt_fmi2_instance.dll";
// The 3.0 FMU's: the 3.0 face over the same instance core.
constexpr const char* kInstance3LibraryFile = "varnholt_fmi3_instance.dll";
#else
constexpr const char* kInstanceLibraryFile = "varnholt_fmi2_instance.so";
constexpr const char* kInstance3LibraryFile = "varnholt_fmi3_instance.so";
#endif

// Which of the two a loader loads copies of.
enum class LibraryFace { kFmi2, kFmi3 };

// The slots a loader resolves in each copy of its instance library, one per
// function of the face (loader_table.h), null until resolved.
#define VARNHOLT_SLOT(name) decltype(&::name) name = nullptr;
#define VARNHOLT_FORWARDED_SLOT(name, n) VARNHOLT_SLOT(name)
struct InstanceLibraryApi {
  VARNHOLT_FMI2_FUNCTIONS(VARNHOLT_SLOT, VARNHOLT_FORWARDED_SLOT)
};
// The 3.0 instance library's.
struct InstanceLibraryApi3 {
  VARNHOLT_FMI3_FUNCTIONS(VARNHOLT_SLOT, VARNHOLT_FORWARDED_SLOT)
};
#undef VARNHOLT_FORWARDED_SLOT
#undef VARNHOLT_SLOT

// Calls visit(name, slot) for each function, in the order of the API header.
#define VARNHOLT_VISIT(name) visit(#name, api.name);
#define VARNHOLT_FORWARDED_VISIT(name, n) VARNHOLT_VISIT(name)
template <class Visit>
void for_each_function(InstanceLibraryApi& api, Visit&& visit) {
  VARNHOLT_FMI2_FUNCTIONS(VARNHOLT_VISIT, VARNHOLT_FORWARDED_VISIT)
}
template <class Visit>
void for_each_function(InstanceLibraryApi3& api, Visit&& visit) {
  VARNHOLT_FMI3_FUNCTIONS(VARNHOLT_VISIT, VARNHOLT_FORWARDED_VISIT)
}
#undef VARNHOLT_FORWARDED_VISIT
#undef VARNHOLT_VISIT

}  // namespace fmu
