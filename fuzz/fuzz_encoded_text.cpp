// Fuzz target: the decoder of the encoded struct-array text, reached the two
// ways the library reaches it: "sf" "mxDecode" through mexCallMATLAB, and the
// runtime's sfrt_mex_decode_struct_array with an element count. Any text must
// decode or be refused with a MATLAB error, and leave nothing behind.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_checks.h"
#include "host/runtime/mex.h"
#include "host/runtime/sfrt.h"

namespace {

// Walks a decoded value, touching every element, so that a malformed array
// the decoder built shows up here.
void walk(const mxArray* a, int depth) {
  if (a == nullptr) return;
  fuzz::require(depth < 64, "a decoded value nested too deeply");
  const std::size_t n = mxGetNumberOfElements(a);
  if (mxIsStruct(a)) {
    const int fields = mxGetNumberOfFields(a);
    for (std::size_t i = 0; i < n; ++i)
      for (int f = 0; f < fields; ++f) walk(mxGetFieldByNumber_700(a, i, f), depth + 1);
  } else if (mxIsCell(a)) {
    for (std::size_t i = 0; i < n; ++i) walk(mxGetCell_700(a, i), depth + 1);
  } else if (n != 0) {
    const auto* bytes = static_cast<const volatile uint8_t*>(mxGetData(a));
    fuzz::require(bytes != nullptr, "a decoded array without data");
    uint8_t sum = 0;
    for (std::size_t i = 0; i < n * mxGetElementSize(a); ++i) sum ^= bytes[i];
    (void)sum;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  fuzz::Counters before;
  const uint8_t selector = data[0];
  // The text as MATLAB holds it: any bytes, NUL included.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  host::MexOutcome outcome = host::call_in_mex_context([&] {
    if (selector & 1) {
      mwSize dims[2] = {1, text.size()};
      mxArray* args[2] = {mxCreateString("mxDecode"), mxCreateCharArray_730(2, dims)};
      if (!text.empty()) std::memcpy(mxGetData(args[1]), text.data(), text.size());
      mxArray* result = nullptr;
      int failed = sfrt_call_matlab(1, &result, 2, args, "sf");
      mxDestroyArray(args[0]);
      mxDestroyArray(args[1]);
      if (failed == 0) walk(result, 0);
      else fuzz::require(result == nullptr, "a failed decoding gave a value");
      mxDestroyArray(result);
    } else {
      // The runtime reads the text up to its first NUL, as the charts' texts end.
      const char* texts[1] = {text.c_str()};
      mxArray* result = sfrt_mex_decode_struct_array(texts, 1, (selector >> 1) % 8, 10);
      walk(result, 0);
      mxDestroyArray(result);
    }
  });
  fuzz::expect_clean(outcome);
  before.expect_unchanged();
  return 0;
}
