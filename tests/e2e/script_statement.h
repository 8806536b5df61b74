// One statement of the blocks' scripts evaluated as MATLAB reads it, so that a
// test can hold a script's text against what its block computed: unary minus
// before *, * before + and -, each run left to right; a matrix product sums
// from +0 in the order of its inner index. Enough of the language for these
// scripts: numbers, variables, u(k), [a b; c d], sin, cos, and pinv through a
// function the caller gives.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct ScriptValue {
  int rows = 1, columns = 1;
  std::vector<double> elements;  // column-major
};

using ScriptVariables = std::map<std::string, ScriptValue>;
using MatrixFunction = std::function<ScriptValue(const ScriptValue&)>;

struct Assignment {
  std::string target;
  ScriptValue value;
  std::string error;  // "" when the statement could be evaluated
};

// Evaluates "NAME = EXPRESSION;" with the variables' values before it runs.
Assignment evaluate_statement(const std::string& text, const ScriptVariables& variables,
                              const MatrixFunction& pinv);

}  // namespace e2e
