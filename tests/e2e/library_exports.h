// The names a built shared library exports, read the platform's way.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace e2e {

// Every function and object the library at `path` defines for others to
// bind to, in the order listed; nothing when they cannot be read (`why` says
// why).
std::optional<std::vector<std::string>> defined_exports(const std::string& path, std::string* why);

}  // namespace e2e
