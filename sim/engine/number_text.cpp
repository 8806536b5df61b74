// Reading a number as a user writes it.
#include "sim/engine/number_text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "sim/engine/quoted_text.h"

namespace sim {

NumberText read_number(const std::string& text, double* value) {
  // strtod skips leading blanks; a value with blanks around it is no number.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
    return NumberText::kNotANumber;
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(begin, &end);
  if (end != begin + text.size()) return NumberText::kNotANumber;
  // ERANGE with an infinite result is overflow; with a finite one, underflow
  // to the subnormal or zero the text rounds to, which is kept.
  if (errno == ERANGE && std::isinf(parsed)) return NumberText::kOutOfRange;
  *value = parsed;
  return NumberText::kNumber;
}

std::string out_of_range_message(const std::string& text) {
  return quoted(text) + " is out of the range of a double (Inf is written Inf)";
}

}  // namespace sim
