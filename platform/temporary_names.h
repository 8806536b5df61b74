// The names of the temporaries create_temporary makes, read back the same way
// on every platform: ".NAME.tmp-PID-XXXXXX".
#pragma once

#include <string>
#include <vector>

namespace platform {

// The process id in `file` when it is a temporary of one of `names`; 0 when
// it is not one.
long temporary_writer(const std::string& file, const std::vector<std::string>& names);

}  // namespace platform
