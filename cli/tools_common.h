// What the varnholt tools share: loading the model library, reporting a
// failure the same way, counting things in words.
#pragma once

#include <string>

#include "host/runtime/host_session.h"

namespace tools {

// Opens the built model library (VARNHOLT_MODEL_LIBRARY overrides its path);
// on failure prints "varnholt TOOL: cannot load ..." and gives false.
bool open_model_library(host::ModelLibrary* library, const char* tool);

// Prints "varnholt TOOL: MESSAGE" on standard error.
void complain(const char* tool, const std::string& message);

// "1 sample", "3 samples": `n` and the noun, plural unless n is 1.
std::string count_of(long n, const char* noun);

}  // namespace tools
