// The model's sin and cos: ours, correctly rounded, rather than the C
// library's, for the same bits on every platform.
//
// Each block body asks for sin(x) and then cos(x) of the same x (or cos
// first), with a line hook between. So a call computes both (the pair costs
// about 1.4 times one) and keeps them, with the argument's bits, in a
// one-entry memo of its thread; the partner call finds its result there.
// The key is the argument's exact bits: a debugger that changes the variable
// during the hook (or a -0 after a +0, or another NaN payload) misses, and is
// computed afresh. One memo per thread: two threads at once never see each
// other's. (A signal handler that called these on the thread it interrupted,
// midway through filling the memo, could see it half-written: nothing does.)
#include <bit>
#include <cstdint>

#include "host/mathutil.h"
#include "host/sin_cos.h"

namespace {

// Starts at +0, whose sin and cos these are: no flag is needed to say the memo
// holds something.
struct SinCosMemo {
  std::uint64_t argument;
  varnholt::SinCos value;
};

// The initial-exec model reads the thread's slot at a fixed offset from the
// thread pointer: a hit costs 6 instructions. The default for a shared
// library (general dynamic) calls __tls_get_addr on every call, some 27
// instructions more (measured with callgrind). It needs room in the static
// TLS block, which the host library has when it is a DT_NEEDED dependency of
// the program, and when it comes with a dlopened model library, FMU or Python
// module (glibc keeps spare room for such libraries; these 24 bytes are far
// within it). Windows (mingw) has its own thread_local, emulated, slower but
// the same results.
#if defined(__ELF__)
#define VARNHOLT_TLS_MODEL [[gnu::tls_model("initial-exec")]]
#else
#define VARNHOLT_TLS_MODEL
#endif
VARNHOLT_TLS_MODEL thread_local SinCosMemo memo{0, {0.0, 1.0}};

// Both results of x, and x's bits, into the memo. Out of line, so that the
// memo's hit is a leaf with no frame to set up; by value, so that the hit reads
// its result straight from the thread's slot.
[[gnu::noinline]] varnholt::SinCos remember(double x) {
  const varnholt::SinCos y = varnholt::correctly_rounded_sin_cos(x);
  memo = {std::bit_cast<std::uint64_t>(x), y};
  return y;
}

[[gnu::always_inline]] inline bool memo_holds(double x) {
  return memo.argument == std::bit_cast<std::uint64_t>(x);
}

}  // namespace

extern "C" {

double muDoubleScalarSin(double x) { return memo_holds(x) ? memo.value.sin : remember(x).sin; }
double muDoubleScalarCos(double x) { return memo_holds(x) ? memo.value.cos : remember(x).cos; }

}  // extern "C"
