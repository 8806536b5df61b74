// The scripts' text against the blocks that run them: the lines a block
// announces are exactly the statement lines of its text, and each statement,
// read as MATLAB reads it, computes what the block computed at that line, bit
// for bit, changing nothing else.
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "model/chart/script_text.h"
#include "tests/e2e/model_fixture.h"
#include "tests/e2e/script_statement.h"

namespace e2e {
namespace {

struct Chart {
  int number;
  const ScriptText* text;
  // Inputs where no value is a round number: a grouping other than the
  // block's gives other bits at one of them at least.
  std::vector<std::vector<double>> inputs;
};

const Chart kCharts[] = {
    {1, &kChart1ScriptText, {{0.1, 0.2, 0.3}, {1.3, -0.7, 2.9}, {-2.2, 0.45, -1.1}}},
    {2,
     &kChart2ScriptText,
     {{0.1, 0.2, 0.3, 1, 2, 3},
      {1.3, -0.7, 2.9, -0.25, 0.5, 1.75},
      {-2.2, 0.45, -1.1, 3, -1, 0.125}}},
    {3, &kChart3ScriptText, {{0.7}, {2.3}, {-5.1}}},
};

// The line at a hook and every variable of the scope as it stood there.
struct Snapshot {
  int line;
  ScriptVariables variables;
};

ScriptVariables scope_values() {
  ScriptVariables values;
  for (const host::ScopeVariable& v : host::debugger::scope()) {
    mxArray* a = host::debugger::read_variable(v.name);
    if (a == nullptr) continue;
    const double* p = mxGetPr(a);
    values[v.name] = ScriptValue{static_cast<int>(mxGetM(a)), static_cast<int>(mxGetN(a)),
                                 std::vector<double>(p, p + mxGetNumberOfElements(a))};
    mxDestroyArray(a);
  }
  return values;
}

bool same_bits(const ScriptValue& a, const ScriptValue& b) {
  return a.rows == b.rows && a.columns == b.columns && a.elements.size() == b.elements.size() &&
         std::memcmp(a.elements.data(), b.elements.data(), a.elements.size() * sizeof(double)) == 0;
}

// The inverse of a nonsingular 3×3 matrix by its adjugate: at the poses here
// pinv(J) is J's inverse, and the test compares it to within rounding.
ScriptValue inverse3(const ScriptValue& m) {
  auto at = [&m](int i, int j) { return m.elements[i + 3 * j]; };
  ScriptValue r{3, 3, std::vector<double>(9)};
  const double det = at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
                     at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
                     at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // (i, j) of the inverse: the cofactor of (j, i) over the determinant.
      const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
      r.elements[i + 3 * j] = (at(r0, c0) * at(r1, c1) - at(r0, c1) * at(r1, c0)) / det;
    }
  return r;
}

class ScriptTextTest : public ModelTest {
 protected:
  // One outputs call of the chart; a snapshot at every line hook.
  std::vector<Snapshot> run(const Chart& chart, const std::vector<double>& input) {
    BlockPtr b = block(chart.number);
    start(b.get());
    std::vector<Snapshot> snapshots;
    recorder_.hook = [&snapshots](const host::DebugEvent& e) {
      if (e.kind == "debug_line_hook")
        snapshots.push_back({static_cast<int>(e.args[2]), scope_values()});
    };
    b->inputs[0] = input;
    outputs(b.get());
    recorder_.hook = nullptr;
    terminate(b.get());
    return snapshots;
  }
};

TEST_F(ScriptTextTest, TheLinesOfTheTextAreTheLinesTheBlockAnnounces) {
  for (const Chart& chart : kCharts) {
    SCOPED_TRACE("chart " + std::to_string(chart.number));
    const ScriptText& text = *chart.text;
    std::vector<int> statements;
    for (int k = 0; k < text.count; ++k) {
      EXPECT_EQ(text.lines[k].number, k + 1) << "the lines are numbered 1, 2, 3, ... in order";
      if (text.lines[k].statement) statements.push_back(text.lines[k].number);
    }
    ASSERT_FALSE(statements.empty());
    std::vector<int> announced;
    for (const Snapshot& s : run(chart, chart.inputs[0])) announced.push_back(s.line);
    // Every statement in order, then the end of the script function: the
    // negated last line, which is a statement of its own.
    std::vector<int> want = statements;
    want.push_back(-statements.back());
    EXPECT_EQ(announced, want);
    EXPECT_EQ(statements.back(), text.count) << "the script ends with its last statement";
  }
}

// Each statement with the values before its line gives its target's value
// after the line; every other variable keeps its bits.
void check_statements(const ScriptText& text, const std::vector<Snapshot>& snapshots) {
  const MatrixFunction pinv = inverse3;
  for (std::size_t k = 0; k + 1 < snapshots.size(); ++k) {
    const Snapshot& before = snapshots[k];
    const Snapshot& after = snapshots[k + 1];
    ASSERT_GE(before.line, 1);
    ASSERT_LE(before.line, text.count);
    const std::string statement = text.lines[before.line - 1].text;
    SCOPED_TRACE("line " + std::to_string(before.line) + ": " + statement);
    const Assignment a = evaluate_statement(statement, before.variables, pinv);
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(after.variables.count(a.target), 1u) << "the target is a variable of the scope";
    const ScriptValue& computed = after.variables.at(a.target);
    if (statement.find("pinv") != std::string::npos) {
      // The decomposition's last bits are its own: to within rounding.
      ASSERT_EQ(computed.elements.size(), a.value.elements.size());
      for (std::size_t e = 0; e < computed.elements.size(); ++e)
        EXPECT_NEAR(computed.elements[e], a.value.elements[e],
                    1e-13 * std::fabs(a.value.elements[e]));
    } else {
      EXPECT_TRUE(same_bits(computed, a.value)) << a.target;
    }
    for (const auto& [name, value] : before.variables) {
      if (name == a.target) continue;
      EXPECT_TRUE(same_bits(value, after.variables.at(name))) << name;
    }
  }
}

TEST_F(ScriptTextTest, EachStatementComputesWhatTheBlockComputedAtItsLine) {
  for (const Chart& chart : kCharts) {
    for (const std::vector<double>& input : chart.inputs) {
      SCOPED_TRACE("chart " + std::to_string(chart.number) + " with input " +
                   std::to_string(input[0]));
      check_statements(*chart.text, run(chart, input));
    }
  }
}

}  // namespace
}  // namespace e2e
