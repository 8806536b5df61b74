// Shared fixture of the host-services tests: a clean host and debugger before
// each test, no array left behind after it, and calls of the host's MATLAB
// functions made the way the model library makes them (inside a MEX call).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/runtime/host_session.h"
#include "host/standin/test_hooks.h"

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_host_state();
    host::debugger::clear();
    host::debugger::set_observer(nullptr);
    arrays_at_start_ = host::live_arrays();
  }
  void TearDown() override {
    host::debugger::set_observer(nullptr);
    host::debugger::clear();
    host::reset_host_state();
    EXPECT_EQ(host::live_arrays(), arrays_at_start_) << "arrays left alive by the test";
  }

  // Calls MATLAB function `name` with `args` (destroyed afterwards) inside a
  // MEX call; `check` sees the result slots while they are alive, and they are
  // destroyed after it. Gives the call's outcome; a call leaves nothing behind.
  static host::MexOutcome call(const char* name, std::vector<mxArray*> args, int nlhs = 1,
                               const std::function<void(mxArray**)>& check = {}) {
    mxArray* results[4] = {nullptr, nullptr, nullptr, nullptr};
    host::MexOutcome outcome = host::call_in_mex_context([&] {
      mexCallMATLAB(nlhs, results, int(args.size()), args.data(), name);
      if (check) check(results);
      for (mxArray*& r : results) {
        mxDestroyArray(r);
        r = nullptr;
      }
    });
    for (mxArray* a : args) mxDestroyArray(a);
    EXPECT_EQ(outcome.leaked_temporaries, 0) << "a call of " << name << " left arrays";
    return outcome;
  }

  long arrays_at_start_ = 0;
};

inline mxArray* text(const char* t) { return mxCreateString(t); }
inline mxArray* number(double v) { return mxCreateDoubleScalar(v); }

inline std::string text_of(const mxArray* a) {
  char* t = mxArrayToString(a);
  if (t == nullptr) return "<not text>";
  std::string s = t;
  mxFree(t);
  return s;
}

inline double scalar_field(const mxArray* s, mwIndex i, const char* field) {
  const mxArray* f = mxGetField_700(s, i, field);
  return f != nullptr && mxIsDouble(f) && mxGetNumberOfElements(f) == 1 ? mxGetScalar(f) : -1e300;
}
