// The fault sweep: every MATLAB call the library makes in a default
// simulation, in the command calls, in a failing resolved-rate step, in a
// code-generation set-up and in a parameter change is made, in turn, to fail, to answer nothing and
// to answer a wrong value (the Nth call, N = 1, 2, ... until no fault fires), once as a transient
// fault and once as a persistent one. Each time the library must report the message of its failure
// handling, leave no array alive and no lock taken, and a clean simulation afterwards must give the
// reference trace bit for bit.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

#include "host/runtime/sfrt.h"
#include "host/standin/test_hooks.h"
#include "sim/engine/chart_ports.h"
#include "tests/robustness/robustness_support.h"

namespace robustness {
namespace {

// The texts by which each failure is recognized. A fault that the library
// rightly absorbs (an ignored call, a missing answer that means "no change")
// expects the run to complete.
constexpr const char* kCompletes = nullptr;
constexpr const char* kInjected = "Injected fault in call";
constexpr const char* kChartNotPresent = "is not present in the compiled state machine";
constexpr const char* kRawToHigh = "Error calling 'chart_simctx_raw2high'";
constexpr const char* kHighToRaw = "Error calling 'chart_simctx_high2raw'";
constexpr const char* kRawStateShape = "The raw simulation state is logical of 4 elements";
constexpr const char* kDecodeNothing = "Decoding an encoded struct array gave no value";
constexpr const char* kDecodeShape = "Decoding an encoded struct array gave logical of 4 elements";
constexpr const char* kNonFinite = "Coder:MATLAB:svd_matrixWithNaNInf";
constexpr const char* kErrorRefusesLogical = "not logical";
constexpr const char* kPreload = "Error calling preload_infomatman_for_rtw_optimization_info";
constexpr const char* kUintProperty = "Internal error calling rtw_optimization info.";
constexpr const char* kArrayProperty = "Error calling rtw_optimization info.\nPlease regenerate";
constexpr const char* kInputCount = "Number of input data returned by rtw_optimization info = 4";
constexpr const char* kOutputCount = "Number of output data returned by rtw_optimization info = 4";
constexpr const char* kUnnamedType = "Failed to register type '' with Simulink.";

// What each call site's failure handling gives, per kind of fault: a text
// the message holds, or kCompletes. The wrong value is a 2x2 logical in every
// result slot.
struct Expectation {
  const char* site;
  const char* on_fail;
  const char* on_nothing;
  const char* on_wrong;
};
const Expectation kExpectations[] = {
    // The specialization text is handed on and not used: without it the chart runs.
    {"sfprivate get_sfun_block_specialization", kInjected, kCompletes, kCompletes},
    {"sfprivate get_machine_and_chart_file_number", kInjected, kChartNotPresent, kChartNotPresent},
    // A wrong state value is the host's own business until it comes back.
    {"sfprivate chart_simctx_raw2high", kRawToHigh, kRawToHigh, kHighToRaw},
    {"sfprivate chart_simctx_high2raw", kHighToRaw, kHighToRaw, kRawStateShape},
    {"sf mxDecode", kInjected, kDecodeNothing, kDecodeShape},
    // Without a message object the step still stops, with the identifier.
    {"message", kInjected, kNonFinite, kErrorRefusesLogical},
    // An "error" that comes back does not let the step go on.
    {"error", kInjected, kNonFinite, kNonFinite},
    {"sf preload_infomatman_for_rtw_optimization_info", kPreload, kPreload, kCompletes},
    // A missing or non-numeric answer reads as 0.
    {"sf rtw_optimization_info chart_inlinable", kUintProperty, kCompletes, kCompletes},
    {"sf rtw_optimization_info RTWCG", kUintProperty, kCompletes, kCompletes},
    {"sf rtw_optimization_info gatewayCannotBeInlinedMultipleTimes", kUintProperty, kCompletes,
     kCompletes},
    {"sf rtw_optimization_info expressionable_inputs", kArrayProperty, kCompletes, kInputCount},
    {"sf rtw_optimization_info reusable_outputs", kArrayProperty, kCompletes, kOutputCount},
    // A work-record description without fields names no type the host knows.
    {"sf rtw_optimization_info dworkInfo", kArrayProperty, kCompletes, kUnnamedType},
    {"sf rtw_optimization_info machineDataVarInfo", kArrayProperty, kCompletes, kCompletes},
    // Its failure is of no consequence to the chart.
    {"sf RegisterMachineParentedDataDwork", kCompletes, kCompletes, kCompletes},
    {"sf rtw_optimization_info requiredStackSize", kArrayProperty, kCompletes, kCompletes},
};

const Expectation* expectation_for(const std::string& site) {
  for (const Expectation& e : kExpectations)
    if (site == e.site) return &e;
  return nullptr;
}

const char* expected_outcome(const Expectation& e, host::faults::Kind kind) {
  switch (kind) {
    case host::faults::kFail:
      return e.on_fail;
    case host::faults::kNothing:
      return e.on_nothing;
    case host::faults::kWrongValue:
      break;
  }
  return e.on_wrong;
}

const char* kind_name(host::faults::Kind kind) {
  switch (kind) {
    case host::faults::kFail:
      return "fail";
    case host::faults::kNothing:
      return "nothing";
    case host::faults::kWrongValue:
      return "wrong value";
  }
  return "?";
}

// --- the scenarios -----------------------------------------------------------

using BlockPtr = std::unique_ptr<SimBlock, void (*)(SimBlock*)>;

BlockPtr make_block(int chart) {
  host::BlockSpec block_spec = sim::chart_block_spec(chart);
  return host::make_block(block_spec);
}

// One host run-time call; the first failure (MATLAB error or error status) is
// the run's error. Gives false when the call failed.
bool method(host::MexFunction entry, SimBlock* b, int code, RunReport* r) {
  b->has_error_status = false;
  b->error_status.clear();
  host::MexOutcome o = host::call_method(entry, b, code);
  r->leaked_temporaries += o.leaked_temporaries;
  std::string error = !o.ok ? o.error : b->has_error_status ? b->error_status : "";
  if (error.empty()) return true;
  if (r->completed) {
    r->completed = false;
    r->error = error;
  }
  return false;
}

// Every command call the tools make, each answered or refused alone.
RunReport run_commands(host::MexFunction entry) {
  struct Arg {
    const char* text;
    double number;
  };
  struct Command {
    std::vector<Arg> args;
  };
  const Command commands[] = {
      {{{"sf_get_check_sum", 0}}},
      {{{"sf_get_check_sum", 0}, {"machine", 0}}},
      {{{"sf_get_check_sum", 0}, {"exportedFcn", 0}}},
      {{{"sf_get_check_sum", 0}, {"makefile", 0}}},
      {{{"sf_get_check_sum", 0}, {"target", 0}}},
      {{{"sf_get_check_sum", 0}, {"chart", 0}, {nullptr, 1}}},
      {{{"sf_get_check_sum", 0}, {"chart", 0}, {nullptr, 2}}},
      {{{"sf_get_check_sum", 0}, {"chart", 0}, {nullptr, 3}}},
      {{{"get_autoinheritance_info", 0},
        {"Varnholt", 0},
        {nullptr, 1},
        {"Mh9XJCXlJ7egoxlpbLzT4G", 0}}},
      {{{"get_autoinheritance_info", 0},
        {"Varnholt", 0},
        {nullptr, 2},
        {"kxvSXqfA7NvGRuPcpCFCTG", 0}}},
      {{{"get_autoinheritance_info", 0},
        {"Varnholt", 0},
        {nullptr, 3},
        {"lpkTdgy4L5xwNO4CbXUJqF", 0}}},
      {{{"get_eml_resolved_functions_info", 0}, {"Varnholt", 0}, {nullptr, 1}}},
      {{{"get_eml_resolved_functions_info", 0}, {"Varnholt", 0}, {nullptr, 2}}},
      {{{"get_eml_resolved_functions_info", 0}, {"Varnholt", 0}, {nullptr, 3}}},
      {{{"sf_debug_api", 0}, {"machines", 0}}},
      {{{"sf_mex_unlock", 0}}},
  };
  RunReport r;
  for (const Command& c : commands) {
    std::vector<mxArray*> args;
    for (const Arg& a : c.args)
      args.push_back(a.text != nullptr ? mxCreateString(a.text) : mxCreateDoubleScalar(a.number));
    std::vector<const mxArray*> prhs(args.begin(), args.end());
    mxArray* result = nullptr;
    host::MexOutcome o =
        host::call_command(entry, 1, &result, static_cast<int>(prhs.size()), prhs.data());
    r.leaked_temporaries += o.leaked_temporaries;
    if (!o.ok && r.completed) {
      r.completed = false;
      r.error = o.error;
    }
    mxDestroyArray(result);
    for (mxArray* a : args) mxDestroyArray(a);
  }
  return r;
}

// A resolved-rate block whose joint angle is NaN: its step raises the
// non-finite error through "message" and "error".
RunReport run_resolved_rate_error(host::MexFunction entry) {
  RunReport r;
  BlockPtr b = make_block(2);
  for (double& v : b->inputs[0]) v = 0.5;
  b->inputs[0][0] = std::numeric_limits<double>::quiet_NaN();
  if (method(entry, b.get(), kMethodSetWorkWidths, &r) &&
      method(entry, b.get(), kMethodStart, &r) &&
      method(entry, b.get(), kMethodInitializeConditions, &r)) {
    method(entry, b.get(), kMethodOutputs, &r);
  }
  method(entry, b.get(), kMethodTerminate, &r);
  return r;
}

// Set work widths and start of every chart while code is generated: the
// optimization queries, the port marks of an inlinable chart and the work
// records.
RunReport run_code_generation_set_up(host::MexFunction entry) {
  RunReport r;
  host::set_optimization_answer("chart_inlinable", host::keep(mxCreateDoubleScalar(1)));
  for (int chart = 1; chart <= 3; ++chart) {
    BlockPtr b = make_block(chart);
    b->sim_mode = 2;
    b->codegen_kind = 1;
    if (method(entry, b.get(), kMethodSetWorkWidths, &r)) method(entry, b.get(), kMethodStart, &r);
    method(entry, b.get(), kMethodTerminate, &r);
  }
  host::clear_optimization_answers();
  return r;
}

// A parameter change while every chart runs: process parameters finds the
// chart through MATLAB again, between steps.
RunReport run_process_parameters(host::MexFunction entry) {
  RunReport r;
  for (int chart = 1; chart <= 3; ++chart) {
    BlockPtr b = make_block(chart);
    if (method(entry, b.get(), kMethodSetWorkWidths, &r) &&
        method(entry, b.get(), kMethodStart, &r) &&
        method(entry, b.get(), kMethodInitializeConditions, &r) &&
        method(entry, b.get(), kMethodProcessParameters, &r)) {
      method(entry, b.get(), kMethodOutputs, &r);
    }
    method(entry, b.get(), kMethodTerminate, &r);
  }
  return r;
}

struct Scenario {
  const char* name;
  RunReport (*run)(host::MexFunction entry);
  bool clean_run_fails;  // the scenario ends in an error even without faults
  // The command calls are answered from the library's own tables: they make
  // no MATLAB call, so no fault can reach them.
  bool calls_matlab;
};

RunReport run_default(host::MexFunction entry) { return run_default_simulation(entry); }

const Scenario kScenarios[] = {
    {"default simulation", run_default, false, true},
    {"command calls", run_commands, false, false},
    {"resolved-rate error", run_resolved_rate_error, true, true},
    {"code-generation set-up", run_code_generation_set_up, false, true},
    {"process parameters", run_process_parameters, false, true},
};

// --- the sweep -----------------------------------------------------------------

struct FaultPoint {
  std::string scenario, site, kind, outcome;
  bool persistent;
  long n;
};

// A run's outcome as the sweep prints it: the library's message on one line,
// without the block's path and the call number, so that like outcomes group.
std::string outcome_text(const RunReport& r) {
  if (r.completed) return "completes";
  std::string text = r.error;
  for (char& c : text)
    if (c == '\n') c = ' ';
  if (text.rfind("block ", 0) == 0) {
    std::size_t open = text.find(" (");
    if (open != std::string::npos) text = text.substr(open + 1);
  }
  const std::string call = "Injected fault in call ";
  std::size_t at = text.find(call);
  if (at != std::string::npos) {
    std::size_t end = text.find(' ', at + call.size());
    text.replace(at + call.size(), end - (at + call.size()), "N");
  }
  return text.size() > 170 ? text.substr(0, 170) + "..." : text;
}

// The reference trace, computed once before any fault and checked against a
// fresh process's, and the fault points every scenario reached, printed when
// the program ends.
class SweepEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    fresh = trace_in_fresh_process();  // before this process loads the library
    host::reset_host_state();
    reference = run_default_simulation(model_entry());
  }
  void TearDown() override {
    long transient = 0;
    for (const FaultPoint& p : points) transient += p.persistent ? 0 : 1;
    std::printf("fault sweep: %zu fault points reached (%ld transient, %ld persistent)\n",
                points.size(), transient, static_cast<long>(points.size()) - transient);
  }
  RunReport reference;  // computed here before any fault
  Trace fresh;          // computed by a process of its own
  std::vector<FaultPoint> points;
};
SweepEnvironment* g_sweep =
    static_cast<SweepEnvironment*>(::testing::AddGlobalTestEnvironment(new SweepEnvironment));

class FaultSweep : public ::testing::TestWithParam<Scenario> {
 protected:
  void SetUp() override {
    entry_ = model_entry();
    ASSERT_NE(entry_, nullptr);
    ASSERT_TRUE(g_sweep->reference.completed) << g_sweep->reference.error;
    std::string why;
    ASSERT_TRUE(same_bits(g_sweep->reference.trace, g_sweep->fresh, &why))
        << "the reference differs from a fresh process's trace: " << why;
  }
  void TearDown() override { host::reset_host_state(); }

  host::MexFunction entry_ = nullptr;
};

TEST_P(FaultSweep, EveryMatlabCallFailsCleanly) {
  const Scenario& scenario = GetParam();
  const Trace& reference = g_sweep->reference.trace;
  std::vector<FaultPoint> points;
  const host::faults::Kind kinds[] = {host::faults::kFail, host::faults::kNothing,
                                      host::faults::kWrongValue};
  host::reset_host_state();
  RunReport clean;
  std::vector<MatlabCall> calls = census([&] { clean = scenario.run(entry_); });
  ASSERT_EQ(clean.completed, !scenario.clean_run_fails) << clean.error;
  if (scenario.clean_run_fails) {
    ASSERT_NE(clean.error.find(kNonFinite), std::string::npos) << clean.error;
  }
  EXPECT_EQ(clean.leaked_temporaries, 0);
  if (!scenario.calls_matlab) {
    for (const MatlabCall& call : calls) ADD_FAILURE() << "a MATLAB call: " << call.site;
  } else {
    ASSERT_FALSE(calls.empty()) << "the scenario reaches no fault point";
  }
  // Every call site has its reviewed outcome in the table.
  for (const MatlabCall& call : calls) {
    ASSERT_NE(expectation_for(call.site), nullptr)
        << "the call site \"" << call.site << "\" is not in the table of expectations";
  }

  for (bool persistent : {false, true}) {
    for (host::faults::Kind kind : kinds) {
      for (long n = 1;; ++n) {
        SCOPED_TRACE(std::string(kind_name(kind)) +
                     (persistent ? " (persistent)" : " (transient)") + ", call " +
                     std::to_string(n));
        host::reset_host_state();
        const long arrays_before = host::live_arrays();
        host::faults::arm(n, kind, persistent);
        RunReport r = scenario.run(entry_);
        const bool fired = host::faults::fired();
        host::faults::disarm();
        if (!fired) {
          EXPECT_GT(n, static_cast<long>(calls.size())) << "a call of the census was not reached";
          break;
        }
        ASSERT_LE(n, static_cast<long>(calls.size())) << "more MATLAB calls than the clean run";
        const std::string& site = calls[static_cast<std::size_t>(n - 1)].site;

        EXPECT_EQ(host::live_arrays(), arrays_before) << site << ": MATLAB arrays left alive";
        EXPECT_EQ(host::lock_count(), 0) << site << ": a lock is still held";
        EXPECT_EQ(sfrt_current_trap(), nullptr) << site << ": an error trap is still installed";
        EXPECT_EQ(r.leaked_temporaries, 0) << site << ": a MEX call leaked temporaries";

        // The message: the site's own for a transient fault. A persistent one
        // also faults every later call, and an absorbed answer may change which
        // calls come later, so its message is that of one of the later sites
        // whose fault is not absorbed; when all are absorbed the run completes.
        std::vector<const char*> accepted;
        for (std::size_t i = static_cast<std::size_t>(n - 1); i < calls.size(); ++i) {
          const char* text = expected_outcome(*expectation_for(calls[i].site), kind);
          if (!persistent) {
            if (text != kCompletes) accepted.push_back(text);
            break;
          }
          if (text != kCompletes) accepted.push_back(text);
        }
        if (scenario.clean_run_fails && accepted.empty()) accepted.push_back(kNonFinite);
        if (accepted.empty()) {
          EXPECT_TRUE(r.completed) << site << ": the fault should be absorbed, got: " << r.error;
        } else {
          EXPECT_FALSE(r.completed) << site << ": the fault went unreported";
          bool found = false;
          for (const char* text : accepted)
            found = found || r.error.find(text) != std::string::npos;
          EXPECT_TRUE(found) << site << ": expected a message with \"" << accepted.front()
                             << "\", got: " << r.error;
        }
        if (r.completed && !r.trace.empty()) {
          std::string why;
          EXPECT_TRUE(same_bits(r.trace, reference, &why)) << site << ": " << why;
        }

        // The library is as good as new.
        RunReport after = run_default_simulation(entry_);
        EXPECT_TRUE(after.completed) << site << ": the next simulation failed: " << after.error;
        std::string why;
        EXPECT_TRUE(same_bits(after.trace, reference, &why))
            << site << ": the next simulation differs: " << why;
        EXPECT_EQ(host::live_arrays(), arrays_before);
        EXPECT_EQ(host::lock_count(), 0);

        points.push_back({scenario.name, site, kind_name(kind), outcome_text(r), persistent, n});
        if (HasFatalFailure()) return;
      }
    }
  }

  // What the sweep reached, grouped by site and kind.
  std::map<std::string, std::set<std::string>> grouped;
  for (const FaultPoint& p : points) {
    grouped[p.site + " | " + p.kind].insert((p.persistent ? "persistent: " : "transient: ") +
                                            p.outcome);
  }
  std::printf("%s: %zu fault points\n", scenario.name, points.size());
  for (const auto& [key, outcomes] : grouped) {
    std::printf("  %s\n", key.c_str());
    for (const std::string& o : outcomes) std::printf("      %s\n", o.c_str());
  }
  g_sweep->points.insert(g_sweep->points.end(), points.begin(), points.end());
}

std::string scenario_name(const ::testing::TestParamInfo<Scenario>& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultSweep, ::testing::ValuesIn(kScenarios), scenario_name);

}  // namespace
}  // namespace robustness
