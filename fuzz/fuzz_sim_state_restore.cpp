// Fuzz target: restoring a started block's simulation state (method 145) from
// values built from the bytes: host state values of any shape, the block's own
// saved value with one field replaced, and raw states of any shape handed back
// by "sfprivate" "chart_simctx_high2raw". A refused value is a MATLAB error;
// either way the block must step on afterwards and nothing may leak.
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_input.h"
#include "host/standin/test_hooks.h"
#include "sim/engine/chart_ports.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

constexpr int kCharts = 3;
const int kRawCells[kCharts] = {4, 2, 4};  // outputs and the activity flag, per chart

const char* const kStateFields[] = {"model",
                                    "chart",
                                    "chartChecksum",
                                    "x",
                                    "y",
                                    "z",
                                    "is_active_c1_Varnholt",
                                    "is_active_c2_Varnholt",
                                    "is_active_c3_Varnholt"};

using BlockPtr = std::unique_ptr<SimBlock, void (*)(SimBlock*)>;

void must_succeed(const host::MexOutcome& o, SimBlock* b, const char* what) {
  fuzz::expect_clean(o);
  if (!o.ok || b->has_error_status) {
    std::fprintf(stderr, "%s: %s%s\n", what, o.error.c_str(), b->error_status.c_str());
    std::abort();
  }
}

// One started block per chart, kept for the whole run.
struct Blocks {
  BlockPtr blocks[kCharts] = {BlockPtr(nullptr, nullptr), BlockPtr(nullptr, nullptr),
                              BlockPtr(nullptr, nullptr)};
  Blocks() {
    host::reset_host_state();
    for (int c = 0; c < kCharts; ++c) {
      host::BlockSpec block_spec = sim::chart_block_spec(c + 1);
      blocks[c] = host::make_block(block_spec);
      SimBlock* b = blocks[c].get();
      for (auto& port : b->inputs)
        for (double& v : port) v = 0.25;
      for (int code :
           {kMethodSetWorkWidths, kMethodStart, kMethodInitializeConditions, kMethodOutputs})
        must_succeed(host::call_method(mexFunction, b, code), b, "set-up");
    }
  }
};

// A raw state: mostly a column of the chart's cell count holding cells of the
// right or a wrong class and size, sometimes any array at all.
mxArray* make_raw(fuzz::Input& in, int chart) {
  if ((in.byte() & 3) == 0) return fuzz::make_array(in, 2);
  const int cells = kRawCells[chart - 1];
  const std::size_t rows = (in.byte() & 7) == 0 ? in.small(6) : static_cast<std::size_t>(cells);
  mxArray* raw = mxCreateCellMatrix_700(rows, 1);
  for (std::size_t i = 0; i < rows; ++i) {
    uint8_t kind = in.byte() % 4;
    mxArray* cell = nullptr;
    if (kind == 0) {
      cell = fuzz::make_array(in, 1);
    } else if (static_cast<int>(i) == cells - 1) {
      cell = mxCreateNumericMatrix_730(1, 1, mxUINT8_CLASS, mxREAL);
      *static_cast<uint8_t*>(mxGetData(cell)) = in.byte();
    } else {
      const std::size_t n = chart == 2 ? 3 : 1;
      cell = mxCreateDoubleMatrix_730(kind == 1 ? n : in.small(3), 1, mxREAL);
      for (std::size_t e = 0; e < mxGetNumberOfElements(cell); ++e) mxGetPr(cell)[e] = in.number();
    }
    if (kind != 3 || (in.byte() & 1)) mxSetCell_700(raw, i, cell);
    else mxDestroyArray(cell);
  }
  return raw;
}

// The block's own saved value with one field replaced (or removed, or added).
mxArray* make_edited_state(fuzz::Input& in, SimBlock* b) {
  mxArray* saved = nullptr;
  must_succeed(host::call_get_sim_state(mexFunction, b, &saved), b, "get state");
  fuzz::require(saved != nullptr && mxIsStruct(saved), "the saved state is no struct");
  const std::size_t edits = 1 + in.small(2);
  for (std::size_t k = 0; k < edits; ++k) {
    std::string field = in.word(kStateFields, sizeof kStateFields / sizeof *kStateFields, 16);
    int number = mxGetFieldNumber(saved, field.c_str());
    if (number < 0) number = mxAddField(saved, field.c_str());
    if (number >= 0) {
      mxArray* replaced = mxGetFieldByNumber_700(saved, 0, number);
      mxSetFieldByNumber_700(saved, 0, number, fuzz::make_array(in, 2));
      mxDestroyArray(replaced);  // the setter leaves the old value to its caller
    }
  }
  return saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Blocks* blocks = new Blocks;  // started once, never terminated
  fuzz::Input in(data, size);
  const int chart = 1 + in.byte() % kCharts;
  SimBlock* b = blocks->blocks[chart - 1].get();
  fuzz::Counters before;

  const uint8_t mode = in.byte() % 3;
  mxArray* value = nullptr;
  if (mode == 0) {
    value = fuzz::make_array(in, 3);
  } else if (mode == 1) {
    value = make_edited_state(in, b);
  } else {
    must_succeed(host::call_get_sim_state(mexFunction, b, &value), b, "get state");
    host::Override raw;
    raw.kind = host::Override::kValue;
    raw.value = host::keep(make_raw(in, chart));
    host::set_override("sfprivate", "chart_simctx_high2raw", raw);
  }
  b->has_error_status = false;
  host::MexOutcome outcome = host::call_set_sim_state(mexFunction, b, value);
  fuzz::expect_clean(outcome);
  host::clear_overrides();
  mxDestroyArray(value);

  // Refused or not, the block steps on.
  b->has_error_status = false;
  b->error_status.clear();
  must_succeed(host::call_method(mexFunction, b, kMethodOutputs), b, "outputs after restore");
  before.expect_unchanged();
  return 0;
}
