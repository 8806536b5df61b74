// Components, their logger and the guarded run of an entry.
#include "fmu/component.h"

#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <set>
#include <string_view>

#include "fmu/library_location.h"
#include "host/runtime/engine_lock.h"
#include "sim/engine/error.h"

namespace fmu {

namespace {

constexpr const char* kModelLibraryFile = VARNHOLT_MODEL_LIBRARY_FILE;  // .mexa64, .mexw64

// The model library and the host serve one caller at a time: the body of
// every entry runs under the lock of the host this copy of the FMU's code is
// loaded with, which every face that the loader gives the same host (another
// unpacked copy in the shared mode, the Python module) takes too. It is taken
// here and nowhere else, and no message is sent while it is held.
class ModelLock {
 public:
  ModelLock() : guard_(host::engine_lock()) {}

 private:
  std::lock_guard<std::recursive_mutex> guard_;
};

// The live components: a call with any other pointer is refused unread. The
// set has a lock of its own, so that it does not depend on what the model's
// lock covers.
std::mutex g_registry_mutex;
std::set<const Component*> g_components;

bool is_live(const Component* c) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  return c && g_components.count(c) != 0;
}

const char* category_name(LogCategory category) {
  for (const LogCategoryName& c : kLogCategories)
    if (c.category == category) return c.name;
  return kLogCategories[0].name;  // every category has a row
}

const char* status_name(fmi2Status status, Face face) {
  if (face == Face::kFmi3) return status == fmi2OK ? "fmi3OK" : "fmi3Error";
  return status == fmi2OK ? "fmi2OK" : "fmi2Error";
}

// The importer's logger formats its message, and reads "#r12#" as a value
// reference: a '%' or '#' of ours is doubled to stay itself.
// The 3.0 face's message is no format: only '#' is doubled there.
void append_escaped(std::string_view text, bool format, std::string* out) {
  for (char ch : text) {
    out->push_back(ch);
    if ((format && ch == '%') || ch == '#') out->push_back(ch);
  }
}

void log_parts(Logger& logger, LogCategory category, fmi2Status status,
               std::initializer_list<std::string_view> parts) noexcept {
  if (!logger.enabled(category)) return;
  try {
    std::string text;
    for (std::string_view p : parts) text += p;
    logger.log(category, status, text);
  } catch (const std::bad_alloc&) {
    // No memory for the message: the call's status still tells.
  }
}

// The call's body with every failure turned into fmi2Error and a message.
fmi2Status run_body(Component& component, const CallRule& rule, Body& body) {
  Instance& instance = *component.instance;
  Logger& logger = component.logger;
  constexpr LogCategory kError = LogCategory::kStatusError;
  const std::string refusal = refusal_of(rule, instance);
  if (!refusal.empty()) {
    log_parts(logger, kError, fmi2Error, {rule.name, ": refused: ", refusal});
    return fmi2Error;
  }
  // A failure of a call that changes the instance only when it succeeded
  // (taking and restoring states) is a refusal like any other; of the others
  // it stops the instance.
  auto failed = [&](std::string_view what) {
    if (rule.keeps_instance) {
      log_parts(logger, kError, fmi2Error,
                {rule.name, ": refused: ", what, " (the instance is as it was)"});
    } else {
      instance.fail();
      log_parts(logger, kError, fmi2Error, {rule.name, ": ", what});
    }
  };
  try {
    body.run(component);
    return fmi2OK;
  } catch (const Refusal& r) {
    log_parts(logger, kError, fmi2Error, {rule.name, ": refused: ", r.what()});
  } catch (const sim::Error& e) {
    failed(e.what());
  } catch (const std::bad_alloc&) {
    failed("out of memory");
  } catch (const std::exception& e) {
    failed(e.what());
  }
  return fmi2Error;
}

void register_component(const Component* c) {
  std::lock_guard<std::mutex> lock(g_registry_mutex);
  g_components.insert(c);
}

// Checks the arguments and makes the instance (throws Refusal).
std::unique_ptr<Instance> make_instance(const std::string& name, fmi2Type type, fmi2String guid) {
  if (name.empty()) throw Refusal("the instance name is empty");
  if (type != fmi2ModelExchange && type != fmi2CoSimulation)
    throw Refusal("fmuType " + std::to_string(static_cast<int>(type)) +
                  " is neither fmi2ModelExchange (0) nor fmi2CoSimulation (1)");
  if (!guid) throw Refusal("no GUID was given");
  return std::make_unique<Instance>(name, type, own_directory() + "/" + kModelLibraryFile, guid);
}

}  // namespace

void Outbox::send() const {
  for (const Message& m : messages) {
    if (logger3)
      logger3(environment, static_cast<fmi3Status>(m.status), m.category, m.text.c_str());
    else logger(environment, instance_name.c_str(), m.status, m.category, m.text.c_str());
  }
}

Logger::Logger(const fmi2CallbackFunctions* callbacks, std::string instance_name, bool logging_on)
    : name_(std::move(instance_name)),
      enabled_(logging_on ? kAllLogCategories : log_bit(LogCategory::kStatusError)) {
  if (callbacks) {
    logger_ = callbacks->logger;
    environment_ = callbacks->componentEnvironment;
  }
}

Logger::Logger(fmi3LogMessageCallback log_message, fmi3InstanceEnvironment environment,
               std::string instance_name, bool logging_on)
    : logger3_(log_message), environment_(environment), name_(std::move(instance_name)),
      enabled_(logging_on ? kAllLogCategories : log_bit(LogCategory::kStatusError)) {}

void Logger::log(LogCategory category, fmi2Status status, const std::string& message) noexcept {
  if ((!logger_ && !logger3_) || !enabled(category)) return;
  try {
    std::string text;
    append_escaped(message, logger3_ == nullptr, &text);
    pending_.push_back({status, category_name(category), std::move(text)});
  } catch (const std::bad_alloc&) {
    // Dropped: no memory for it.
  }
}

void Logger::set_debug_logging(bool on, size_t n, const fmi2String names[]) {
  if (n != 0 && !names)
    throw Refusal("the category list is null for " + std::to_string(n) + " categories");
  unsigned named = 0;
  std::string unknown;
  size_t unknown_count = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned bit = 0;
    for (const LogCategoryName& c : kLogCategories)
      if (names[i] && std::strcmp(names[i], c.name) == 0) bit = log_bit(c.category);
    if (bit == 0) {
      unknown += std::string(unknown.empty() ? "" : ", ") + (names[i] ? names[i] : "(null)");
      ++unknown_count;
    }
    named |= bit;
  }
  if (unknown_count != 0) {
    std::string known;
    for (const LogCategoryName& c : kLogCategories)
      known += std::string(known.empty() ? "" : ", ") + c.name;
    throw Refusal(
        std::string(unknown_count == 1 ? "an unknown log category: " : "unknown log categories: ") +
        unknown + " (the FMU's categories are " + known + ")");
  }
  if (n == 0) enabled_ = on ? kAllLogCategories : 0;
  else enabled_ = on ? named : (enabled_ & ~named);
}

Outbox Logger::take() {
  Outbox out;
  if (pending_.empty()) return out;
  out.logger = logger_;
  out.logger3 = logger3_;
  out.environment = environment_;
  out.instance_name = name_;
  out.messages.swap(pending_);
  return out;
}

namespace {

// Makes the instance of `component` and registers it; `call` names the
// entry in the messages. Null after logging why.
Component* instantiate_with(std::unique_ptr<Component> component, const char* call, fmi2String name,
                            fmi2Type type, fmi2String guid) {
  Outbox outbox;
  Component* instantiated = nullptr;
  try {
    Logger& logger = component->logger;
    std::string refusal;
    {
      ModelLock lock;
      try {
        component->instance = make_instance(name ? name : "", type, guid);
      } catch (const Refusal& r) {
        refusal = r.what();
      } catch (const std::bad_alloc&) {
        refusal = "out of memory";
      }
    }
    if (component->instance) {
      try {
        register_component(component.get());
      } catch (const std::bad_alloc&) {
        ModelLock lock;
        component.reset();
        return nullptr;
      }
      instantiated = component.release();
      log_parts(instantiated->logger, LogCategory::kCalls, fmi2OK,
                {call, " gave a ", type == fmi2CoSimulation ? "co-simulation" : "model-exchange",
                 " instance; the instance is instantiated"});
      outbox = instantiated->logger.take();
    } else {
      log_parts(logger, LogCategory::kStatusError, fmi2Error, {call, ": ", refusal});
      outbox = logger.take();
      ModelLock lock;  // the instance's remains go under the lock
      component.reset();
    }
  } catch (const std::bad_alloc&) {
    // No memory for the component, or for its messages: nothing is left of
    // it, and there is no memory to tell it with.
    if (instantiated) free_component(instantiated);
    return nullptr;
  }
  outbox.send();
  return instantiated;
}

}  // namespace

Component* instantiate(fmi2String name, fmi2Type type, fmi2String guid,
                       const fmi2CallbackFunctions* callbacks, fmi2Boolean logging_on) {
  if (!callbacks || !callbacks->logger) return nullptr;  // no one to tell
  std::unique_ptr<Component> component;
  try {
    component = std::make_unique<Component>(Component{
        Logger(callbacks, name ? name : "", logging_on != fmi2False), nullptr, {}, Face::kFmi2});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return instantiate_with(std::move(component), "fmi2Instantiate", name, type, guid);
}

Component* instantiate3(fmi3String name, fmi2Type type, fmi3String token,
                        fmi3InstanceEnvironment environment, fmi3LogMessageCallback log_message,
                        fmi3Boolean logging_on) {
  std::unique_ptr<Component> component;
  try {
    component = std::make_unique<Component>(Component{
        Logger(log_message, environment, name ? name : "", logging_on), nullptr, {}, Face::kFmi3});
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return instantiate_with(
      std::move(component),
      type == fmi2CoSimulation ? "fmi3InstantiateCoSimulation" : "fmi3InstantiateModelExchange",
      name, type, token);
}

void free_component(fmi2Component c) {
  Component* component = static_cast<Component*>(c);
  {
    std::lock_guard<std::mutex> lock(g_registry_mutex);
    if (!component || g_components.erase(component) == 0) return;
  }
  Outbox outbox;
  {
    ModelLock lock;
    const size_t states = component->states.size();
    component->states.clear();
    component->instance.reset();  // terminates blocks still set up
    if (component->logger.enabled(LogCategory::kCalls)) {
      const std::string held = std::to_string(states);
      log_parts(component->logger, LogCategory::kCalls, fmi2OK,
                {component->face == Face::kFmi3 ? "fmi3FreeInstance" : "fmi2FreeInstance",
                 " freed the instance, with the ", held,
                 " FMU states of it that the importer had not freed"});
    }
    outbox = component->logger.take();
    delete component;
  }
  outbox.send();
}

fmi2Status run_entry(fmi2Component c, Call call, Body& body) {
  Component* component = static_cast<Component*>(c);
  if (!is_live(component)) return fmi2Error;  // no logger to tell
  const CallRule& rule = rule_of(call, component->face);
  fmi2Status status;
  Outbox outbox;
  {
    ModelLock lock;
    status = run_body(*component, rule, body);
    if (component->logger.enabled(LogCategory::kCalls))
      log_parts(component->logger, LogCategory::kCalls, fmi2OK,
                {rule.name, " gave ", status_name(status, component->face), "; the instance is ",
                 mode_name(component->instance->mode())});
    outbox = component->logger.take();
  }
  outbox.send();
  return status;
}

}  // namespace fmu
