// The debugger's line coverage as an lcov tracefile, for genhtml: one record
// per script, over the script files written beside the tracefile.
#pragma once

#include <map>
#include <string>

namespace debug {

// Writes `path` with the line counts (per chart file number, line -> count)
// and the scripts c1.m, c2.m, c3.m into its directory. A script file already
// there is kept when it holds the same text and refused when it does not.
// False with a reason when anything cannot be written; then no file that was
// there has changed.
bool write_lcov(const std::string& path, const std::map<int, std::map<int, long>>& counts,
                std::string* error);

}  // namespace debug
