// The "get_autoinheritance_info" command: each chart's description field by
// field, and the pairs of chart number and checksum text that give nothing.
#include "tests/metadata/metadata_test_support.h"

namespace metadata_test {
namespace {

// Sent as the first argument by each test here. The last test also spells out a name one letter
// longer, so a match on the leading characters alone would be caught.
constexpr const char* kCommand = "get_autoinheritance_info";

// The answer expected for one chart. The outer vectors have one entry per port, in port order,
// because expect_ports compares entry i with struct element i.
struct ChartPorts {
  int chart;
  const char* checksum;
  std::vector<std::vector<double>> inputs;  // [rows, columns] per port
  std::vector<std::vector<double>> outputs;
};

// Chart 1, for example, has one 3×1 input and three 1×1 outputs, so its "inputs" must be a 1×1
// struct array and its "outputs" a 1×3 one.
const ChartPorts kCharts[] = {
    {1, "Mh9XJCXlJ7egoxlpbLzT4G", {{3, 1}}, {{1, 1}, {1, 1}, {1, 1}}},
    {2, "kxvSXqfA7NvGRuPcpCFCTG", {{6, 1}}, {{3, 1}}},
    {3, "lpkTdgy4L5xwNO4CbXUJqF", {{1, 1}}, {{1, 1}, {1, 1}, {1, 1}}},
};

// Null is ruled out first, so the calls after it get a real array. Only 0×0 passes: a 1×0 or 0×1
// array is empty too but is refused.
bool is_empty_double(const mxArray* a) {
  return a != nullptr && mxIsDouble(a) && !mxIsComplex(a) &&
         dims_of(a) == std::vector<mwSize>{0, 0};
}

// Checks a struct array with one element per port against `sizes`. A failed ASSERT returns from
// this helper only, so the calling test goes on to its remaining fields; `what` tells the failures
// apart.
void expect_ports(const mxArray* ports, const std::vector<std::vector<double>>& sizes,
                  const std::string& what) {
  ASSERT_NE(ports, nullptr) << what;
  ASSERT_TRUE(mxIsStruct(ports)) << what;
  EXPECT_EQ(dims_of(ports), (std::vector<mwSize>{1, sizes.size()})) << what;
  EXPECT_EQ(field_names(ports), (std::vector<std::string>{"size", "type", "complexity"})) << what;
  for (mwIndex i = 0; i < sizes.size(); ++i) {
    const std::string where = what + " element " + std::to_string(i + 1);
    const mxArray* size = field(ports, i, "size");
    ASSERT_TRUE(size != nullptr && mxIsDouble(size)) << where;
    // Must hold before the reads below, which take two doubles from the array's data.
    ASSERT_EQ(dims_of(size), (std::vector<mwSize>{1, 2})) << where;
    EXPECT_EQ(mxGetPr(size)[0], sizes[i][0]) << where;
    EXPECT_EQ(mxGetPr(size)[1], sizes[i][1]) << where;
    const mxArray* type = field(ports, i, "type");
    ASSERT_TRUE(type != nullptr && mxIsStruct(type)) << where;
    EXPECT_EQ(dims_of(type), (std::vector<mwSize>{1, 1})) << where;
    EXPECT_EQ(field_names(type), (std::vector<std::string>{"base", "fixpt"})) << where;
    EXPECT_EQ(scalar_of(field(type, 0, "base")), 10) << where;
    EXPECT_TRUE(is_empty_double(field(type, 0, "fixpt"))) << where;
    const mxArray* complexity = field(ports, i, "complexity");
    EXPECT_EQ(scalar_of(complexity), 0) << where;
  }
}

class AutoinheritanceTest : public MetadataTest {
 protected:
  // The model name is fixed, so tests vary only the chart and checksum. The chart is a double so
  // that a fractional number can be sent.
  Answer ask(double chart, Arg checksum) {
    return command({Arg::text(kCommand), Arg::text("Varnholt"), Arg::number(chart), checksum});
  }
};

TEST_F(AutoinheritanceTest, EachChartDescribesItsPortsFieldByField) {
  for (const ChartPorts& c : kCharts) {
    const std::string what = "chart " + std::to_string(c.chart);
    Answer answer = ask(c.chart, Arg::text(c.checksum));
    ASSERT_TRUE(answer.outcome.ok) << what << ": " << answer.outcome.error;
    // Set up before the next ASSERT, which may leave the test body early; `info` is just a second
    // pointer to the same array.
    ArrayPtr guard(answer.result);
    const mxArray* info = answer.result;
    ASSERT_TRUE(info != nullptr && mxIsStruct(info)) << what;
    EXPECT_EQ(dims_of(info), (std::vector<mwSize>{1, 1})) << what;
    // Compared as vectors, so the order of the fields counts as well as their names.
    EXPECT_EQ(field_names(info),
              (std::vector<std::string>{"checksum", "inputs", "parameters", "outputs", "locals"}))
        << what;
    EXPECT_EQ(text_of(field(info, 0, "checksum")), c.checksum) << what;
    EXPECT_EQ(dims_of(field(info, 0, "checksum")), (std::vector<mwSize>{1, 22})) << what;
    expect_ports(field(info, 0, "inputs"), c.inputs, what + " inputs");
    EXPECT_TRUE(is_empty_double(field(info, 0, "parameters"))) << what;
    expect_ports(field(info, 0, "outputs"), c.outputs, what + " outputs");
    EXPECT_TRUE(is_empty_double(field(info, 0, "locals"))) << what;
  }
}

TEST_F(AutoinheritanceTest, AnUnmatchedChartAndChecksumGiveAnEmptyMatrix) {
  struct Case {
    const char* what;
    double chart;
    Arg checksum;
  };
  // The altered checksums bracket the true 22 characters: 21 when cut, 23 with one more, 102 when
  // over-long.
  Case cases[] = {
      {"chart 2 with chart 1's checksum", 2, Arg::text("Mh9XJCXlJ7egoxlpbLzT4G")},
      {"chart 1 with its checksum and more", 1, Arg::text("Mh9XJCXlJ7egoxlpbLzT4Gx")},
      {"chart 1 with an over-long checksum", 1,
       Arg::text("Mh9XJCXlJ7egoxlpbLzT4G" + std::string(80, 'x'))},
      {"chart 1 with a cut checksum", 1, Arg::text("Mh9XJCXlJ7egoxlpbLzT4")},
      {"chart 1 with its checksum in other case", 1, Arg::text("MH9XJCXLJ7EGOXLPBLZT4G")},
      {"chart 4", 4, Arg::text("Mh9XJCXlJ7egoxlpbLzT4G")},
      {"chart 0", 0, Arg::text("")},
      {"a number for the checksum", 1, Arg::number(1)},
  };
  for (Case& c : cases) {
    Answer answer = ask(c.chart, c.checksum);
    // No match is still a successful command; only its result is empty.
    ASSERT_TRUE(answer.outcome.ok) << c.what << ": " << answer.outcome.error;
    ArrayPtr guard(answer.result);
    EXPECT_TRUE(is_empty_double(answer.result)) << c.what;
  }
}

// 3.7 must become 3, whose checksum is sent. Rounding would give 4, which matches no chart, and
// the struct check would fail.
TEST_F(AutoinheritanceTest, ChartNumberIsTruncated) {
  Answer answer = ask(3.7, Arg::text("lpkTdgy4L5xwNO4CbXUJqF"));
  ArrayPtr guard(answer.result);
  ASSERT_TRUE(answer.result != nullptr && mxIsStruct(answer.result));
  EXPECT_EQ(text_of(field(answer.result, 0, "checksum")), "lpkTdgy4L5xwNO4CbXUJqF");
}

// Unlike an unmatched checksum, these calls must fail outright. The last two carry chart 1's own
// checksum, so only the model or command name can be the cause.
TEST_F(AutoinheritanceTest, WrongModelOrTooFewArgumentsAreUnsuccessful) {
  expect_unsuccessful({Arg::text(kCommand), Arg::text("Varnholt"), Arg::number(1)},
                      "three arguments");
  expect_unsuccessful({Arg::text(kCommand), Arg::text("Other"), Arg::number(1),
                       Arg::text("Mh9XJCXlJ7egoxlpbLzT4G")},
                      "another model");
  expect_unsuccessful({Arg::text("get_autoinheritance_infos"), Arg::text("Varnholt"),
                       Arg::number(1), Arg::text("Mh9XJCXlJ7egoxlpbLzT4G")},
                      "a longer command");
}

}  // namespace
}  // namespace metadata_test
