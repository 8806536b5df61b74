// The loader's components: instantiated in a copy of the instance library,
// found again by every entry, freed with their copy given back.
#include "fmu/loader_components.h"

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_set>

#include "fmu/library_location.h"

namespace fmu {

namespace {

constexpr const char* kEventCategory = "logEvents";
constexpr const char* kErrorCategory = "logStatusError";

// The live components: read by every entry (shared), changed by instantiate
// and free. Held only for the look-up, never over a call into a copy.
std::shared_mutex g_components_lock;
std::unordered_set<const LoaderComponent*> g_components;

// '#' is FMI's escape of value references, written "##"; a 2.0 importer's
// logger formats its message besides (`format`), where '%' stays '%'.
std::string escaped(const std::string& text, bool format) {
  std::string out;
  for (char ch : text) {
    out.push_back(ch);
    if ((format && ch == '%') || ch == '#') out.push_back(ch);
  }
  return out;
}

// Registers the instance `inner` made in `copy` as a component of the loader.
LoaderComponent* registered(InstanceCopy* copy, void* inner) {
  auto* component = new LoaderComponent{copy, inner};
  std::unique_lock<std::shared_mutex> lock(g_components_lock);
  g_components.insert(component);
  return component;
}

// Says what instantiating came to: an error, or not; its category; the text.
using InstantiationLog =
    std::function<void(bool error, const char* category, const std::string& message)>;

// What instantiating is in both faces: takes a copy of the instance library
// `file` (beside the loader) for the instance, says which copy it got (with
// logging on) and makes the instance there with `make`; null after saying
// why, or when the copy refused (it said why).
void* instantiate(const char* file, LibraryFace face, bool logging_on, const InstantiationLog& log,
                  const std::function<void*(const InstanceCopy&)>& make) {
  Isolation mode;
  std::string problem;
  if (!isolation_from_environment(&mode, &problem)) {
    log(true, kErrorCategory, problem);
    return nullptr;
  }
  const TakenCopy taken = take_copy(own_directory() + "/" + file, mode, face);
  if (!taken.copy) {
    log(true, kErrorCategory, taken.how);
    return nullptr;
  }
  if (logging_on) log(false, kEventCategory, "the instance " + taken.how);
  void* const inner = make(*taken.copy);
  if (!inner) {
    give_back(taken.copy);
    return nullptr;
  }
  return registered(taken.copy, inner);
}

// Frees the instance `c` (none of ours: nothing) with `free_inner`, which
// frees its instance in its copy, and gives the copy back.
void free_component(void* c, void (*free_inner)(const InstanceCopy& copy, void* inner)) {
  auto* component = static_cast<LoaderComponent*>(c);
  {
    std::unique_lock<std::shared_mutex> lock(g_components_lock);
    if (g_components.erase(component) == 0) return;
  }
  free_inner(*component->copy, component->inner);
  give_back(component->copy);
  delete component;
}

}  // namespace

fmi2Component instantiate_in_copy(fmi2String name, fmi2Type type, fmi2String guid,
                                  fmi2String resource_location,
                                  const fmi2CallbackFunctions* callbacks, fmi2Boolean visible,
                                  fmi2Boolean logging_on) {
  if (!callbacks || !callbacks->logger) return nullptr;  // no one to tell
  const InstantiationLog log = [&](bool error, const char* category, const std::string& message) {
    callbacks->logger(callbacks->componentEnvironment, name, error ? fmi2Error : fmi2OK, category,
                      escaped("fmi2Instantiate: " + message, true).c_str());
  };
  return instantiate(kInstanceLibraryFile, LibraryFace::kFmi2, logging_on != fmi2False, log,
                     [&](const InstanceCopy& copy) {
                       return copy.api.fmi2Instantiate(name, type, guid, resource_location,
                                                       callbacks, visible, logging_on);
                     });
}

fmi3Instance instantiate_in_copy3(
    const char* call, fmi3InstanceEnvironment environment, fmi3LogMessageCallback log_message,
    fmi3Boolean logging_on, const std::function<fmi3Instance(const InstanceLibraryApi3&)>& make) {
  const InstantiationLog log = [&](bool error, const char* category, const std::string& message) {
    if (log_message)
      log_message(environment, error ? fmi3Error : fmi3OK, category,
                  escaped(std::string(call) + ": " + message, false).c_str());
  };
  return instantiate(kInstance3LibraryFile, LibraryFace::kFmi3, logging_on, log,
                     [&](const InstanceCopy& copy) { return make(copy.api3); });
}

void free_in_copy(fmi2Component c) {
  free_component(c,
                 [](const InstanceCopy& copy, void* inner) { copy.api.fmi2FreeInstance(inner); });
}

void free_in_copy3(fmi3Instance c) {
  free_component(c,
                 [](const InstanceCopy& copy, void* inner) { copy.api3.fmi3FreeInstance(inner); });
}

const LoaderComponent* live_component(fmi2Component c) {
  std::shared_lock<std::shared_mutex> lock(g_components_lock);
  const auto* component = static_cast<const LoaderComponent*>(c);
  return g_components.count(component) ? component : nullptr;
}

}  // namespace fmu
