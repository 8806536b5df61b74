// Checking the structure of a level-5 MAT file before libmatio reads it.
//
// libmatio trusts the sizes a file states: a damaged or hostile file makes it
// allocate gigabytes or read past its buffers. The check walks every data
// element of the file and accepts only what a well-formed uncompressed level-5
// file holds: each element inside its parent, each array's parts in order and
// of the lengths its dimensions and class call for. Only then is the file
// handed to libmatio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

// The most bytes a MAT file the simulator reads may have.
constexpr std::size_t kMaxMatFileBytes = 64u << 20;

// Gives true when `data` is a well-formed uncompressed level-5 MAT file;
// otherwise false, with `why` saying what is wrong and where.
bool check_mat_file(const uint8_t* data, std::size_t size, std::string* why);

// How `why` begins when the file itself cannot be opened or read (the system's
// reason follows), as against a file whose contents are refused.
constexpr const char* kMatFileUnreadable = "cannot be read";

// Reads the file at `path` and checks it; false with `why` when it cannot be
// read, is larger than kMaxMatFileBytes, or is not well formed.
bool check_mat_file(const std::string& path, std::string* why);

}  // namespace sim
