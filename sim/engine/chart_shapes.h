// The model's charts as a caller of one block names them ("c1", "c2", "c3")
// and the number of inputs each takes, with the refusals of a wrong name or
// a wrong number of inputs, shared by the faces that run a single block.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

struct ChartShape {
  const char* name;
  int chart;
  int inputs;
  int outputs;  // the elements of output ports 1 and up, in port order
};

// Null when `name` is no chart's.
const ChartShape* find_chart(const std::string& name);
// "unknown chart 'NAME' (c1, c2 or c3)": every chart's name
std::string unknown_chart(const std::string& name);
// "c1 takes 3 inputs"
std::string expected_count(const ChartShape& chart);
// "c1 takes 3 inputs, got 2"
std::string wrong_input_count(const ChartShape& chart, std::size_t got);

}  // namespace sim
