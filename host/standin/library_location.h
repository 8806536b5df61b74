// Where the host library itself lies, so that the model library installed or
// built beside it is found wherever the two were put.
#pragma once

#include "host/runtime/host_api.h"

#include <string>

VARNHOLT_HOST_API_BEGIN
namespace host {

// The directory of the loaded host library ("." when the loader cannot say).
std::string host_library_directory();

}  // namespace host
VARNHOLT_HOST_API_END
