// The command router through mexFunction: what it refuses with "Unsuccessful
// command.", the unlock command, the debugger's commands handed on, and that a
// declined command leaves no array behind.
#include "host/runtime/mex.h"
#include "tests/e2e/model_fixture.h"

namespace e2e {
namespace {

constexpr char kUnsuccessful[] = "Unsuccessful command.";

class RouterTest : public ModelTest {};

struct RefusedCase {
  const char* what;
  std::vector<std::string> texts;
};

TEST_F(RouterTest, CommandsNoHandlerTakesAreUnsuccessful) {
  const RefusedCase cases[] = {
      {"no such command", {"sf_get_checksum"}},
      {"unlock with trailing characters", {"sf_mex_unlockX"}},
      {"check sum with trailing characters", {"sf_get_check_sum_now"}},
      {"a prefix of a command", {"sf_mex_unl"}},
      {"letter case differs", {"SF_MEX_UNLOCK"}},
      {"autoinheritance with three arguments", {"get_autoinheritance_info", "Varnholt", "1"}},
      {"autoinheritance for another model",
       {"get_autoinheritance_info", "Other", "1", "Mh9XJCXlJ7egoxlpbLzT4G"}},
      {"autoinheritance for a longer model name",
       {"get_autoinheritance_info", "VarnholtX", "1", "Mh9XJCXlJ7egoxlpbLzT4G"}},
      {"resolved functions with two arguments", {"get_eml_resolved_functions_info", "Varnholt"}},
      {"resolved functions for another model", {"get_eml_resolved_functions_info", "Arm", "1"}},
      {"resolved functions, command with trailing characters",
       {"get_eml_resolved_functions_info2", "Varnholt", "1"}},
      // Declined by every check-sum answer: a kind that is not exact, or
      // "chart" without its number. The matrix made for the answer is destroyed.
      {"check sum of an unknown kind", {"sf_get_check_sum", "Machine"}},
      {"check sum of a chart without its number", {"sf_get_check_sum", "chart"}},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.what);
    mxArray* result = nullptr;
    host::MexOutcome outcome = command(c.texts, 1, &result);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, kUnsuccessful);
    EXPECT_EQ(result, nullptr);
  }
}

TEST_F(RouterTest, ArgumentsOfTheWrongClassAreUnsuccessful) {
  mxArray* number = mxCreateDoubleScalar(3);
  mxArray* name = mxCreateString("get_autoinheritance_info");
  mxArray* chart = mxCreateDoubleScalar(1);
  const std::vector<std::vector<const mxArray*>> cases = {
      {},                            // no argument at all
      {number},                      // a number in place of the command
      {name, number, chart, chart},  // the model name is not text
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size());
    host::MexOutcome outcome = command_args(args, 1, nullptr);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, kUnsuccessful);
  }
  for (mxArray* a : {number, name, chart}) mxDestroyArray(a);
}

TEST_F(RouterTest, UnlockReleasesEveryLockAndAnswersNothing) {
  for (int locks : {0, 1, 3}) {
    SCOPED_TRACE(locks);
    for (int i = 0; i < locks; ++i) mexLock();
    mxArray* result = nullptr;
    host::MexOutcome outcome = command({"sf_mex_unlock"}, 1, &result);
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(result, nullptr);
    EXPECT_FALSE(mexIsLocked());
  }
}

TEST_F(RouterTest, DebuggerCommandsReachTheRuntime) {
  BlockPtr b = block(1);
  start(b.get());
  mxArray* result = nullptr;
  host::MexOutcome outcome = command({"sf_debug_api", "instances"}, 1, &result);
  EXPECT_TRUE(outcome.ok) << outcome.error;
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(mxGetScalar(result), 1.0);
  mxDestroyArray(result);
  terminate(b.get());
}

}  // namespace
}  // namespace e2e
