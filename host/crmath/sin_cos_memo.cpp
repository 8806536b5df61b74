// The model's sin and cos: ours, correctly rounded, rather than the C
// library's, for the same bits on every platform.
//
// Each block body asks for sin(x) and then cos(x) of the same x (or cos
// first), with a line hook between; and within one evaluation of the model the
// blocks ask for the same arguments again: the reference block and the
// simulator's reference velocity both for t and 5t, the kinematics and the
// resolved-rate blocks both for q1, q2 and q2 + q3. So a call computes both
// results (the pair costs about 1.4 times one) and keeps them, with the
// argument's bits, in a memo of its thread of the four arguments seen last;
// the partner call, and the later block's calls, find their results there.
// The key is the argument's exact bits: a debugger that changes the variable
// during the hook (or a -0 after a +0, or another NaN payload) misses, and is
// computed afresh. One memo per thread: two threads at once never see each
// other's. (A signal handler that called these on the thread it interrupted,
// midway through filling the memo, could see it half-written: nothing does.)
#include <bit>
#include <cstdint>

#include "host/crmath/sin_cos.h"
#include "host/runtime/mathutil.h"

namespace {

// Four entries: the three arguments of one block's step, and the reference's
// 5t kept across them. The entries are replaced in turn, the oldest first. All
// start at +0, whose sin and cos these are: no flag is needed to say an entry
// holds something.
constexpr unsigned kEntries = 4;
struct SinCosMemo {
  std::uint64_t argument[kEntries];
  varnholt::SinCos value[kEntries];
  unsigned next;  // the entry the next miss replaces
};

// The initial-exec model reads the thread's slot at a fixed offset from the
// thread pointer: a hit costs 6 instructions. The default for a shared
// library (general dynamic) calls __tls_get_addr on every call, some 27
// instructions more (measured with callgrind). It needs room in the static
// TLS block, which the host library has when it is a DT_NEEDED dependency of
// the program, and when it comes with a dlopened model library, FMU or Python
// module (glibc keeps spare room for such libraries; these hundred bytes are
// far within it). The FMU's own build of the host keeps the default model
// (VARNHOLT_SIN_COS_MEMO_GLOBAL_DYNAMIC): it is loaded once per FMU instance,
// each time in a link-map namespace of its own, and the static TLS room glibc
// keeps for all such loads together is a few hundred bytes, which this memo
// would take a third of. Windows (mingw) has its own thread_local, emulated,
// slower but the same results.
#if defined(__ELF__) && !defined(VARNHOLT_SIN_COS_MEMO_GLOBAL_DYNAMIC)
#define VARNHOLT_TLS_MODEL [[gnu::tls_model("initial-exec")]]
#else
#define VARNHOLT_TLS_MODEL
#endif
VARNHOLT_TLS_MODEL thread_local SinCosMemo memo{
    {0, 0, 0, 0}, {{0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}, {0.0, 1.0}}, 0};

// Both results of x, and x's bits, into the oldest entry. Out of line, so
// that a hit is a leaf with no frame to set up; by value, so that the hit
// reads its result straight from the thread's slot.
[[gnu::noinline]] varnholt::SinCos remember(double x) {
  const varnholt::SinCos y = varnholt::correctly_rounded_sin_cos(x);
  const unsigned k = memo.next;
  memo.argument[k] = std::bit_cast<std::uint64_t>(x);
  memo.value[k] = y;
  memo.next = (k + 1) % kEntries;
  return y;
}

// The entry of x, or null.
[[gnu::always_inline]] inline const varnholt::SinCos* memo_entry(double x) {
  const std::uint64_t key = std::bit_cast<std::uint64_t>(x);
#pragma GCC unroll 4
  for (unsigned k = 0; k < kEntries; ++k)
    if (memo.argument[k] == key) return &memo.value[k];
  return nullptr;
}

}  // namespace

extern "C" {

double muDoubleScalarSin(double x) {
  const varnholt::SinCos* kept = memo_entry(x);
  return kept != nullptr ? kept->sin : remember(x).sin;
}
double muDoubleScalarCos(double x) {
  const varnholt::SinCos* kept = memo_entry(x);
  return kept != nullptr ? kept->cos : remember(x).cos;
}

}  // extern "C"
