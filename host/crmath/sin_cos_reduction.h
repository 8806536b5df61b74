// Payne–Hanek argument reduction of a double by π/2 in exact integer arithmetic,
// and the multi-word operations it shares with the exact sin/cos evaluation.
#pragma once

#include <cstdint>

namespace varnholt::sincos {

// Multi-word numbers are arrays of 32-bit words, most significant first.

// r[0 .. na+nb) = a[0 .. na) * b[0 .. nb), exactly.
void multiply_words(const std::uint32_t* a, int na, const std::uint32_t* b, int nb,
                    std::uint32_t* r);

// The largest window reduce_by_half_pi can take from the 2/π table.
inline constexpr int kMaxReductionWindow = 32;

// For finite ax = |x| >= 2^-1074: writes the fraction of ax·2/π to
// fraction[0 .. window-2] (a value in [0, 1), word 0 weighing 2^-32) and
// returns the integer part modulo 4. `window` words of 2/π are used
// (4 <= window <= kMaxReductionWindow); the fraction falls short of the exact
// one by less than 2^(85 - 32(window-1)), never exceeds it.
int reduce_by_half_pi(double ax, int window, std::uint32_t* fraction);

}  // namespace varnholt::sincos
