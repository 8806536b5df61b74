// printf-style formatting into a std::string of whatever length the text
// needs: a message that quotes a number (%.0f of 1e300 has 301 digits) is
// never cut by a buffer sized for the usual case.
#pragma once

#include <string>

namespace sim {

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace sim
