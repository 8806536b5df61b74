// What the FMU sends to the importer's logger: only the categories the
// importer has on (by fmi2Instantiate's loggingOn, fmi2SetDebugLogging with no
// names, or with names), each one the description lists; every message with
// its '%' and '#' doubled; unknown categories refused by name; and a logger
// that calls the FMU back, the same instance or another, is served.
#include <gtest/gtest.h>
#include <stdarg.h>

#include <cstdio>
#include <functional>
#include <set>

#include "tests/fmu/importer.h"

namespace {

const fmutest::Api& api() { return fmutest::loaded_fmu().api; }

struct Message {
  fmi2Status status;
  std::string category, raw, text;  // text: as the importer formats raw
};

// '%' and '#' come only in pairs: the importer's printf and its value
// reference syntax "#r12#" leave the FMU's text as it was.
bool escaped(const std::string& raw) {
  for (size_t i = 0; i < raw.size(); ++i)
    if (raw[i] == '%' || raw[i] == '#') {
      if (i + 1 == raw.size() || raw[i + 1] != raw[i]) return false;
      ++i;
    }
  return true;
}

// An instance whose logger keeps every message raw and formatted, and may
// call the FMU back from within.
class Logged {
 public:
  Logged(fmi2Type type, bool logging_on, const char* guid = nullptr) {
    const fmutest::LoadedFmu& f = fmutest::loaded_fmu();
    const std::string own_guid = f.description.root.at("guid");
    c_ = api().fmi2Instantiate("logged", type, guid ? guid : own_guid.c_str(), "", &callbacks_,
                               fmi2False, logging_on ? fmi2True : fmi2False);
  }
  ~Logged() {
    if (c_) api().fmi2FreeInstance(c_);
  }
  Logged(const Logged&) = delete;
  Logged& operator=(const Logged&) = delete;

  fmi2Component c() const { return c_; }
  void free() {
    api().fmi2FreeInstance(c_);
    c_ = nullptr;
  }
  std::vector<Message> messages;
  std::function<void(const Message&)> on_message;  // called within the logger

  std::set<std::string> categories() const {
    std::set<std::string> out;
    for (const Message& m : messages) out.insert(m.category);
    return out;
  }
  bool said(const std::string& piece) const {
    for (const Message& m : messages)
      if (m.text.find(piece) != std::string::npos) return true;
    return false;
  }
  std::string text() const {
    std::string out;
    for (const Message& m : messages) out += m.category + ": " + m.text + "\n";
    return out;
  }

 private:
  static void logger(fmi2ComponentEnvironment env, fmi2String, fmi2Status status,
                     fmi2String category, fmi2String message, ...) {
    char text[4096];
    va_list args;
    va_start(args, message);
    std::vsnprintf(text, sizeof text, message, args);
    va_end(args);
    Logged* self = static_cast<Logged*>(env);
    self->messages.push_back({status, category ? category : "(null)", message, text});
    EXPECT_TRUE(escaped(message)) << message;
    if (self->on_message) self->on_message(self->messages.back());
  }
  fmi2CallbackFunctions callbacks_ = {&Logged::logger, nullptr, nullptr, nullptr, this};
  fmi2Component c_ = nullptr;
};

struct Switch {
  bool on;
  std::vector<const char*> names;
};

fmi2Status set_debug_logging(Logged& fmu, const Switch& s) {
  return api().fmi2SetDebugLogging(fmu.c(), s.on ? fmi2True : fmi2False, s.names.size(),
                                   s.names.empty() ? nullptr : s.names.data());
}

TEST(Logging, EachCategoryIsSentOnlyWhileItIsOn) {
  const std::set<std::string> kNone, kErrors{"logStatusError"}, kCalls{"logCalls"},
      kBoth{"logStatusError", "logCalls"};
  const struct {
    const char* what;
    bool logging_on;  // of fmi2Instantiate
    std::vector<Switch> switches;
    std::set<std::string> on;
  } cases[] = {
      {"instantiated without logging: errors only", false, {}, kErrors},
      {"instantiated with logging", true, {}, kBoth},
      {"all off", true, {{false, {}}}, kNone},
      {"all on", false, {{true, {}}}, kBoth},
      {"all off, then all on", false, {{false, {}}, {true, {}}}, kBoth},
      {"logCalls named: only it", false, {{true, {"logCalls"}}}, kCalls},
      {"logStatusError named: only it", true, {{true, {"logStatusError"}}}, kErrors},
      {"both named", false, {{true, {"logCalls", "logStatusError"}}}, kBoth},
      {"logCalls named off: the rest stays", true, {{false, {"logCalls"}}}, kErrors},
      {"logStatusError named off: the rest stays", true, {{false, {"logStatusError"}}}, kCalls},
      {"both named off", true, {{false, {"logStatusError", "logCalls"}}}, kNone},
      {"all off, then logCalls on", false, {{false, {}}, {true, {"logCalls"}}}, kCalls},
  };
  const std::vector<std::string>& listed = fmutest::loaded_fmu().description.log_categories;
  for (const auto& c : cases) {
    Logged fmu(fmi2CoSimulation, c.logging_on);
    ASSERT_NE(fmu.c(), nullptr) << c.what;
    for (const Switch& s : c.switches)
      ASSERT_EQ(set_debug_logging(fmu, s), fmi2OK) << c.what << "\n" << fmu.text();
    fmu.messages.clear();
    // One call that works and one refused: whatever is sent, the statuses
    // are the same.
    EXPECT_EQ(api().fmi2SetupExperiment(fmu.c(), fmi2False, 0, 0, fmi2True, 1), fmi2OK) << c.what;
    EXPECT_EQ(api().fmi2DoStep(fmu.c(), 0, 0.01, fmi2True), fmi2Error) << c.what;
    EXPECT_EQ(fmu.categories(), c.on) << c.what << "\n" << fmu.text();
    for (const Message& m : fmu.messages) {
      EXPECT_NE(std::find(listed.begin(), listed.end(), m.category), listed.end()) << m.category;
      EXPECT_EQ(m.status, m.category == "logStatusError" ? fmi2Error : fmi2OK)
          << c.what << ": " << m.text;
    }
    if (c.on.count("logStatusError")) {
      EXPECT_TRUE(fmu.said("fmi2DoStep: refused: not allowed while the instance is instantiated"))
          << fmu.text();
    }
    if (c.on.count("logCalls")) {
      EXPECT_TRUE(fmu.said("fmi2SetupExperiment gave fmi2OK; the instance is instantiated"))
          << fmu.text();
      EXPECT_TRUE(fmu.said("fmi2DoStep gave fmi2Error; the instance is instantiated"))
          << fmu.text();
    }
  }
}

TEST(Logging, InstantiateAndFreeAreLoggedAsCallsAndARefusedInstantiateAsAnError) {
  std::vector<Message> got;
  {
    Logged fmu(fmi2ModelExchange, true);
    fmi2FMUstate state = nullptr;
    ASSERT_EQ(api().fmi2GetFMUstate(fmu.c(), &state), fmi2OK);
    got = fmu.messages;  // the instance's own messages so far; its free's come below
    fmu.messages.clear();
    fmu.free();
    ASSERT_EQ(fmu.messages.size(), 1u);
    EXPECT_EQ(fmu.messages[0].text,
              "fmi2FreeInstance freed the instance, with the 1 FMU states of it that the importer "
              "had not freed");
  }
  // The loader says first which copy of the model the instance got (logEvents),
  // then the instance its own instantiation (logCalls).
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0].category, "logEvents");
  EXPECT_EQ(got[0].text.rfind("fmi2Instantiate: the instance ", 0), 0u) << got[0].text;
  EXPECT_EQ(got[1].category, "logCalls");
  EXPECT_EQ(got[1].text,
            "fmi2Instantiate gave a model-exchange instance; the instance is instantiated");

  Logged refused(fmi2CoSimulation, false, "{not#a%guid}");
  EXPECT_EQ(refused.c(), nullptr);
  ASSERT_EQ(refused.messages.size(), 1u) << refused.text();
  EXPECT_EQ(refused.messages[0].category, "logStatusError");
  EXPECT_EQ(refused.messages[0].status, fmi2Error);
  EXPECT_NE(refused.messages[0].raw.find("the GUID {not##a%%guid} is not this FMU's"),
            std::string::npos)
      << refused.messages[0].raw;
}

TEST(Logging, UnknownCategoriesAreRefusedEachNamedAndNothingChanges) {
  Logged fmu(fmi2CoSimulation, true);
  ASSERT_EQ(set_debug_logging(fmu, {true, {"logStatusError"}}), fmi2OK);
  fmu.messages.clear();
  const std::vector<const char*> names = {"logCalls", "cat#1", "100%", nullptr, "logAll"};
  EXPECT_EQ(api().fmi2SetDebugLogging(fmu.c(), fmi2True, names.size(), names.data()), fmi2Error);
  ASSERT_EQ(fmu.messages.size(), 1u) << fmu.text();
  EXPECT_EQ(fmu.messages[0].raw,
            "fmi2SetDebugLogging: refused: unknown log categories: cat##1, 100%%, (null), logAll "
            "(the FMU's categories are logStatusError, logCalls, logEvents)");
  EXPECT_EQ(fmu.messages[0].text,
            "fmi2SetDebugLogging: refused: unknown log categories: cat##1, 100%, (null), logAll "
            "(the FMU's categories are logStatusError, logCalls, logEvents)");
  EXPECT_EQ(api().fmi2SetDebugLogging(fmu.c(), fmi2True, 2, nullptr), fmi2Error);
  EXPECT_TRUE(fmu.said("the category list is null for 2 categories")) << fmu.text();
  // logCalls, named beside the unknown ones, did not go on.
  fmu.messages.clear();
  EXPECT_EQ(api().fmi2SetupExperiment(fmu.c(), fmi2False, 0, 0, fmi2False, 0), fmi2OK);
  EXPECT_TRUE(fmu.messages.empty()) << fmu.text();
}

TEST(Logging, ALoggerThatCallsTheFmuBackIsServed) {
  const fmi2ValueReference time = fmutest::loaded_fmu().description.vr("time");
  const fmi2ValueReference q1 = fmutest::loaded_fmu().description.vr("q[1]");
  Logged a(fmi2CoSimulation, true), b(fmi2CoSimulation, false);
  for (Logged* fmu : {&a, &b}) {
    ASSERT_EQ(api().fmi2SetupExperiment(fmu->c(), fmi2False, 0, 0, fmi2True, 1), fmi2OK);
    ASSERT_EQ(api().fmi2EnterInitializationMode(fmu->c()), fmi2OK);
    ASSERT_EQ(api().fmi2ExitInitializationMode(fmu->c()), fmi2OK);
  }
  // On each of a's messages (not those its own calls back give), the logger
  // reads b, steps b, and reads a itself.
  int depth = 0, answered = 0;
  std::vector<double> b_times;
  a.on_message = [&](const Message&) {
    if (depth++ == 0) {
      double t = -1, q = 0;
      answered += api().fmi2GetReal(b.c(), &time, 1, &t) == fmi2OK;
      b_times.push_back(t);
      answered += api().fmi2DoStep(b.c(), t, 0.01, fmi2True) == fmi2OK;
      answered += api().fmi2GetReal(a.c(), &q1, 1, &q) == fmi2OK;
    }
    --depth;
  };
  a.messages.clear();
  const fmi2ValueReference none = 999;
  fmi2Integer i;
  EXPECT_EQ(api().fmi2GetInteger(a.c(), &none, 1, &i), fmi2Error);  // refused: two messages
  EXPECT_EQ(api().fmi2DoStep(a.c(), 0, 0.01, fmi2True), fmi2OK);    // and one more
  EXPECT_EQ(answered, 9) << a.text();
  EXPECT_EQ(b_times, (std::vector<double>{0, 0.01, 0.02}));
  // The calls back were logged in turn (a has logCalls on), after the
  // message they were made from.
  ASSERT_GE(a.messages.size(), 2u);
  EXPECT_EQ(a.messages[0].text,
            "fmi2GetInteger: refused: the FMU has no Integer variables (value reference 999)");
  EXPECT_EQ(
      a.messages[1].text,
      "fmi2GetReal gave fmi2OK; the instance is initialized for co-simulation (step complete)");
  EXPECT_TRUE(b.messages.empty()) << b.text();
  a.on_message = nullptr;  // a's free is logged too, after what the callback uses is gone
}

}  // namespace
