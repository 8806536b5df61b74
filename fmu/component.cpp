// Components, their logger and the guarded run of an entry.
#include "fmu/component.h"

#include <new>
#include <set>

#include "fmu/guid.h"
#include "fmu/library_location.h"
#include "host/engine_lock.h"
#include "sim/error.h"

namespace fmu {

namespace {

constexpr const char* kErrorCategory = "logStatusError";
constexpr const char* kModelLibraryFile = "Varnholt_sfun.mexa64";

// The model library and the host serve one caller at a time: every entry of
// every instance runs under the lock of the host this copy of the FMU's code
// is loaded with, which every face (another unpacked copy, the Python module)
// that the loader gives the same host shares.
std::set<const Component*> g_components;  // the live ones, under the host's lock

// The importer's logger formats its message: a '%' of ours must stay a '%'.
std::string escaped(const std::string& text) {
  std::string out;
  for (char ch : text) {
    out.push_back(ch);
    if (ch == '%') out.push_back('%');
  }
  return out;
}

}  // namespace

Logger::Logger(const fmi2CallbackFunctions* callbacks, std::string instance_name)
    : name_(std::move(instance_name)) {
  if (callbacks) {
    logger_ = callbacks->logger;
    environment_ = callbacks->componentEnvironment;
  }
}

void Logger::log(fmi2Status status, const std::string& message) const {
  if (!logger_ || (!on_ && status == fmi2OK)) return;
  logger_(environment_, name_.c_str(), status, kErrorCategory, escaped(message).c_str());
}

Component* instantiate(fmi2String name, fmi2Type type, fmi2String guid,
                       const fmi2CallbackFunctions* callbacks, fmi2Boolean logging_on) {
  std::lock_guard lock(host::engine_lock());
  const std::string instance_name = name ? name : "";
  Logger logger(callbacks, instance_name);
  logger.set_on(logging_on != fmi2False);
  auto refuse = [&](const std::string& why) -> Component* {
    logger.log(fmi2Error, "fmi2Instantiate: " + why);
    return nullptr;
  };
  if (!callbacks || !callbacks->logger) return nullptr;  // no one to tell
  if (instance_name.empty()) return refuse("the instance name is empty");
  if (type != fmi2ModelExchange && type != fmi2CoSimulation)
    return refuse("fmuType " + std::to_string(static_cast<int>(type)) +
                  " is neither fmi2ModelExchange (0) nor fmi2CoSimulation (1)");
  if (!guid) return refuse("no GUID was given");
  try {
    std::unique_ptr<Instance> instance = std::make_unique<Instance>(
        instance_name, type, own_directory() + "/" + kModelLibraryFile, guid);
    Component* c = new Component{logger, std::move(instance)};
    g_components.insert(c);
    return c;
  } catch (const Refusal& r) {
    return refuse(r.what());
  } catch (const std::exception& e) {
    return refuse(e.what());
  }
}

void free_component(fmi2Component c) {
  std::lock_guard lock(host::engine_lock());
  Component* component = static_cast<Component*>(c);
  if (g_components.erase(component) == 0) return;
  delete component;  // terminates blocks still set up
}

fmi2Status run_entry(fmi2Component c, Call call, Body& body) {
  std::lock_guard lock(host::engine_lock());
  Component* component = static_cast<Component*>(c);
  if (!component || g_components.count(component) == 0) return fmi2Error;  // no logger to tell
  const CallRule& rule = rule_of(call);
  Instance& instance = *component->instance;
  const std::string refusal = refusal_of(rule, instance);
  if (!refusal.empty()) {
    component->logger.log(fmi2Error, std::string(rule.name) + ": refused: " + refusal);
    return fmi2Error;
  }
  try {
    body.run(*component);
    return fmi2OK;
  } catch (const Refusal& r) {
    component->logger.log(fmi2Error, std::string(rule.name) + ": refused: " + r.what());
  } catch (const sim::Error& e) {
    instance.fail();
    component->logger.log(fmi2Error, std::string(rule.name) + ": " + e.what());
  } catch (const std::bad_alloc&) {
    instance.fail();
    component->logger.log(fmi2Error, std::string(rule.name) + ": out of memory");
  } catch (const std::exception& e) {
    instance.fail();
    component->logger.log(fmi2Error, std::string(rule.name) + ": " + e.what());
  }
  return fmi2Error;
}

}  // namespace fmu
