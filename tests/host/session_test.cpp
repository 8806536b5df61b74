// Calling mexFunction as the platform does: what a call gets, what it hands
// back, and the temporaries it leaves behind.
#include <string>
#include <vector>

#include "host/standin/test_hooks.h"
#include "tests/host/host_test_support.h"

namespace {

using SessionTest = HostTest;

mxArray* g_dropped = nullptr;
mxArray* g_replaced = nullptr;  // a value a setter took out of its slot

struct LeakCase {
  const char* what;
  host::MexFunction entry;
  // Number of temporaries the host should report for the call, which can be lower than the number
  // of arrays still alive.
  long leaked;
};

TEST_F(SessionTest, ArraysMadeDuringACallAndNotReleasedAreLeaks) {
  const LeakCase cases[] = {
      {"dropped",
       [](int, mxArray*[], int, const mxArray*[]) { g_dropped = mxCreateDoubleScalar(1); }, 1},
      {"destroyed",
       [](int, mxArray*[], int, const mxArray*[]) { mxDestroyArray(mxCreateDoubleScalar(1)); }, 0},
      {"persistent",
       [](int, mxArray*[], int, const mxArray*[]) {
         g_dropped = mxCreateDoubleScalar(1);
         mexMakeArrayPersistent(g_dropped);
       },
       0},
      {"attached to a dropped cell",
       [](int, mxArray*[], int, const mxArray*[]) {
         g_dropped = mxCreateCellMatrix_700(1, 1);
         mxSetCell_700(g_dropped, 0, mxCreateDoubleScalar(1));
       },
       1},
      {"a result",
       [](int, mxArray* plhs[], int, const mxArray*[]) { plhs[0] = mxCreateDoubleScalar(1); }, 0},
      {"a MATLAB call's result, destroyed",
       [](int, mxArray*[], int, const mxArray*[]) {
         mxArray* out = nullptr;
         mexCallMATLAB(1, &out, 0, nullptr, "answer");
         mxDestroyArray(out);
       },
       0},
      {"a MATLAB call's result, dropped",
       [](int, mxArray*[], int, const mxArray*[]) {
         mexCallMATLAB(1, &g_dropped, 0, nullptr, "answer");
       },
       1},
      // The setters leave the value they replace to the caller, as the platform does.
      {"replaced in a persistent cell, dropped",
       [](int, mxArray*[], int, const mxArray*[]) {
         g_dropped = mxCreateCellMatrix_700(1, 1);
         mexMakeArrayPersistent(g_dropped);
         mxSetCell_700(g_dropped, 0, mxCreateDoubleScalar(1));
         g_replaced = mxGetCell_700(g_dropped, 0);
         mxSetCell_700(g_dropped, 0, mxCreateDoubleScalar(2));
       },
       1},
      {"replaced in a persistent struct, destroyed",
       [](int, mxArray*[], int, const mxArray*[]) {
         const char* names[] = {"f"};
         g_dropped = mxCreateStructMatrix_730(1, 1, 1, names);
         mexMakeArrayPersistent(g_dropped);
         mxSetField_730(g_dropped, 0, "f", mxCreateDoubleScalar(1));
         mxArray* old = mxGetField_700(g_dropped, 0, "f");
         mxSetField_730(g_dropped, 0, "f", mxCreateDoubleScalar(2));
         mxDestroyArray(old);
       },
       0},
      {"a MATLAB function's own leak",
       [](int, mxArray*[], int, const mxArray*[]) {
         mexCallMATLAB(0, nullptr, 0, nullptr, "leaky");
       },
       1},
  };
  mxArray* leaked_by_function = nullptr;
  host::register_function(
      "answer", [](int, mxArray* plhs[], int, mxArray*[]) { plhs[0] = mxCreateDoubleScalar(42); });
  host::register_function("leaky", [&](int, mxArray*[], int, mxArray*[]) {
    leaked_by_function = mxCreateDoubleScalar(1);
  });
  for (const LeakCase& c : cases) {
    SCOPED_TRACE(c.what);
    g_dropped = nullptr;
    g_replaced = nullptr;
    leaked_by_function = nullptr;
    mxArray* result = nullptr;
    host::MexOutcome outcome = host::call_command(c.entry, 1, &result, 0, nullptr);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.leaked_temporaries, c.leaked);
    mxDestroyArray(result);
    mxDestroyArray(g_dropped);
    mxDestroyArray(g_replaced);
    mxDestroyArray(leaked_by_function);
    EXPECT_EQ(host::live_arrays(), arrays_at_start_);
  }
}

TEST_F(SessionTest, LeaksAreReportedOnceAndArraysMadeOutsideCallsAreNotTemporaries) {
  mxArray* outside = mxCreateDoubleScalar(1);
  host::MexOutcome first = host::call_in_mex_context([] { g_dropped = mxCreateDoubleScalar(2); });
  EXPECT_EQ(first.leaked_temporaries, 1);
  host::MexOutcome second = host::call_in_mex_context([] {});
  // The array from the first call is still alive here, yet the second call reports 0: a call
  // answers only for what was made while it ran. `outside` is in neither count for the same
  // reason.
  EXPECT_EQ(second.leaked_temporaries, 0);
  mxDestroyArray(outside);
  mxDestroyArray(g_dropped);
}

TEST_F(SessionTest, AFailedCallDestroysItsResultsAndReportsTheError) {
  mxArray* results[2] = {nullptr, nullptr};
  host::MexOutcome outcome = host::call_command(
      [](int, mxArray* plhs[], int, const mxArray*[]) {
        // The slot is filled before the error, so the host has to destroy this array itself. The
        // caller sees null and the leak count stays 0.
        plhs[0] = mxCreateDoubleScalar(1);
        mexErrMsgIdAndTxt("Test:failed", "command failed");
      },
      2, results, 0, nullptr);
  EXPECT_FALSE(outcome.ok);
  // The outcome keeps text and identifier apart, while the runtime's trapped call joins them into
  // one text with a colon.
  EXPECT_EQ(outcome.error, "command failed");
  EXPECT_EQ(outcome.identifier, "Test:failed");
  EXPECT_EQ(results[0], nullptr);
  EXPECT_EQ(outcome.leaked_temporaries, 0);
}

TEST_F(SessionTest, CommandCallsPassTheirArgumentsAndReturnTheResults) {
  mxArray* command = mxCreateString("sf_get_check_sum");
  const mxArray* prhs[1] = {command};
  mxArray* plhs[2] = {nullptr, nullptr};
  host::MexOutcome outcome = host::call_command(
      [](int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
        if (nlhs == 2 && nrhs == 1) {
          // The argument stays the caller's, so the entry returns a copy; handing back prhs[0]
          // itself would make the test destroy one array twice.
          plhs[0] = mxDuplicateArray(prhs[0]);
          plhs[1] = mxCreateDoubleScalar(nrhs);
        }
      },
      2, plhs, 1, prhs);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(text_of(plhs[0]), "sf_get_check_sum");
  EXPECT_EQ(mxGetScalar(plhs[1]), 1.0);
  for (mxArray* a : {plhs[0], plhs[1], command}) mxDestroyArray(a);
}

// What the model library's entry saw in a run-time call.
struct MethodCall {
  int nlhs = 0, nrhs = 0;
  SimBlock* block = nullptr;
  double code = 0;
  std::vector<mwSize> first_three_sizes;
  std::string fifth;
};
// Global because the entry is a plain function with no context argument. It is overwritten by each
// call, so a test reads it before making the next one.
MethodCall g_seen;

void recording_entry(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  g_seen = MethodCall{};
  g_seen.nlhs = nlhs;
  g_seen.nrhs = nrhs;
  // The block travels in plhs[1], although nlhs is -1 in such a call. The slot must be read
  // whatever nlhs says.
  g_seen.block = ssBlockFromArray(plhs[1]);
  for (int i = 0; i < 3; ++i) g_seen.first_three_sizes.push_back(mxGetNumberOfElements(prhs[i]));
  g_seen.code = mxGetScalar(prhs[3]);
  // Only the call that sets a state passes a fifth argument. Reading prhs[4] without this test
  // would run past the four arguments of the other calls.
  if (nrhs > 4) g_seen.fifth = text_of(prhs[4]);
  // The state goes into plhs[0], and only for this code, as the other method calls have no one to
  // collect a result.
  if (g_seen.code == static_cast<double>(kMethodGetSimState)) plhs[0] = mxCreateString("state");
}

TEST_F(SessionTest, MethodCallsCarryTheBlockAndTheCode) {
  auto block = host::make_block({});
  // The fraction is deliberate test data: 111.7 must arrive as it is, so the host may not round or
  // cut the code on the way.
  host::MexOutcome outcome = host::call_method(recording_entry, block.get(), 111.7);
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(g_seen.nlhs, -1);
  EXPECT_EQ(g_seen.nrhs, 4);
  EXPECT_EQ(g_seen.block, block.get());
  EXPECT_EQ(g_seen.code, 111.7);
  EXPECT_EQ(g_seen.first_three_sizes, (std::vector<mwSize>{0, 0, 0}));
  EXPECT_EQ(outcome.leaked_temporaries, 0);

  mxArray* state = nullptr;
  outcome = host::call_get_sim_state(recording_entry, block.get(), &state);
  EXPECT_EQ(g_seen.code, static_cast<double>(kMethodGetSimState));
  EXPECT_EQ(text_of(state), "state");
  EXPECT_EQ(outcome.leaked_temporaries, 0);  // the state is the caller's

  // The state is only lent to the call as its fifth argument. It is read again afterwards and
  // destroyed by the test.
  outcome = host::call_set_sim_state(recording_entry, block.get(), state);
  EXPECT_EQ(g_seen.code, static_cast<double>(kMethodSetSimState));
  EXPECT_EQ(g_seen.nrhs, 5);
  EXPECT_EQ(g_seen.fifth, "state");
  EXPECT_EQ(text_of(state), "state");  // still the caller's
  mxDestroyArray(state);

  // A record made without make_block still reaches the library.
  SimBlock bare;
  host::call_method(recording_entry, &bare, kMethodOutputs);
  EXPECT_EQ(g_seen.block, &bare);
}

// A call that runs a call of the same block inside it (a MATLAB function of
// the host driving the block again): each sees its own code, and the outer
// call's arguments are as they were when the inner one returns.
struct NestedCodes {
  double inner = 0, outer_before = 0, outer_after = 0;
  // Sum of the three element counts, so 0 means that all three arguments are still empty.
  mwSize outer_empty_sizes = 0;
};
NestedCodes g_nested;
SimBlock* g_nested_block = nullptr;

void nesting_entry(int, mxArray*[], int, const mxArray* prhs[]) {
  const double code = mxGetScalar(prhs[3]);
  // This branch ends the recursion: the nested call below uses another code than kMethodOutputs,
  // so the depth stops at two.
  if (code != static_cast<double>(kMethodOutputs)) {
    g_nested.inner = code;
    return;
  }
  g_nested.outer_before = code;
  host::call_method(nesting_entry, g_nested_block, kMethodInitializeConditions);
  // The same prhs[3] is read again. Had the nested call written its code into the outer call's
  // array, this would give the inner code.
  g_nested.outer_after = mxGetScalar(prhs[3]);
  for (int i = 0; i < 3; ++i) g_nested.outer_empty_sizes += mxGetNumberOfElements(prhs[i]);
}

TEST_F(SessionTest, ACallInsideACallOfTheSameBlockKeepsTheOuterArguments) {
  auto block = host::make_block({});
  g_nested_block = block.get();
  // The second round shows that the first one gave the block's arguments back, for the nested call
  // as well as the outer one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    g_nested = NestedCodes{};
    host::MexOutcome outcome = host::call_method(nesting_entry, block.get(), kMethodOutputs);
    EXPECT_TRUE(outcome.ok);
    EXPECT_EQ(outcome.leaked_temporaries, 0);
    EXPECT_EQ(g_nested.outer_before, static_cast<double>(kMethodOutputs));
    EXPECT_EQ(g_nested.inner, static_cast<double>(kMethodInitializeConditions));
    EXPECT_EQ(g_nested.outer_after, static_cast<double>(kMethodOutputs));
    EXPECT_EQ(g_nested.outer_empty_sizes, 0u);
  }
  // The block's own arguments were free again after each round.
  g_nested = NestedCodes{};
  // Any code but kMethodOutputs takes the early return, so this is a single call with no nesting.
  host::call_method(nesting_entry, block.get(), kMethodTerminate);
  EXPECT_EQ(g_nested.inner, static_cast<double>(kMethodTerminate));
  // The block is destroyed at the end of the test, so the global must not keep pointing at it.
  g_nested_block = nullptr;
}

TEST_F(SessionTest, LocksCountAndUnlockStopsAtZero) {
  int base = host::lock_count();
  mexLock();
  mexLock();
  EXPECT_TRUE(mexIsLocked());
  EXPECT_EQ(host::lock_count(), base + 2);
  while (mexIsLocked()) mexUnlock();
  // One unlock more than there were locks: the count must stay at 0 and not go negative, or a
  // later mexLock would not lock.
  mexUnlock();
  EXPECT_EQ(host::lock_count(), 0);
}

TEST_F(SessionTest, PrintFormatsAndGivesTheCharactersPrinted) {
  testing::internal::CaptureStdout();
  const int printed = mexPrintf("%s %d%%\n", "step", 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "step 7%\n");
  EXPECT_EQ(printed, 8);
}

TEST_F(SessionTest, TheModelLibraryStaysLoadedWhileLocked) {
  host::ModelLibrary missing;
  std::string error;
  // A failed open is told by the return value and the text, and leaves the entry null.
  EXPECT_FALSE(missing.open("/nonexistent/Varnholt_sfun.mexa64", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(missing.entry(), nullptr);

  // By default the model library is the one beside the host library.
  host::ModelLibrary library;
  // ASSERT, because the call further down would go through a null entry if the library had not
  // opened.
  ASSERT_TRUE(library.open(host::ModelLibrary::default_path(), &error)) << error;
  EXPECT_NE(library.entry(), nullptr);
  // A MATLAB error raised in the host crosses the loaded library's frames
  // back to the host's call.
  mxArray* command = mxCreateString("no_such_command");
  const mxArray* prhs[1] = {command};
  host::MexOutcome outcome = host::call_command(library.entry(), 0, nullptr, 1, prhs);
  // The argument remains the caller's even when the call ends in an error.
  mxDestroyArray(command);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "Unsuccessful command.");
  mexLock();
  // A refused close changes nothing: the entry stays usable. Once the lock is gone the same call
  // succeeds and clears it.
  EXPECT_FALSE(library.close());
  EXPECT_NE(library.entry(), nullptr);
  mexUnlock();
  EXPECT_TRUE(library.close());
  EXPECT_EQ(library.entry(), nullptr);
}

}  // namespace
