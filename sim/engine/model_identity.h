// Which model library a simulation ran on: its checksums, as the library
// gives them through the "sf_get_check_sum" command.
#pragma once

#include <array>

#include "host/runtime/host_session.h"

namespace sim {

struct ModelIdentity {
  std::array<double, 4> model{};                  // "sf_get_check_sum" alone
  std::array<double, 4> machine{};                // "sf_get_check_sum", "machine"
  std::array<std::array<double, 4>, 3> charts{};  // "sf_get_check_sum", "chart", n
  bool operator==(const ModelIdentity&) const = default;
};

// Asks the library (throws a simulation error when a command fails).
ModelIdentity query_model_identity(host::MexFunction entry);

}  // namespace sim
