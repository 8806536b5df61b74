// The MATLAB calls a block's set-up makes, in order and with their arguments,
// interleaved with the host requests made between them: the chart look-up,
// the optimization queries of code generation, and the simulation-state
// conversions. Each call is written out as MATLAB would show it.
#include <cstdio>

#include "host/standin/default_functions.h"
#include "host/standin/test_hooks.h"
#include "tests/e2e/model_fixture.h"

namespace e2e {
namespace {

// Records the MATLAB calls and host requests a block causes as one list of texts, which the tests
// compare with the list they expect. The fixture puts a logging wrapper around `sf` and
// `sfprivate`: it first appends the block's new requests, then the call as `describe` renders it,
// and then runs the host's own function. Requests enter the log only while `watched_` points at a
// block, and those made after the last call need an explicit `note_requests`.
std::string number_text(double value) {
  char number[32];
  std::snprintf(number, sizeof number, "%g", value);
  return number;
}

// A short MATLAB-like text of one argument.
std::string describe(const mxArray* a) {
  if (a == nullptr) return "<none>";
  if (mxIsChar(a)) {
    char* text = mxArrayToString(a);
    std::string s = "'" + std::string(text) + "'";
    mxFree(text);
    return s;
  }
  // Structs show their field names without values, and cells below only their element count, so
  // `struct(model)` in an expected text says nothing about the contents.
  if (mxIsStruct(a)) {
    std::string s = "struct(";
    for (int f = 0; f < mxGetNumberOfFields(a); ++f) {
      s += (f > 0 ? "," : "") + std::string(mxGetFieldNameByNumber(a, f));
    }
    return s + ")";
  }
  if (mxIsCell(a)) return "cell(" + std::to_string(mxGetNumberOfElements(a)) + ")";
  if (mxGetNumberOfElements(a) == 0) return "[]";
  // An array of several elements shows its first one only; `%g` writes 1.0 as `1`.
  return number_text(mxGetScalar(a));
}

class MatlabCallOrderTest : public ModelTest {
 protected:
  void SetUp() override {
    // The base set-up resets the host state, so the wrappers are installed after it.
    ModelTest::SetUp();
    watch("sf", host::sf_function);
    watch("sfprivate", host::sfprivate_function);
  }

  // Logs every call of `name`, preceded by the host requests of the watched
  // block since the previous call (the handle look-up, request 21, left out).
  void watch(const std::string& name, void (*function)(int, mxArray*[], int, mxArray*[])) {
    host::register_function(
        name, [this, name, function](int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
          note_requests();
          std::string call = name + "(";
          for (int i = 0; i < nrhs; ++i) call += (i > 0 ? ", " : "") + describe(prhs[i]);
          log_.push_back(call + ")");
          function(nlhs, plhs, nrhs, prhs);
        });
  }

  void note_requests() {
    if (watched_ == nullptr) return;
    // `seen_requests_` is kept between calls, so each request is looked at once: with 5 requests
    // recorded and 3 seen, only the last two are considered.
    for (; seen_requests_ < watched_->requests.size(); ++seen_requests_) {
      const int code = watched_->requests[seen_requests_].code;
      if (code != 21) log_.push_back("request " + std::to_string(code));
    }
  }

  std::vector<std::string> log_;
  // Not owned. Null means that MATLAB calls are logged without any requests.
  SimBlock* watched_ = nullptr;
  std::size_t seen_requests_ = 0;
};

TEST_F(MatlabCallOrderTest, CodeGenerationQueriesInTheirOrderWithTheChartsOwnValues) {
  host::set_optimization_answer("chart_inlinable", host::keep(mxCreateDoubleScalar(1)));
  host::set_optimization_answer("gatewayCannotBeInlinedMultipleTimes",
                                host::keep(mxCreateDoubleScalar(1)));
  host::set_optimization_answer("expressionable_inputs", host::keep(mxCreateDoubleScalar(1)));
  host::set_optimization_answer("reusable_outputs", host::keep(mxCreateDoubleScalar(1)));
  host::set_optimization_answer("requiredStackSize", host::keep(mxCreateDoubleScalar(64)));
  BlockPtr b = block(2);
  b->sim_mode = 2;
  b->codegen_kind = 4;
  // The queries name the chart's own specialization, whatever the block's is.
  b->specialization = "theBlocksOwnSpecializ";
  watched_ = b.get();
  method(b.get(), kMethodSetWorkWidths);
  note_requests();

  const std::string handle = number_text(b->handle);
  const std::string query =
      "sf('Private', 'rtw_optimization_info', struct(model), 2, "
      "'m2oFztppKEcx6jIUmBFzyG', ";
  const std::vector<std::string> expected = {
      "sfprivate('get_sfun_block_specialization', " + handle + ", 1)",
      "sfprivate('get_machine_and_chart_file_number', " + handle + ")",
      "sf('Private', 'preload_infomatman_for_rtw_optimization_info', 'Varnholt', 'Varnholt')",
      query + "'chart_inlinable')",
      "request 31",
      query + "'RTWCG')",
      "request 92",
      "request 93",
      query + "'gatewayCannotBeInlinedMultipleTimes')",
      "request 98",
      query + "'expressionable_inputs')",
      query + "'reusable_outputs')",
      query + "'dworkInfo')",
      "sf('Private', 'rtw_optimization_info', struct(model), 0, '', 'machineDataVarInfo')",
      "sf('RegisterMachineParentedDataDwork', struct(ptr), [])",
      query + "'requiredStackSize')",
      "request 203",
      "request 197",
  };
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(b->output_reusable, (std::vector<int>{-1, 1})) << "chart 2 has one output to mark";
  EXPECT_EQ(b->input_expressionable, (std::vector<int>{1}));
  watched_ = nullptr;
  terminate(b.get());
}

TEST_F(MatlabCallOrderTest, SimulationStateConversionsNameTheBlockAndTheDescription) {
  BlockPtr b = block(3);
  start(b.get());
  // Drops the calls logged by the start sequence, so the indices below count from the first
  // conversion.
  log_.clear();
  mxArray* state = nullptr;
  host::MexOutcome saved = host::call_get_sim_state(entry(), b.get(), &state);
  ASSERT_TRUE(saved.ok) << saved.error;
  host::MexOutcome restored = host::call_set_sim_state(entry(), b.get(), state);
  EXPECT_TRUE(restored.ok) << restored.error;
  mxDestroyArray(state);

  const std::string handle = number_text(b->handle);
  const std::string decode =
      "sf('mxDecode', '100 S1x4'type','srcId','name','auxInfo'{{M[1],M[7],T\"x\",},"
      "{M[1],M[8],T\"y\",},{M[1],M[5],T\"z\",},{M[8],M[0],T\"is_active_c3_Varnholt\",}}')";
  // Two calls for saving and two for restoring: the description is decoded, then the state
  // converted. An assertion, since the lines below index the log.
  ASSERT_EQ(log_.size(), 4u);
  EXPECT_EQ(log_[0], decode);
  EXPECT_EQ(log_[1], "sfprivate('chart_simctx_raw2high', " + handle +
                         ", cell(4), struct(chartChecksum,varInfo))");
  EXPECT_EQ(log_[2], decode);
  // `rfind` with position 0 tests for a prefix; the field names of the state struct between this
  // prefix and the ending checked below are left open.
  EXPECT_EQ(log_[3].rfind("sfprivate('chart_simctx_high2raw', " + handle + ", struct(", 0), 0u)
      << log_[3];
  EXPECT_NE(log_[3].find("), struct(chartChecksum,varInfo))"), std::string::npos) << log_[3];
  terminate(b.get());
}

}  // namespace
}  // namespace e2e
