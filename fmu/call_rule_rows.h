// What the faces' call-rule tables are written in: the modes of an instance
// as bits (a row's mask), the interface a call belongs to, and the look-up
// of a call's row in a face's table.
#pragma once

#include <cstddef>

#include "fmu/call_rules.h"

namespace fmu::rule_rows {

constexpr unsigned bit(Mode m) { return 1u << static_cast<unsigned>(m); }
constexpr unsigned I = bit(Mode::kInstantiated), N = bit(Mode::kInitialization),
                   S = bit(Mode::kStepComplete), E = bit(Mode::kEventMode),
                   C = bit(Mode::kContinuousTime), T = bit(Mode::kTerminated),
                   X = bit(Mode::kError);
constexpr unsigned kAll = I | N | S | E | C | T | X;
// Values are read once initialization has begun, and set until the
// instance has terminated or failed.
constexpr unsigned kGetModes = N | S | E | C | T | X, kSetModes = I | N | S | E | C;
constexpr int kBoth = -1, kMe = fmi2ModelExchange, kCs = fmi2CoSimulation;

// The row of `call` in `table`; the first row when it has none (every call
// of a face has a row in its table).
template <size_t n>
const CallRule& row_of(const CallRule (&table)[n], Call call) {
  for (const CallRule& r : table)
    if (r.call == call) return r;
  return table[0];
}

}  // namespace fmu::rule_rows
