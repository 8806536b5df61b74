// The runtime's error trap and error text: raising jumps to the innermost
// trap, without one it is a MATLAB error, and a MATLAB error passing a trap
// leaves no dangling trap behind.
#include <string>

#include "tests/host/host_test_support.h"

namespace {

using TrapsTest = HostTest;

TEST_F(TrapsTest, ARaiseComesBackToItsTrapWithTheFormattedText) {
  bool after_raise = false;
  EXPECT_EQ(trapped([&] {
              sfrt_raise_error("step %d of %s", 7, "chart");
              after_raise = true;
            }),
            "step 7 of chart");
  EXPECT_FALSE(after_raise);
  EXPECT_EQ(trapped([] {}), kReturned);
  EXPECT_EQ(sfrt_current_trap(), nullptr);
}

TEST_F(TrapsTest, NestedTrapsEachCatchTheirOwnRaise) {
  std::string inner_result;
  std::string outer = trapped([&] {
    SfrtTrap* outer_trap = sfrt_current_trap();
    inner_result = trapped([] { sfrt_raise_error("inner"); });
    // the inner call put the outer trap back
    EXPECT_EQ(sfrt_current_trap(), outer_trap);
    sfrt_raise_error("outer");
  });
  EXPECT_EQ(inner_result, "inner");
  EXPECT_EQ(outer, "outer");
}

TEST_F(TrapsTest, ARaiseAimedAtAnOuterTrapPassesAnInnerProtectedCall) {
  std::string inner_result = "not set";
  std::string outer = trapped([&] {
    SfrtTrap* outer_trap = sfrt_current_trap();
    inner_result = trapped([outer_trap] {
      sfrt_install_trap(outer_trap);  // the inner trap is no longer current
      sfrt_raise_error("for the outer trap");
    });
  });
  EXPECT_EQ(inner_result, "not set");
  EXPECT_EQ(outer, "for the outer trap");
}

// Each trap record keeps the one it replaced: whatever way a protected call
// ends, the trap current before it is current again.
TEST_F(TrapsTest, EveryWayOutOfAProtectedCallPutsThePreviousTrapBack) {
  struct Case {
    const char* what;
    void (*body)(void*);
    int raised;
  };
  const Case cases[] = {
      {"returned", [](void*) {}, 0},
      {"raised to its own trap", [](void*) { sfrt_raise_error("inner"); }, 1},
      {"a MATLAB error passed", [](void*) { mexErrMsgIdAndTxt("Test:inner", "passes"); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SfrtTrap* outer_trap = nullptr;
    int inner_raised = -1;
    bool matlab_error_passed = false;
    const std::string outer = trapped([&] {
      outer_trap = sfrt_current_trap();
      try {
        SfrtTrap inner;
        inner_raised = sfrt_protected_call(&inner, c.body, nullptr);
      } catch (...) {  // the host's MATLAB error, on its way to the host's call
        matlab_error_passed = true;
      }
      EXPECT_EQ(sfrt_current_trap(), outer_trap);
      sfrt_raise_error("outer");
    });
    EXPECT_EQ(outer, "outer") << "the outer trap still catches its own raise";
    EXPECT_NE(outer_trap, nullptr);
    EXPECT_EQ(inner_raised, c.raised);
    EXPECT_EQ(matlab_error_passed, c.raised == -1);
    EXPECT_EQ(sfrt_current_trap(), nullptr);
  }
}

TEST_F(TrapsTest, TheBodyGetsItsContext) {
  struct Counter {
    int calls = 0;
  } counter;
  SfrtTrap trap;
  EXPECT_EQ(sfrt_protected_call(
                &trap, +[](Counter* c) { ++c->calls; }, &counter),
            0);
  EXPECT_EQ(counter.calls, 1);
  const char* const text = "raised with the context's text";
  EXPECT_EQ(sfrt_protected_call(
                &trap, +[](const char* t) { sfrt_raise_error("%s", t); }, text),
            1);
  EXPECT_STREQ(sfrt_error_text(), text);
  EXPECT_EQ(sfrt_protected_call(&trap, nullptr, nullptr), 0) << "no body, nothing raised";
  EXPECT_EQ(sfrt_current_trap(), nullptr);
}

TEST_F(TrapsTest, WithoutATrapARaiseIsAMatlabError) {
  host::MexOutcome outcome = host::call_in_mex_context([] { sfrt_raise_error("no trap: %d", 3); });
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "no trap: 3");
  EXPECT_EQ(outcome.identifier, "");
  EXPECT_STREQ(sfrt_error_text(), "no trap: 3");
}

TEST_F(TrapsTest, TheErrorTextIsCutToItsSize) {
  std::string longer(5000, 'e');
  EXPECT_EQ(trapped([&] { sfrt_raise_error("%s", longer.c_str()); }),
            std::string(kSfrtErrorTextSize - 1, 'e'));
  host::MexOutcome outcome =
      host::call_in_mex_context([&] { sfrt_raise_error("%s", longer.c_str()); });
  EXPECT_EQ(outcome.error.size(), static_cast<std::size_t>(kSfrtErrorTextSize - 1));
}

TEST_F(TrapsTest, RaisingTheErrorTextItselfKeepsIt) {
  EXPECT_EQ(trapped([] {
              (void)trapped([] { sfrt_raise_error("first failure"); });
              sfrt_raise_error("%s", sfrt_error_text());
            }),
            "first failure");
}

TEST_F(TrapsTest, ResetAndClearEmptyTheErrorState) {
  (void)trapped([] { sfrt_raise_error("left over"); });
  EXPECT_STREQ(sfrt_error_text(), "left over");
  sfrt_clear_error_text();
  EXPECT_STREQ(sfrt_error_text(), "");
  SfrtTrap trap;
  sfrt_install_trap(&trap);
  sfrt_reset_error_state();
  EXPECT_EQ(sfrt_current_trap(), nullptr);
}

// An entry point that runs a trapped body whose MATLAB call fails: the MATLAB
// error passes the trap and ends the whole call.
bool g_after_protected_call = false;
void entry_with_failing_matlab_call(int, mxArray*[], int, const mxArray*[]) {
  SfrtTrap entry_trap;  // in the frame the MATLAB error abandons
  sfrt_protected_call(
      &entry_trap, [](void*) { mexCallMATLAB(0, nullptr, 0, nullptr, "no_such_function"); },
      nullptr);
  g_after_protected_call = true;
}

TEST_F(TrapsTest, AMatlabErrorCrossingAProtectedCallEndsTheCallAndLeavesNoTrap) {
  host::MexOutcome outcome =
      host::call_command(entry_with_failing_matlab_call, 0, nullptr, 0, nullptr);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "Undefined function 'no_such_function'.");
  EXPECT_FALSE(g_after_protected_call);
  EXPECT_EQ(sfrt_current_trap(), nullptr);
  // The next raise outside a trap is a MATLAB error, not a jump into the
  // abandoned frame.
  host::MexOutcome next = host::call_in_mex_context([] { sfrt_raise_error("afterwards"); });
  EXPECT_FALSE(next.ok);
  EXPECT_EQ(next.error, "afterwards");
}

TEST_F(TrapsTest, MatlabErrorsCarryTheirIdentifier) {
  struct Case {
    void (*raise)();
    const char* identifier;
    std::string text;
  };
  const Case cases[] = {
      {[] { mexErrMsgTxt("plain"); }, "", "plain"},
      // Plain text is taken as it is; the identifier's form formats, as the platform's does.
      {[] { mexErrMsgTxt("100%s plain %d"); }, "", "100%s plain %d"},
      {[] { mexErrMsgIdAndTxt("Model:part:what", "with id"); }, "Model:part:what", "with id"},
      {[] { mexErrMsgIdAndTxt("Model:part:what", "%s %d of %.1f%%", "step", 3, 4.0); },
       "Model:part:what", "step 3 of 4.0%"},
      {[] { mexErrMsgIdAndTxt("Model:part:what", "%s", std::string(5000, 'x').c_str()); },
       "Model:part:what", std::string(5000, 'x')},  // no length limit
      {[] { host::raise_matlab_error("Host:x", "from the host"); }, "Host:x", "from the host"},
  };
  for (const Case& c : cases) {
    host::MexOutcome outcome = host::call_in_mex_context(c.raise);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.identifier, c.identifier);
    EXPECT_EQ(outcome.error, c.text);
  }
}

TEST_F(TrapsTest, FormattedErrorStatusIsCopiedIntoTheBlock) {
  auto block = host::make_block({});
  sfrt_set_error_status_formatted(block.get(), "%s in %s should never be called directly",
                                  "mdlInitializeSampleTimes", "sfc_sf");
  sfrt_set_error_status_formatted(host::make_block({}).get(), "%s", "another block");
  EXPECT_TRUE(block->has_error_status);
  EXPECT_EQ(block->error_status,
            "mdlInitializeSampleTimes in sfc_sf should never be called directly");
  EXPECT_STREQ(ssGetErrorStatus(block.get()), block->error_status.c_str());
}

}  // namespace
