// Checking that a PNG file is whole: gnuplot exits with success even when its
// write failed, so its output is checked before it replaces anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// True when `data` is a whole PNG: the signature, an IHDR chunk first, every
// chunk inside the file with its CRC right, at least one IDAT, and IEND last
// with nothing after it. Otherwise false, with `why` saying what is wrong.
bool check_png(const uint8_t* data, std::size_t size, std::string* why);

}  // namespace sim
