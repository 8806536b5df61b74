// Fuzz target: command calls of mexFunction with argument lists built from the
// bytes (command words and their near misses, texts, numbers, arrays of any
// class and shape). Every call must answer or fail with a MATLAB error and
// leave nothing behind.
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_input.h"
#include "host/standin/test_hooks.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

const char* const kCommands[] = {
    "sf_get_check_sum",
    "sf_mex_unlock",
    "get_autoinheritance_info",
    "get_eml_resolved_functions_info",
    "sf_debug_api",
    "sf_get_check_sumX",
    "get_autoinheritance_inf",
    "",
    "Varnholt",
};
const char* const kArguments[] = {
    "machine",  "exportedFcn", "makefile",         "chart", "target",
    "Varnholt", "Varnholtx",   "sf_get_check_sum", "",      "library",
};

constexpr std::size_t kMaxArguments = 6;
constexpr std::size_t kMaxResults = 3;

mxArray* make_argument(fuzz::Input& in, bool first) {
  uint8_t kind = in.byte() % 4;
  if (kind == 0 || kind == 1) {
    std::string w = first ? in.word(kCommands, sizeof kCommands / sizeof *kCommands, 40)
                          : in.word(kArguments, sizeof kArguments / sizeof *kArguments, 40);
    return mxCreateString(w.c_str());
  }
  if (kind == 2) return mxCreateDoubleScalar(in.number());
  return fuzz::make_array(in, 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool reset = (host::reset_host_state(), true);
  (void)reset;
  fuzz::Input in(data, size);
  fuzz::Counters before;

  const int nlhs = static_cast<int>(in.small(kMaxResults));
  const std::size_t nrhs = in.small(kMaxArguments);
  std::vector<mxArray*> args;
  for (std::size_t i = 0; i < nrhs; ++i) args.push_back(make_argument(in, i == 0));
  std::vector<const mxArray*> prhs(args.begin(), args.end());
  mxArray* plhs[kMaxResults] = {nullptr, nullptr, nullptr};

  host::MexOutcome outcome =
      host::call_command(mexFunction, nlhs, plhs, static_cast<int>(nrhs), prhs.data());
  fuzz::expect_clean(outcome);
  if (!outcome.ok) {
    for (mxArray* r : plhs) fuzz::require(r == nullptr, "a failed call gave a result");
  }
  for (mxArray* r : plhs) mxDestroyArray(r);
  for (mxArray* a : args) mxDestroyArray(a);
  // A command never takes a lock; the unlock command releases them all.
  fuzz::require(host::lock_count() == 0, "a command call left the library locked",
                host::lock_count());
  before.expect_unchanged();
  return 0;
}
