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

// The importer's logger formats its message: '%' stays '%', and '#' is
// FMI's escape of value references, written "##".
std::string escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    out.push_back(ch);
    if (ch == '%' || ch == '#') out.push_back(ch);
  }
  return out;
}

// A 3.0 message is no format: only '#' is doubled.
std::string escaped3(const std::string& text) {
  std::string out;
  for (char ch : text) {
    out.push_back(ch);
    if (ch == '#') out.push_back(ch);
  }
  return out;
}

void log(const fmi2CallbackFunctions* callbacks, fmi2String name, fmi2Status status, const char* category,
         const std::string& message) {
  callbacks->logger(callbacks->componentEnvironment, name, status, category,
                    escaped("fmi2Instantiate: " + message).c_str());
}

}  // namespace

fmi2Component instantiate_in_copy(fmi2String name, fmi2Type type, fmi2String guid,
                                  fmi2String resource_location, const fmi2CallbackFunctions* callbacks,
                                  fmi2Boolean visible, fmi2Boolean logging_on) {
  if (!callbacks || !callbacks->logger) return nullptr;  // no one to tell
  Isolation mode;
  std::string problem;
  if (!isolation_from_environment(&mode, &problem)) {
    log(callbacks, name, fmi2Error, kErrorCategory, problem);
    return nullptr;
  }
  const TakenCopy taken = take_copy(own_directory() + "/" + kInstanceLibraryFile, mode);
  if (!taken.copy) {
    log(callbacks, name, fmi2Error, kErrorCategory, taken.how);
    return nullptr;
  }
  if (logging_on != fmi2False) log(callbacks, name, fmi2OK, kEventCategory, "the instance " + taken.how);
  const fmi2Component inner =
      taken.copy->api.fmi2Instantiate(name, type, guid, resource_location, callbacks, visible, logging_on);
  if (!inner) {  // it said why
    give_back(taken.copy);
    return nullptr;
  }
  auto* component = new LoaderComponent{taken.copy, inner};
  std::unique_lock<std::shared_mutex> lock(g_components_lock);
  g_components.insert(component);
  return component;
}

fmi3Instance instantiate_in_copy3(const char* call, fmi3InstanceEnvironment environment,
                                  fmi3LogMessageCallback log_message, fmi3Boolean logging_on,
                                  const std::function<fmi3Instance(const InstanceLibraryApi3&)>& instantiate) {
  auto log3 = [&](fmi3Status status, const char* category, const std::string& message) {
    if (log_message) log_message(environment, status, category, escaped3(std::string(call) + ": " + message).c_str());
  };
  Isolation mode;
  std::string problem;
  if (!isolation_from_environment(&mode, &problem)) {
    log3(fmi3Error, kErrorCategory, problem);
    return nullptr;
  }
  const TakenCopy taken = take_copy(own_directory() + "/" + kInstance3LibraryFile, mode, LibraryFace::kFmi3);
  if (!taken.copy) {
    log3(fmi3Error, kErrorCategory, taken.how);
    return nullptr;
  }
  if (logging_on) log3(fmi3OK, kEventCategory, "the instance " + taken.how);
  const fmi3Instance inner = instantiate(taken.copy->api3);
  if (!inner) {  // it said why
    give_back(taken.copy);
    return nullptr;
  }
  auto* component = new LoaderComponent{taken.copy, inner};
  std::unique_lock<std::shared_mutex> lock(g_components_lock);
  g_components.insert(component);
  return component;
}

void free_in_copy3(fmi3Instance c) {
  auto* component = static_cast<LoaderComponent*>(c);
  {
    std::unique_lock<std::shared_mutex> lock(g_components_lock);
    if (g_components.erase(component) == 0) return;
  }
  component->copy->api3.fmi3FreeInstance(component->inner);
  give_back(component->copy);
  delete component;
}

void free_in_copy(fmi2Component c) {
  auto* component = static_cast<LoaderComponent*>(c);
  {
    std::unique_lock<std::shared_mutex> lock(g_components_lock);
    if (g_components.erase(component) == 0) return;
  }
  component->copy->api.fmi2FreeInstance(component->inner);
  give_back(component->copy);
  delete component;
}

const LoaderComponent* live_component(fmi2Component c) {
  std::shared_lock<std::shared_mutex> lock(g_components_lock);
  const auto* component = static_cast<const LoaderComponent*>(c);
  return g_components.count(component) ? component : nullptr;
}

}  // namespace fmu
