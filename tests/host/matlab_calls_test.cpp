// Calls into MATLAB: registered functions, overrides, fault injection, the
// runtime's trapped call and its argument-list call.
#include <string>
#include <vector>

#include "host/standin/test_hooks.h"
#include "tests/host/host_test_support.h"

namespace {

class MatlabCallsTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    // "twice": one result, twice its numeric argument; records its calls.
    host::register_function("twice", [this](int, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
      seen.push_back(nrhs > 0 && mxIsChar(prhs[0]) ? text_of(prhs[0]) : "");
      plhs[0] = mxCreateDoubleScalar(nrhs > 0 ? 2 * mxGetScalar(prhs[0]) : 0);
    });
  }
  // One trapped call of `name` with a text argument (or none); gives the
  // failure flag and puts the result in `result`.
  int call(const char* name, const char* argument, mxArray** result, const char* second = nullptr) {
    mxArray* args[2] = {argument ? mxCreateString(argument) : nullptr,
                        second ? mxCreateString(second) : nullptr};
    int nrhs = argument ? (second ? 2 : 1) : 0;
    int failed = sfrt_call_matlab(1, result, nrhs, args, name);
    mxDestroyArray(args[0]);
    mxDestroyArray(args[1]);
    return failed;
  }
  std::vector<std::string> seen;
};

TEST_F(MatlabCallsTest, ARegisteredFunctionAnswers) {
  mxArray* in = mxCreateDoubleScalar(21);
  mxArray* out = nullptr;
  EXPECT_EQ(sfrt_call_matlab(1, &out, 1, &in, "twice"), 0);
  EXPECT_EQ(mxGetScalar(out), 42.0);
  mxDestroyArray(in);
  mxDestroyArray(out);
}

TEST_F(MatlabCallsTest, AFailureKeepsItsTextAndLeavesTheSlotEmpty) {
  host::register_function("fails_after_answering", [](int, mxArray* plhs[], int, mxArray*[]) {
    plhs[0] = mxCreateDoubleScalar(1);  // destroyed by the failing call
    host::raise_matlab_error("Test:failed", "it failed");
  });
  mxArray* out = nullptr;
  // The function had already filled its slot when it raised. The caller still sees null and has
  // nothing to destroy; an array left over would show in the count taken at TearDown.
  EXPECT_EQ(call("fails_after_answering", nullptr, &out), 1);
  EXPECT_EQ(out, nullptr);
  EXPECT_STREQ(sfrt_error_text(), "Test:failed: it failed");
  // An unknown name is also reported through the flag, not as a MATLAB error that leaves the test,
  // and its text replaces the one kept from the failure before.
  EXPECT_EQ(call("nowhere", nullptr, &out), 1);
  EXPECT_STREQ(sfrt_error_text(), "Undefined function 'nowhere'.");
}

TEST_F(MatlabCallsTest, OverridesFailAnswerNothingOrAChosenValue) {
  // The test keeps its own share of this array for all three rounds, as each round hands the same
  // pointer to a new override.
  std::shared_ptr<mxArray> value = host::keep(mxCreateString("chosen"));
  struct Case {
    host::Override::Kind kind;
    int failed;
    const char* result;  // null: no result
  };
  const Case cases[] = {
      {host::Override::kFail, 1, nullptr},
      {host::Override::kNothing, 0, nullptr},
      {host::Override::kValue, 0, "chosen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    host::Override o;
    o.kind = c.kind;
    o.message = "told to fail";
    o.value = value;
    host::set_override("twice", "", o);
    mxArray* out = nullptr;
    EXPECT_EQ(call("twice", "x", &out), c.failed);
    if (c.result == nullptr) {
      EXPECT_EQ(out, nullptr);
    } else {
      ASSERT_NE(out, nullptr);
      // Were it the same array, the mxDestroyArray at the end of the round would free what `value`
      // still owns.
      EXPECT_NE(out, value.get());  // a copy, owned by the caller
      EXPECT_EQ(text_of(out), c.result);
    }
    if (c.failed) {
      EXPECT_STREQ(sfrt_error_text(), "told to fail");
    }
    mxDestroyArray(out);
  }
  EXPECT_TRUE(seen.empty());  // the function itself never ran
  host::clear_overrides();
  mxArray* out = nullptr;
  EXPECT_EQ(call("twice", "x", &out), 0);
  mxDestroyArray(out);
  // The count is 1 and not 4: the three overridden calls left no entry, and only the call after
  // clear_overrides reached the function.
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(MatlabCallsTest, OverridesMatchTheirSubcommand) {
  host::Override fail;
  host::set_override("twice", "only_this", fail);
  host::set_override("sf", "rtw_optimization_info", fail);
  host::register_function(
      "sf", [](int, mxArray* plhs[], int, mxArray*[]) { plhs[0] = mxCreateDoubleScalar(1); });
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    int failed;
  };
  const Case cases[] = {
      {"twice", "only_this", nullptr, 1},     {"twice", "other", nullptr, 0},
      {"twice", nullptr, nullptr, 0},         {"sf", "Private", "rtw_optimization_info", 1},
      {"sf", "Private", "something_else", 0}, {"sf", "rtw_optimization_info", nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.first ? c.first : "") + " " +
                 (c.second ? c.second : ""));
    mxArray* out = nullptr;
    EXPECT_EQ(call(c.name, c.first, &out, c.second), c.failed);
    mxDestroyArray(out);
  }
}

// Three MATLAB calls in a row, as a caller that survives failures makes them;
// gives what each call did: "ok", "failed", "nothing" or "wrong".
std::vector<std::string> three_calls() {
  std::vector<std::string> outcome;
  for (int i = 0; i < 3; ++i) {
    mxArray* in = mxCreateDoubleScalar(i);
    mxArray* out = nullptr;
    int failed = sfrt_call_matlab(1, &out, 1, &in, "twice");
    mxDestroyArray(in);
    if (failed) {
      outcome.push_back("failed");
    } else if (out == nullptr) {
      outcome.push_back("nothing");
    } else {
      outcome.push_back(mxIsLogical(out) && mxGetM(out) == 2 && mxGetN(out) == 2 ? "wrong" : "ok");
    }
    mxDestroyArray(out);
  }
  return outcome;
}

TEST_F(MatlabCallsTest, FaultsHitTheNthCallTransientlyOrFromThenOn) {
  using V = std::vector<std::string>;
  EXPECT_EQ(three_calls(), (V{"ok", "ok", "ok"}));
  struct Case {
    long n;
    host::faults::Kind kind;
    bool persistent;
    V expected;
  };
  // Calls are numbered from 1. With n = 2 a transient fault gives ok, failed, ok, and a persistent
  // one ok, failed, failed. With n = 4 the three calls end before the fault is due.
  const Case cases[] = {
      {1, host::faults::kFail, false, {"failed", "ok", "ok"}},
      {2, host::faults::kFail, false, {"ok", "failed", "ok"}},
      {3, host::faults::kFail, false, {"ok", "ok", "failed"}},
      {4, host::faults::kFail, false, {"ok", "ok", "ok"}},
      {2, host::faults::kFail, true, {"ok", "failed", "failed"}},
      {1, host::faults::kNothing, false, {"nothing", "ok", "ok"}},
      {2, host::faults::kWrongValue, true, {"ok", "wrong", "wrong"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    // Arming starts the count again: each round makes three calls and reads 3 afterwards, not a
    // running total. The fired flag starts afresh too, or the n = 4 row would still see it set by
    // the row before.
    host::faults::arm(c.n, c.kind, c.persistent);
    EXPECT_EQ(three_calls(), c.expected);
    EXPECT_EQ(host::faults::calls(), 3);  // each trapped call counted once
    EXPECT_EQ(host::faults::fired(), c.n <= 3);
  }
  host::faults::arm(2, host::faults::kFail, false);
  (void)three_calls();
  // Call 3 succeeded after the fault in call 2, so a successful call doesn't wipe the kept error
  // text.
  EXPECT_STREQ(sfrt_error_text(), "Injected fault in call 2 of twice");
  host::faults::disarm();
  EXPECT_EQ(host::faults::calls(), 0);
  EXPECT_FALSE(host::faults::fired());
  EXPECT_EQ(three_calls(), (V{"ok", "ok", "ok"}));
  // Calls are counted even with no fault armed.
  EXPECT_EQ(host::faults::calls(), 3);
}

TEST_F(MatlabCallsTest, MexCallDestroysItsArgumentsAndRaisesAFailure) {
  mxArray* out = nullptr;
  // Each variable argument is a pair, a kind tag and then its value, and the count before them is
  // the number of pairs. The call takes over the arrays, so the test keeps no pointer to them.
  sfrt_mex_call("twice", 1, &out, 1, kSfrtArgArray, mxCreateString("arg"));
  EXPECT_EQ(seen, std::vector<std::string>{"arg"});
  mxDestroyArray(out);
  EXPECT_EQ(host::live_arrays(), arrays_at_start_);

  host::register_function("refuses", [](int, mxArray*[], int, mxArray*[]) {
    host::raise_matlab_error("Coder:toolbox:example", "refused");
  });
  // Both arrays have to be destroyed on the failing path as well. Nothing here could release them,
  // and the fixture's count at TearDown would show them.
  EXPECT_EQ(trapped([] {
              sfrt_mex_call("refuses", 0, nullptr, 2, kSfrtArgArray, mxCreateString("a"),
                            kSfrtArgArray, mxCreateDoubleScalar(1));
            }),
            "Coder:toolbox:example: refused");
  // without a trap the kept text becomes a MATLAB error
  host::MexOutcome outcome = host::call_in_mex_context(
      [] { sfrt_mex_call("refuses", 0, nullptr, 1, kSfrtArgArray, mxCreateString("a")); });
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "Coder:toolbox:example: refused");
  // Zero shows that the argument was destroyed before the error left the call.
  EXPECT_EQ(outcome.leaked_temporaries, 0);
}

TEST_F(MatlabCallsTest, AValueLeftWithoutAResultSlotIsDestroyed) {
  // nlhs 0: the function still answers into the first slot (MATLAB's "ans").
  EXPECT_EQ(sfrt_call_matlab(0, nullptr, 0, nullptr, "twice"), 0);
  // "twice" writes plhs[0] even though the caller passed a null list, so both ways of calling must
  // lend it a slot and then destroy the value. A value left alive fails the test at TearDown.
  EXPECT_EQ(mexCallMATLAB(0, nullptr, 0, nullptr, "twice"), 0);
}

TEST_F(MatlabCallsTest, ResetBringsBackTheDefaultsAndForgetsTestFunctions) {
  host::reset_host_state();
  mxArray* out = nullptr;
  // No result comes back, so `out` stays null and needs no destroying.
  EXPECT_EQ(call("twice", nullptr, &out), 1);
  EXPECT_STREQ(sfrt_error_text(), "Undefined function 'twice'.");
}

}  // namespace
