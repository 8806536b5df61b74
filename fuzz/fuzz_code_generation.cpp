// Fuzz target: a chart's set-up while code is generated or the model runs in
// external mode, with the tools' optimization answers built from the bytes:
// property values of any class and shape, and work-record descriptions with
// any fields (sizes, types by name, fixed-point parameters, names). Set work
// widths, start, the code-generation record and terminate must answer or fail
// with a message, and leave nothing behind: no array, no lock, no trap.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_input.h"
#include "host/standin/test_hooks.h"
#include "sim/engine/chart_ports.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

const char* const kProperties[] = {"chart_inlinable",
                                   "RTWCG",
                                   "gatewayCannotBeInlinedMultipleTimes",
                                   "expressionable_inputs",
                                   "reusable_outputs",
                                   "dworkInfo",
                                   "machineDataVarInfo",
                                   "requiredStackSize"};

const char* const kRecordFields[] = {
    "size",     "extModeUpload", "type",     "isSigned",  "wordLength", "slope",
    "exponent", "bias",          "typeSize", "isComplex", "varName",    "resolveToSignalObject",
    "bitWidth"};
constexpr std::size_t kRecordFieldCount = sizeof kRecordFields / sizeof *kRecordFields;

const char* const kTypeNames[] = {
    "double", "single", "int8",   "uint8",   "int16",
    "uint16", "int32",  "uint32", "boolean", "vector_of_void_pointers",
    "fixpt",  "myBus",  ""};

// A field value: mostly what the field should hold, sometimes anything.
mxArray* record_field(fuzz::Input& in, const char* field) {
  const uint8_t kind = in.byte() % 4;
  if (kind == 0) return fuzz::make_array(in, 1);
  if (std::string(field) == "type") {
    return mxCreateString(in.word(kTypeNames, sizeof kTypeNames / sizeof *kTypeNames, 140).c_str());
  }
  if (std::string(field) == "varName") return mxCreateString(in.text(40).c_str());
  if (std::string(field) == "size") {
    mxArray* size = mxCreateDoubleMatrix_730(1, in.small(3), mxREAL);
    for (std::size_t k = 0; k < mxGetNumberOfElements(size); ++k) mxGetPr(size)[k] = in.number();
    return size;
  }
  return mxCreateDoubleScalar(in.number());
}

// A work-record description: a 1xN struct array of some of the fields.
mxArray* work_records(fuzz::Input& in) {
  const std::size_t fields = in.small(kRecordFieldCount);
  const char* names[kRecordFieldCount];
  std::size_t used = 0;
  for (std::size_t f = 0; f < kRecordFieldCount && used < fields; ++f)
    if (in.byte() & 1) names[used++] = kRecordFields[f];
  mxArray* d = mxCreateStructMatrix_730(1, in.small(4), static_cast<int>(used), names);
  for (std::size_t i = 0; i < mxGetNumberOfElements(d); ++i)
    for (std::size_t f = 0; f < used; ++f)
      if (in.byte() & 7)
        mxSetFieldByNumber_700(d, i, static_cast<int>(f), record_field(in, names[f]));
  return d;
}

mxArray* property_value(fuzz::Input& in, const char* property) {
  if (std::string(property) == "dworkInfo" && (in.byte() & 3) != 0) return work_records(in);
  switch (in.byte() % 4) {
    case 0:
      return fuzz::make_array(in, 2);
    case 1:
      return mxCreateDoubleScalar(in.number());
    case 2: {
      mxArray* row = mxCreateDoubleMatrix_730(1, in.small(4), mxREAL);
      for (std::size_t k = 0; k < mxGetNumberOfElements(row); ++k) mxGetPr(row)[k] = in.number();
      return row;
    }
    default:
      return nullptr;  // no stored answer: the host's default
  }
}

bool call(SimBlock* b, int code) {
  b->has_error_status = false;
  host::MexOutcome o = host::call_method(mexFunction, b, code);
  fuzz::expect_clean(o);
  return o.ok && !b->has_error_status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool reset = (host::reset_host_state(), true);
  (void)reset;
  fuzz::Input in(data, size);
  fuzz::Counters before;
  {
    host::BlockSpec block_spec = sim::chart_block_spec(1 + in.byte() % 3);
    auto block = host::make_block(block_spec);
    SimBlock* b = block.get();
    const uint8_t mode = in.byte() % 5;  // code generation of kinds 1..4, or external mode
    b->sim_mode = mode == 4 ? 3 : 2;
    b->codegen_kind = mode == 4 ? 0 : 1 + mode;
    for (const char* property : kProperties) {
      if (in.byte() & 1) {
        if (mxArray* v = property_value(in, property))
          host::set_optimization_answer(property, host::keep(v));
      }
    }
    if (call(b, kMethodSetWorkWidths) && call(b, kMethodStart)) call(b, kMethodRTW);
    call(b, kMethodTerminate);
    host::clear_optimization_answers();
  }
  fuzz::require(host::lock_count() == 0, "a terminated block left the library locked",
                host::lock_count());
  before.expect_unchanged();
  return 0;
}
