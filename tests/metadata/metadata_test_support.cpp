// The metadata tests' fixture and value readers.
#include "tests/metadata/metadata_test_support.h"
#include "host/standin/test_hooks.h"
#include "sim/engine/chart_ports.h"

#include <cstring>

namespace metadata_test {

// Loads the model library, calls its entry through the host, and turns the returned MATLAB arrays
// into C++ values that tests can compare. SetUp fetches the entry, resets the host and records how
// many arrays are alive; TearDown resets the host and counts again, so a test that keeps an array
// fails there. Command, method, save and restore calls go through entry_ and expect that no
// temporary is left behind. The scalar and field readers record a mismatch with EXPECT and still
// return, so the calling test goes on and must stop itself where it needs the value.
host::MexFunction model_entry() {
  static host::ModelLibrary* library = [] {
    auto* lib = new host::ModelLibrary;  // kept for the whole program
    std::string error;
    // The initializer of the static runs once, so a failed open is not tried again by later tests.
    // The failure is recorded in the test that came first, and SetUp then asserts that the entry
    // is not null.
    if (!lib->open(VARNHOLT_MODEL_LIBRARY_PATH, &error)) {
      ADD_FAILURE() << "cannot load the model library: " << error;
    }
    return lib;
  }();
  return library->entry();
}

Arg Arg::text(const std::string& t) { return Arg{mxCreateString(t.c_str())}; }
Arg Arg::number(double v) { return Arg{mxCreateDoubleScalar(v)}; }

std::string text_of(const mxArray* a) {
  if (a == nullptr || !mxIsChar(a)) return "<not text>";
  char* t = mxArrayToString(a);
  std::string s = t == nullptr ? "" : t;
  // mxArrayToString hands back a buffer that the caller must free, so the text is copied into s
  // before the buffer goes.
  mxFree(t);
  return s;
}

std::vector<std::string> field_names(const mxArray* s) {
  std::vector<std::string> names;
  for (int i = 0; i < mxGetNumberOfFields(s); ++i) names.push_back(mxGetFieldNameByNumber(s, i));
  return names;
}

std::vector<mwSize> dims_of(const mxArray* a) {
  const mwSize* d = mxGetDimensions(a);
  return std::vector<mwSize>(d, d + mxGetNumberOfDimensions(a));
}

const mxArray* field(const mxArray* s, mwIndex i, const char* name) {
  const mxArray* f = mxGetField_700(s, i, name);
  EXPECT_NE(f, nullptr) << "no field " << name << " in element " << i;
  return f;
}

double scalar_of(const mxArray* a) {
  EXPECT_TRUE(a != nullptr && mxIsDouble(a) && mxGetNumberOfElements(a) == 1);
  return a == nullptr ? 0 : mxGetScalar(a);
}

uint32_t uint32_of(const mxArray* a) {
  EXPECT_TRUE(a != nullptr && mxGetClassID(a) == mxUINT32_CLASS && mxGetNumberOfElements(a) == 1);
  return a == nullptr ? 0 : *static_cast<const uint32_t*>(mxGetData(a));
}

// Recursive. Class, dimensions and complexity are compared before the contents, because the
// element count and byte size taken from a are then used to read b as well. The first difference
// found ends the walk.
bool same_value(const mxArray* a, const mxArray* b, std::string* where) {
  auto differ = [&](const std::string& what) {
    if (where != nullptr) *where = what;
    return false;
  };
  if (a == nullptr || b == nullptr) return a == b ? true : differ("one is null");
  if (mxGetClassID(a) != mxGetClassID(b)) return differ("class");
  if (dims_of(a) != dims_of(b)) return differ("dimensions");
  if (mxIsComplex(a) != mxIsComplex(b)) return differ("complexity");
  mwSize n = mxGetNumberOfElements(a);
  if (mxIsStruct(a)) {
    if (field_names(a) != field_names(b)) return differ("field names");
    for (mwIndex i = 0; i < n; ++i) {
      for (int f = 0; f < mxGetNumberOfFields(a); ++f) {
        if (!same_value(mxGetFieldByNumber_700(a, i, f), mxGetFieldByNumber_700(b, i, f), where)) {
          // Each struct level puts its field name in front as the recursion returns, so a
          // difference in a nested name reads "varInfo: name: data". Cells add no index.
          if (where != nullptr) *where = mxGetFieldNameByNumber(a, f) + (": " + *where);
          return false;
        }
      }
    }
    return true;
  }
  if (mxIsCell(a)) {
    for (mwIndex i = 0; i < n; ++i) {
      if (!same_value(mxGetCell_700(a, i), mxGetCell_700(b, i), where)) return false;
    }
    return true;
  }
  std::size_t bytes = n * mxGetElementSize(a);
  // The bytes are compared, not the numbers: 0.0 and -0.0 differ, while two NaNs with the same
  // bits match. Empty arrays skip the call, as their data pointers may be null.
  if (bytes > 0 && std::memcmp(mxGetData(a), mxGetData(b), bytes) != 0) return differ("data");
  if (mxIsComplex(a) && bytes > 0 && std::memcmp(mxGetImagData(a), mxGetImagData(b), bytes) != 0) {
    return differ("imaginary data");
  }
  return true;
}

void MetadataTest::SetUp() {
  entry_ = model_entry();
  ASSERT_NE(entry_, nullptr);
  // The reset comes before the count here and in TearDown alike, so both counts are taken from a
  // freshly reset host.
  host::reset_host_state();
  arrays_at_start_ = host::live_arrays();
}

void MetadataTest::TearDown() {
  host::reset_host_state();
  EXPECT_EQ(host::live_arrays(), arrays_at_start_) << "MATLAB arrays left alive";
}

Answer MetadataTest::command(std::vector<Arg> args) {
  std::vector<const mxArray*> prhs;
  for (const Arg& a : args) prhs.push_back(a.array);
  mxArray* plhs[1] = {nullptr};
  Answer answer;
  answer.outcome = host::call_command(entry_, 1, plhs, static_cast<int>(prhs.size()), prhs.data());
  answer.result = plhs[0];
  // prhs holds the same pointers as args, so the arguments can be destroyed only once the call has
  // returned.
  for (const Arg& a : args) mxDestroyArray(a.array);
  EXPECT_EQ(answer.outcome.leaked_temporaries, 0);
  return answer;
}

void MetadataTest::expect_unsuccessful(std::vector<Arg> args, const std::string& what) {
  Answer answer = command(std::move(args));
  EXPECT_FALSE(answer.outcome.ok) << what;
  EXPECT_EQ(answer.outcome.error, "Unsuccessful command.") << what;
  EXPECT_EQ(answer.result, nullptr) << what;
  mxDestroyArray(answer.result);
}

BlockPtr MetadataTest::block(int chart) {
  host::BlockSpec block_spec = sim::chart_block_spec(chart);
  return host::make_block(block_spec);
}

void MetadataTest::method(SimBlock* block, double code) {
  host::MexOutcome outcome = host::call_method(entry_, block, code);
  EXPECT_TRUE(outcome.ok) << "method " << code << ": " << outcome.error;
  EXPECT_EQ(outcome.leaked_temporaries, 0) << "method " << code;
}

void MetadataTest::start(SimBlock* block) {
  method(block, kMethodSetWorkWidths);
  method(block, kMethodStart);
  method(block, kMethodInitializeConditions);
}

void MetadataTest::outputs(SimBlock* block) { method(block, kMethodOutputs); }
void MetadataTest::terminate(SimBlock* block) { method(block, kMethodTerminate); }

mxArray* MetadataTest::save(SimBlock* block) {
  mxArray* state = nullptr;
  host::MexOutcome outcome = host::call_get_sim_state(entry_, block, &state);
  EXPECT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.leaked_temporaries, 0);
  EXPECT_NE(state, nullptr);
  return state;
}

host::MexOutcome MetadataTest::restore(SimBlock* block, const mxArray* value) {
  host::MexOutcome outcome = host::call_set_sim_state(entry_, block, value);
  EXPECT_EQ(outcome.leaked_temporaries, 0);
  return outcome;
}

}  // namespace metadata_test
