// The temporaries' names, the same on every platform.
#include "platform/temporary_names.h"

#include "platform/file_system.h"

namespace platform {

namespace {

// The writer's id in a temporary's name "PREFIX" "PID-XXXXXX"; 0 when the
// rest is not of that form.
long writer_of(const std::string& rest) {
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || rest.size() - dash - 1 != 6) return 0;
  long pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9' || pid > 100000000) return 0;
    pid = pid * 10 + (rest[i] - '0');
  }
  return pid;
}

}  // namespace

std::string temporary_prefix(const std::string& name) { return "." + name + ".tmp-"; }

long temporary_writer(const std::string& file, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::string prefix = temporary_prefix(name);
    if (file.compare(0, prefix.size(), prefix) == 0) return writer_of(file.substr(prefix.size()));
  }
  return 0;
}

}  // namespace platform
