// What an fmi2Component points to: the instance, its logger and the FMU states
// it handed out; and the one way every fmi2* entry runs its body: under the
// model's lock, after the call-order check, with every failure turned into a
// status and a log message (nothing is printed, nothing is thrown past the
// entry). Messages are sent once the lock is let go, so that a logger may call
// the FMU back.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fmu/call_rules.h"
#include "fmu/fmi2_api.h"
#include "fmu/fmi3_api.h"
#include "fmu/instance.h"
#include "fmu/log_categories.h"

namespace fmu {

// Messages kept while an entry runs, to be sent after it let go of the lock.
struct Outbox {
  struct Message {
    fmi2Status status;
    const char* category;
    std::string text;  // escaped: the importer's logger formats it
  };
  fmi2CallbackLogger logger = nullptr;
  fmi3LogMessageCallback logger3 = nullptr;  // the 3.0 face's, in place of `logger`
  fmi2ComponentEnvironment environment = nullptr;
  std::string instance_name;
  std::vector<Message> messages;

  void send() const;
};

class Logger {
 public:
  // logStatusError is on from the start, as the reference FMUs have it: a
  // refusal is news an importer needs, debugging or not; the debugging
  // categories follow `logging_on`.
  Logger(const fmi2CallbackFunctions* callbacks, std::string instance_name, bool logging_on);
  // The 3.0 face's: the callback has no instance name, and the message is
  // not a format (only '#' is escaped).
  Logger(fmi3LogMessageCallback log_message, fmi3InstanceEnvironment environment,
         std::string instance_name, bool logging_on);

  bool enabled(LogCategory category) const { return (enabled_ & log_bit(category)) != 0; }
  // Keeps the message when its category is on (and drops it when it is off
  // or memory for it cannot be had: a message never fails a call).
  void log(LogCategory category, fmi2Status status, const std::string& message) noexcept;
  // fmi2SetDebugLogging: with no names every category goes on or off; with
  // names and `on`, exactly those are on; with names and not `on`, those go
  // off and the rest stay as they were. Refuses (Refusal) naming every name
  // it does not know, changing nothing.
  void set_debug_logging(bool on, size_t n, const fmi2String names[]);
  // The messages kept so far (none allocated when there are none).
  Outbox take();

 private:
  fmi2CallbackLogger logger_ = nullptr;
  fmi3LogMessageCallback logger3_ = nullptr;
  fmi2ComponentEnvironment environment_ = nullptr;
  std::string name_;
  unsigned enabled_ = 0;
  std::vector<Outbox::Message> pending_;
};

// An FMU state as the importer holds it: the serialized bytes themselves.
struct StateCopy {
  std::string bytes;
};

struct Component {
  Logger logger;
  std::unique_ptr<Instance> instance;
  // The FMU states this instance handed out and the importer has not freed:
  // they die with the instance.
  std::map<const void*, std::unique_ptr<StateCopy>> states;
  Face face = Face::kFmi2;
};

// Makes a component (null after logging why when it refuses).
Component* instantiate(fmi2String name, fmi2Type type, fmi2String guid,
                       const fmi2CallbackFunctions* callbacks, fmi2Boolean logging_on);
// The same for the 3.0 face: an instance of `type` (model exchange or
// co-simulation) named `name`, for the instantiation token `token`.
Component* instantiate3(fmi3String name, fmi2Type type, fmi3String token,
                        fmi3InstanceEnvironment environment, fmi3LogMessageCallback log_message,
                        fmi3Boolean logging_on);
// Frees the component with the states it still holds; a pointer that is not
// a live component is left alone.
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
