// What an fmi2Component points to: the instance and the importer's logger,
// and the one way every fmi2* entry runs its body: under the process's lock,
// after the call-order check, with every failure turned into a status and a
// log message (nothing is printed, nothing is thrown past the entry).
#pragma once

#include <memory>
#include <string>

#include "fmu/call_rules.h"
#include "fmu/fmi2_api.h"
#include "fmu/instance.h"

namespace fmu {

class Logger {
 public:
  Logger(const fmi2CallbackFunctions* callbacks, std::string instance_name);
  // Errors are always logged; other messages only with debug logging on.
  void log(fmi2Status status, const std::string& message) const;
  void set_on(bool on) { on_ = on; }

 private:
  fmi2CallbackLogger logger_ = nullptr;
  fmi2ComponentEnvironment environment_ = nullptr;
  std::string name_;
  bool on_ = false;
};

struct Component {
  Logger logger;
  std::unique_ptr<Instance> instance;
};

// Makes a component (null after logging why when it refuses).
Component* instantiate(fmi2String name, fmi2Type type, fmi2String guid,
                       const fmi2CallbackFunctions* callbacks, fmi2Boolean logging_on);
void free_component(fmi2Component c);

// The body of an entry: gets the live component, gives fmi2OK or throws
// Refusal / sim::Error.
struct Body {
  virtual ~Body() = default;
  virtual void run(Component& component) = 0;
};
fmi2Status run_entry(fmi2Component c, Call call, Body& body);

template <class F>
fmi2Status run_entry(fmi2Component c, Call call, F&& f) {
  struct Lambda : Body {
    explicit Lambda(F& g) : fn(g) {}
    void run(Component& component) override { fn(component); }
    F& fn;
  } body(f);
  return run_entry(c, call, static_cast<Body&>(body));
}

}  // namespace fmu
