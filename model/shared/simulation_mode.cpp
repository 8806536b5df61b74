// The simulation-mode tests: code generation and external mode.
#include "model/shared/simulation_mode.h"

namespace {
// Both tests read the block's simulation mode and compare it with different values, so at most one
// of them holds for a given mode.
constexpr int kSimModeCodeGeneration = 2;
constexpr int kSimModeExternal = 3;
}  // namespace

bool block_generates_code(SimBlock* block) {
  if (ssGetSimMode(block) != kSimModeCodeGeneration) return false;
  const int kind = ssGetCodeGenKind(block);
  return kind == 1 || kind == 3 || kind == 4;
}

bool block_in_external_mode(SimBlock* block) { return ssGetSimMode(block) == kSimModeExternal; }
