// How chart 2's numerics hand their failures to the runtime, call by call:
// the character arrays of a raised identifier (name, type code, shape flags,
// dimensions, characters), the "message" and "error" calls with their
// argument tags, and the arguments of the runtime's index checks for a
// refused index — none of which the error text shows. Also: a whole
// decomposition and pseudo-inverse reach the index checks not once, since
// each in-range test is made inline.
//
// This program defines the runtime operations itself: the model's static
// library binds to these definitions, which record each call and hand it on
// to the runtime's own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "host/runtime/host_session.h"
#include "host/runtime/sfrt.h"
#include "host/standin/test_hooks.h"
#include "model/linalg/kernels.h"
#include "model/linalg/linalg.h"
#include "model/linalg/run_time_checks.h"
#include "tests/support/host_symbol.h"
#include "tests/support/trapped_body.h"

namespace {

struct RuntimeCall {
  std::string op;    // "create", "assign", "call", "integer_check", "bounds_check"
  std::string text;  // the array's name and characters, the function called, the data name
  std::vector<double> numbers;
  const void* array = nullptr;  // the array created, assigned, passed or given back
  std::vector<const void*> arguments;
};

RuntimeCall runtime_call(const char* op, const char* text, std::vector<double> numbers) {
  RuntimeCall call;
  call.op = op;
  call.text = text;
  call.numbers = std::move(numbers);
  return call;
}

std::vector<RuntimeCall>& recorded() {
  static std::vector<RuntimeCall> calls;
  return calls;
}

}  // namespace

extern "C" {

mxArray* sfrt_mex_create(const char* name, const void* data, int type, int complexity, int is_array,
                         int shape_reserved, int ndims, ...) {
  using Create = mxArray* (*)(const char*, const void*, int, int, int, int, int, ...);
  static const Create create = test_support::host_library_symbol<Create>("sfrt_mex_create");
  int dims[2] = {0, 0};
  va_list args;
  va_start(args, ndims);
  for (int i = 0; i < ndims && i < 2; ++i) dims[i] = va_arg(args, int);
  va_end(args);
  if (ndims != 2) std::abort();  // the raising code makes 1×N arrays only
  RuntimeCall call =
      runtime_call("create", name,
                   {double(type), double(complexity), double(is_array), double(shape_reserved),
                    double(ndims), double(dims[0]), double(dims[1])});
  if (type == kSfrtChars) call.text += ":" + std::string(static_cast<const char*>(data), dims[1]);
  mxArray* array =
      create(name, data, type, complexity, is_array, shape_reserved, ndims, dims[0], dims[1]);
  call.array = array;
  recorded().push_back(call);
  return array;
}

void sfrt_mex_assign(mxArray** slot, mxArray* array, int persistent) {
  using Assign = void (*)(mxArray**, mxArray*, int);
  static const Assign assign = test_support::host_library_symbol<Assign>("sfrt_mex_assign");
  RuntimeCall call = runtime_call("assign", "", {double(persistent)});
  call.array = array;
  recorded().push_back(call);
  assign(slot, array, persistent);
}

void sfrt_mex_call(const char* name, int nlhs, mxArray** plhs, int nrhs, ...) {
  using Call = void (*)(const char*, int, mxArray**, int, ...);
  static const Call forward = test_support::host_library_symbol<Call>("sfrt_mex_call");
  RuntimeCall call = runtime_call("call", name, {double(nlhs), double(nrhs)});
  mxArray* values[2] = {nullptr, nullptr};
  va_list args;
  va_start(args, nrhs);
  for (int i = 0; i < nrhs; ++i) {
    const int tag = va_arg(args, int);
    if (i >= 2 || tag != kSfrtArgArray) std::abort();  // not a call the raising code makes
    call.numbers.push_back(tag);
    values[i] = va_arg(args, mxArray*);
    call.arguments.push_back(values[i]);
  }
  va_end(args);
  // Recorded before the call: "error" does not come back.
  recorded().push_back(call);
  const size_t index = recorded().size() - 1;
  if (nrhs == 1) {
    forward(name, nlhs, plhs, 1, kSfrtArgArray, values[0]);
  } else {
    forward(name, nlhs, plhs, 2, kSfrtArgArray, values[0], kSfrtArgArray, values[1]);
  }
  if (nlhs > 0 && plhs != nullptr) recorded()[index].array = plhs[0];
}

int32_t sfrt_integer_check(uint32_t machine, uint32_t chart, uint32_t instance, const char* name,
                           double value) {
  using Check = int32_t (*)(uint32_t, uint32_t, uint32_t, const char*, double);
  static const Check check = test_support::host_library_symbol<Check>("sfrt_integer_check");
  recorded().push_back(runtime_call("integer_check", name,
                                    {double(machine), double(chart), double(instance), value}));
  return check(machine, chart, instance, name, value);
}

int32_t sfrt_array_bounds_check(uint32_t machine, uint32_t chart, uint32_t instance,
                                const char* name, int32_t index, int32_t lower, int32_t upper,
                                int32_t dimension, int flag) {
  using Check = int32_t (*)(uint32_t, uint32_t, uint32_t, const char*, int32_t, int32_t, int32_t,
                            int32_t, int);
  static const Check check = test_support::host_library_symbol<Check>("sfrt_array_bounds_check");
  recorded().push_back(
      runtime_call("bounds_check", name,
                   {double(machine), double(chart), double(instance), double(index), double(lower),
                    double(upper), double(dimension), double(flag)}));
  return check(machine, chart, instance, name, index, lower, upper, dimension, flag);
}

}  // extern "C"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr uint32_t kMachine = 7;

class RaisingCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_host_state();
    arrays_ = host::live_arrays();
    recorded().clear();
  }
  void TearDown() override {
    host::reset_host_state();
    EXPECT_EQ(host::live_arrays(), arrays_) << "MATLAB arrays left alive";
  }
  // Runs `body` under a trap of its own; gives the error text, or "" when it returned.
  template <typename Body>
  static std::string trapped(Body body) {
    const std::string text = test_support::run_trapped_body(body);
    return text == test_support::kReturned ? std::string() : text;
  }
  // Chart 2, instance 3 of the machine kMachine.
  const CheckSite& site() const { return site_; }

 private:
  CheckSite site_{kMachine, 2, 3};
  long arrays_ = 0;
};

// The character array of `text`, as a raise creates it: element name "y",
// type code 10, real, flags 1 and 0, 1×N.
void expect_chars(const RuntimeCall& create, const RuntimeCall& assign, const std::string& text) {
  EXPECT_EQ(create.op, "create");
  EXPECT_EQ(create.text, "y:" + text);
  EXPECT_EQ(create.numbers, (std::vector<double>{10, 0, 1, 0, 2, 1, double(text.size())}));
  EXPECT_EQ(assign.op, "assign");
  EXPECT_EQ(assign.numbers, std::vector<double>{0}) << "not persistent";
  EXPECT_EQ(assign.array, create.array);
}

TEST_F(RaisingCallsTest, EachErrorIsRaisedThroughMessageAndErrorWithItsCharacterArrays) {
  double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  double u[9], s[3], v[9], x[9], m[9] = {};
  struct Case {
    const char* identifier;
    const char* second;  // the message's second argument, or null
    std::function<void()> raise;
  };
  const Case cases[] = {
      {"Coder:MATLAB:svd_matrixWithNaNInf", nullptr,
       [&] {
         a[4] = kNaN;
         pinv(site(), a, x);
       }},
      {"Coder:MATLAB:svd_NoConvergence", nullptr,
       [&] {
         a[4] = kNaN;
         eml_xgesvd(site(), a, u, s, v);
       }},
      {"Coder:toolbox:sqrt_domainError", nullptr,
       [&] {
         double negative = -1.0;
         eml_scalar_sqrt(site(), negative);
       }},
      {"Coder:toolbox:int_forloop_overflow", "coder.internal.indexInt",
       [&] { eml_xscal(site(), std::numeric_limits<int32_t>::max(), 2.0, m, 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    recorded().clear();
    const std::string text = trapped(c.raise);
    EXPECT_EQ(text.rfind(std::string(c.identifier) + ":", 0), 0u) << text;
    const std::vector<RuntimeCall>& calls = recorded();
    const size_t arrays = c.second == nullptr ? 1 : 2;
    ASSERT_EQ(calls.size(), 2 * arrays + 2);
    expect_chars(calls[0], calls[1], c.identifier);
    if (c.second != nullptr) expect_chars(calls[2], calls[3], c.second);
    const RuntimeCall& message = calls[2 * arrays];
    EXPECT_EQ(message.op, "call");
    EXPECT_EQ(message.text, "message");
    std::vector<double> expected = {1, double(arrays)};  // one result; the inputs tagged 14
    std::vector<const void*> inputs = {calls[0].array};
    expected.push_back(kSfrtArgArray);
    if (c.second != nullptr) {
      expected.push_back(kSfrtArgArray);
      inputs.push_back(calls[2].array);
    }
    EXPECT_EQ(message.numbers, expected);
    EXPECT_EQ(message.arguments, inputs);
    ASSERT_NE(message.array, nullptr) << "the message object";
    const RuntimeCall& error = calls[2 * arrays + 1];
    EXPECT_EQ(error.text, "error");
    EXPECT_EQ(error.numbers, (std::vector<double>{0, 1, kSfrtArgArray}));
    EXPECT_EQ(error.arguments, std::vector<const void*>{message.array});
  }
}

// A refused index goes to the runtime's integer check with the index as a
// double, then to its bounds check with 1 … extent and the dimension, both
// with the machine's debugger number, the instance's chart and instance
// numbers and the empty data name.
TEST_F(RaisingCallsTest, ARefusedIndexReachesBothRuntimeChecksWithItsBounds) {
  struct Case {
    int32_t index, extent, dimension;
  };
  const Case cases[] = {{10, 9, 1}, {0, 3, 1}, {4, 3, 2}, {-5, 5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.index << " against 1.." << c.extent);
    recorded().clear();
    EXPECT_EQ(trapped([&] { checked(site(), c.index, c.extent, c.dimension); }),
              "Simulation stopped due to out of bounds error.");
    ASSERT_EQ(recorded().size(), 2u);
    EXPECT_EQ(recorded()[0].op, "integer_check");
    EXPECT_EQ(recorded()[0].text, "");
    EXPECT_EQ(recorded()[0].numbers, (std::vector<double>{kMachine, 2, 3, double(c.index)}));
    EXPECT_EQ(recorded()[1].op, "bounds_check");
    EXPECT_EQ(recorded()[1].text, "");
    EXPECT_EQ(recorded()[1].numbers,
              (std::vector<double>{kMachine, 2, 3, double(c.index), 1, double(c.extent),
                                   double(c.dimension), 0}));
  }
}

// Every access of a decomposition and a pseudo-inverse is in range: the
// inline test passes each one and the runtime is never called.
TEST_F(RaisingCallsTest, InRangeAccessesNeverReachTheRuntime) {
  const double a[9] = {0.3, -1.2, 0.7, 2.0, 0.1, -0.4, 1.5, 0.9, -2.2};
  double u[9], s[3], v[9], x[9];
  EXPECT_EQ(trapped([&] {
              eml_xgesvd(site(), a, u, s, v);
              pinv(site(), a, x);
            }),
            "");
  EXPECT_TRUE(recorded().empty()) << recorded().size() << " runtime calls, the first "
                                  << recorded().front().op;
}

}  // namespace
