// What the 3.0 FMU refuses, each with fmi3Error and a message in
// logStatusError that says why, the instance going on as it was; and its
// messages: the 3.0 callback, the same categories as 2.0 (logEvents from the
// loader), '#' escaped.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/standin/test_hooks.h"
#include "tests/fmu3/fmu3_test_support.h"

namespace {

using fmutest3::Instance;
using fmutest3::Interface;

struct Refused {
  const char* what;
  Interface type;
  std::function<fmi3Status(Instance&)> call;
  const char* says;  // part of the message
};

const fmi3ValueReference kQ = 13, kQ2 = 14, kQ0 = 2;

TEST(Fmu3Refusals, EachRefusedCallSaysWhyAndTheInstanceGoesOn) {
  const Refused cases[] = {
      {"a clock", Interface::kCoSimulation,
       [](Instance& f) {
         fmi3Clock c;
         return f.api().fmi3GetClock(f.c(), &kQ, 1, &c);
       },
       "no clocks"},
      {"an interval", Interface::kModelExchange,
       [](Instance& f) {
         fmi3Float64 v;
         fmi3IntervalQualifier q;
         return f.api().fmi3GetIntervalDecimal(f.c(), &kQ, 1, &v, &q);
       },
       "no clocks"},
      {"step mode", Interface::kCoSimulation,
       [](Instance& f) { return f.api().fmi3EnterStepMode(f.c()); }, "hasEventMode is false"},
      {"configuration", Interface::kCoSimulation,
       [](Instance& f) { return f.api().fmi3EnterConfigurationMode(f.c()); },
       "no structural parameters"},
      {"a directional derivative", Interface::kModelExchange,
       [](Instance& f) {
         double s = 1, r = 0;
         return f.api().fmi3GetDirectionalDerivative(f.c(), &kQ, 1, &kQ0, 1, &s, 1, &r, 1);
       },
       "no directional or adjoint derivatives"},
      {"output derivatives", Interface::kCoSimulation,
       [](Instance& f) {
         fmi3Int32 o = 1;
         double v[3];
         return f.api().fmi3GetOutputDerivatives(f.c(), &kQ, 1, &o, v, 3);
       },
       "maxOutputDerivativeOrder is 0"},
      {"a step of model exchange", Interface::kModelExchange,
       [](Instance& f) {
         fmi3Boolean a, b, c;
         double t;
         return f.api().fmi3DoStep(f.c(), 0, 0.01, true, &a, &b, &c, &t);
       },
       "belongs to co-simulation"},
      {"a step with nowhere to put its results", Interface::kCoSimulation,
       [](Instance& f) {
         return f.api().fmi3DoStep(f.c(), 0, 0.01, true, nullptr, nullptr, nullptr, nullptr);
       },
       "a result pointer is null"},
      {"an element's own value reference", Interface::kCoSimulation,
       [](Instance& f) {
         double v;
         return f.api().fmi3GetFloat64(f.c(), &kQ2, 1, &v, 1);
       },
       "value reference 14 is no variable's"},
      {"too few values for an array", Interface::kCoSimulation,
       [](Instance& f) {
         double v[2];
         return f.api().fmi3GetFloat64(f.c(), &kQ, 1, v, 2);
       },
       "nValues is 2, but the variables have 3 elements"},
      {"an Int32", Interface::kCoSimulation,
       [](Instance& f) {
         fmi3Int32 v;
         return f.api().fmi3GetInt32(f.c(), &kQ, 1, &v, 1);
       },
       "no Int32 variables"},
      {"a fixed parameter after initialization", Interface::kCoSimulation,
       [](Instance& f) {
         const double v[3] = {1, 2, 3};
         return f.api().fmi3SetFloat64(f.c(), &kQ0, 1, v, 3);
       },
       "fmi3SetFloat64"},
      {"bytes that are no state", Interface::kModelExchange,
       [](Instance& f) {
         const fmi3Byte b[16] = {1, 2, 3};
         fmi3FMUState s = nullptr;
         return f.api().fmi3DeserializeFMUState(f.c(), b, sizeof b, &s);
       },
       "fmi3DeserializeFMUState: refused"},
      {"a buffer too small for the state", Interface::kCoSimulation,
       [](Instance& f) {
         fmi3FMUState s = nullptr;
         fmi3Byte b[8];
         if (f.api().fmi3GetFMUState(f.c(), &s) != fmi3OK) return fmi3OK;
         return f.api().fmi3SerializeFMUState(f.c(), s, b, sizeof b);
       },
       "(see fmi3SerializedFMUStateSize)"},
      {"an unknown log category", Interface::kCoSimulation,
       [](Instance& f) {
         fmi3String n[] = {"logAll"};
         return f.api().fmi3SetDebugLogging(f.c(), true, 1, n);
       },
       "an unknown log category: logAll"},
  };
  for (const Refused& r : cases) {
    SCOPED_TRACE(r.what);
    Instance fmu(r.type);
    ASSERT_EQ(fmu.start(), fmi3OK) << fmu.log_text();
    EXPECT_EQ(r.call(fmu), fmi3Error);
    ASSERT_EQ(fmu.log().size(), 1u) << fmu.log_text();
    EXPECT_EQ(fmu.log()[0].status, fmi3Error);
    EXPECT_EQ(fmu.log()[0].category, "logStatusError");
    EXPECT_NE(fmu.log()[0].message.find(r.says), std::string::npos) << fmu.log_text();
    // The instance is as it was: its outputs still answer.
    double q[3];
    EXPECT_EQ(fmu.api().fmi3GetFloat64(fmu.c(), &kQ, 1, q, 3), fmi3OK) << fmu.log_text();
  }
}

std::vector<fmutest3::LogEntry> g_log;
void keep(fmi3InstanceEnvironment, fmi3Status status, fmi3String category, fmi3String message) {
  g_log.push_back({status, category ? category : "", message ? message : ""});
}

TEST(Fmu3Refusals, InstantiationsTheFmuCannotServeGiveNullAndSayWhy) {
  const fmutest3::Api& api = fmutest3::loaded_fmu().api;
  const std::string token = fmutest3::loaded_fmu().description.root.at("instantiationToken");
  g_log.clear();
  EXPECT_EQ(api.fmi3InstantiateScheduledExecution("s", token.c_str(), nullptr, false, false,
                                                  nullptr, keep, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(api.fmi3InstantiateCoSimulation("e", token.c_str(), nullptr, false, false, true, false,
                                            nullptr, 0, nullptr, keep, nullptr),
            nullptr);
  EXPECT_EQ(
      api.fmi3InstantiateModelExchange("t", "{not-this-fmu}", nullptr, false, false, nullptr, keep),
      nullptr);
  ASSERT_EQ(g_log.size(), 3u);
  EXPECT_NE(g_log[0].message.find("no scheduled execution"), std::string::npos) << g_log[0].message;
  EXPECT_NE(g_log[1].message.find("no event mode"), std::string::npos) << g_log[1].message;
  EXPECT_NE(g_log[2].message.find("fmi3InstantiateModelExchange"), std::string::npos)
      << g_log[2].message;
  for (const fmutest3::LogEntry& e : g_log) EXPECT_EQ(e.category, "logStatusError");
}

TEST(Fmu3Refusals, WithLoggingOnEveryCallIsLoggedByItsThreeNameAndHashesAreEscaped) {
  Instance fmu(Interface::kModelExchange, true);
  ASSERT_EQ(fmu.start(), fmi3OK) << fmu.log_text();
  ASSERT_GE(fmu.log().size(), 2u);
  // The loader says which copy of the instance library the instance got.
  EXPECT_EQ(fmu.log()[0].category, "logEvents");
  EXPECT_EQ(fmu.log()[0].message.find("fmi3InstantiateModelExchange: the instance "), 0u)
      << fmu.log_text();
  EXPECT_EQ(fmu.log()[1].category, "logCalls");
  EXPECT_NE(
      fmu.log()[1].message.find("fmi3InstantiateModelExchange gave a model-exchange instance"),
      std::string::npos)
      << fmu.log_text();
  EXPECT_NE(fmu.log_text().find("fmi3ExitInitializationMode gave fmi3OK"), std::string::npos)
      << fmu.log_text();
  fmu.clear_log();
  // A category name with '#' and '%' comes back in the refusal: '#' doubled
  // (FMI's escape of value references), '%' as it is (the message is no format).
  fmi3String names[] = {"log#1%d"};
  EXPECT_EQ(fmu.api().fmi3SetDebugLogging(fmu.c(), true, 1, names), fmi3Error);
  EXPECT_NE(fmu.log_text().find("log##1%d"), std::string::npos) << fmu.log_text();
}

}  // namespace
