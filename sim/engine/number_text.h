// The one reader of a number as a user writes it: the program's options, the
// debugger's values and conditions and eval's inputs all read through it, so
// that a text names the same number, or is refused in the same words,
// wherever it is typed.
#pragma once

#include <string>

namespace sim {

enum class NumberText { kNumber, kNotANumber, kOutOfRange };

// The whole text is one number: a decimal, a hex float (0x1.8p1), or NaN,
// Inf, -Inf in any letter case; no blanks before or after it. A decimal
// below the normal range is the subnormal or zero it rounds to, the double
// nearest to what was written. One beyond the largest double (1e999) names
// no double: it is kOutOfRange rather than an Inf the user did not write
// (Inf is written Inf). `value` is set only for kNumber.
NumberText read_number(const std::string& text, double* value);

// "'1e999' is out of the range of a double (Inf is written Inf)"
std::string out_of_range_message(const std::string& text);

}  // namespace sim
