// Shared fixture and helpers of the metadata tests: the model library loaded
// as the host loads it, command calls with owned arguments, readers of the
// MATLAB values the answers hold, and the host's counters checked after every
// test.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime/host_session.h"

namespace metadata_test {

using BlockPtr = std::unique_ptr<SimBlock, void (*)(SimBlock*)>;

// The built model library, opened once for the test program.
host::MexFunction model_entry();

// One argument of a command call, owned by the caller until the call is made.
struct Arg {
  static Arg text(const std::string& t);
  static Arg number(double v);
  mxArray* array;
};

struct Answer {
  host::MexOutcome outcome;
  mxArray* result = nullptr;  // the first result slot, owned by the test
};

// --- readers ---
std::string text_of(const mxArray* a);  // "<not text>" when not char
std::vector<std::string> field_names(const mxArray* s);
std::vector<mwSize> dims_of(const mxArray* a);
const mxArray* field(const mxArray* s, mwIndex i, const char* name);  // fails the test when absent
double scalar_of(const mxArray* a);
uint32_t uint32_of(const mxArray* a);  // fails the test unless a uint32 scalar
// Element-by-element equality of two arrays (class, shape, data, fields, cells).
bool same_value(const mxArray* a, const mxArray* b, std::string* where = nullptr);

class MetadataTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Calls mexFunction with the arguments (destroyed after the call) and one
  // result slot; the call must leave no temporary behind.
  Answer command(std::vector<Arg> args);
  // Expects the call to end with "Unsuccessful command." and no result.
  void expect_unsuccessful(std::vector<Arg> args, const std::string& what);

  BlockPtr block(int chart);
  // Set work widths, start and initialize conditions; must succeed.
  void start(SimBlock* block);
  void outputs(SimBlock* block);
  void terminate(SimBlock* block);
  void method(SimBlock* block, double code);

  // Methods 144 and 145: the save must succeed; the restore gives its outcome.
  mxArray* save(SimBlock* block);
  host::MexOutcome restore(SimBlock* block, const mxArray* value);

  host::MexFunction entry_ = nullptr;
  long arrays_at_start_ = 0;
};

// Guards an array for the rest of a scope.
struct ArrayDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

}  // namespace metadata_test
