// What a user types into the tools: numbers, matrix literals and breakpoints.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "cli/debug_breakpoints.h"
#include "cli/debug_command_words.h"
#include "cli/display/value_input.h"

namespace cli_tools {
namespace {

// Runs tables of typed text through the number, matrix, breakpoint and command word parsers and
// compares the parsed result with the expected one, or checks that the text is refused. The tables
// are walked case by case with fresh results, so their cases do not depend on one another. The
// last test also parses four breakpoints into one list, and the hits, removals and numbers it then
// expects depend on the calls made before them.
TEST(UserInput, NumbersReadExactlyOrNotAtAll) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1", true, 1},
      {"-2.5e-3", true, -2.5e-3},
      {"0x1p-3", true, 0.125},
      {"0.1", true, 0.1},
      {"-inf", true, -INFINITY},
      {"Inf", true, INFINITY},
      // Beyond the range a decimal names no double: refused, as by every tool
      // (Inf is written Inf); below it, the subnormal or zero it rounds to.
      {"1e999", false, 0},
      {"-0x1p2000", false, 0},
      {"1e-400", true, 0},
      {"4.9e-324", true, 0x1p-1074},
      {"1e", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"", false, 0},
      {"1,2", false, 0},
      {"c1", false, 0},
  };
  for (const Case& c : cases) {
    double v = 0;
    EXPECT_EQ(display::parse_number(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      // Compared for equality, not nearness: "0.1" has to give the same double as the literal 0.1,
      // and "4.9e-324" the smallest subnormal, 0x1p-1074.
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // NaN stands outside the table because it equals nothing, itself included, so the comparison
  // with c.value could not succeed.
  double v = 0;
  EXPECT_TRUE(display::parse_number("NaN", &v));
  EXPECT_TRUE(std::isnan(v));
}

TEST(UserInput, MatrixLiterals) {
  struct Case {
    const char* text;
    std::size_t rows, columns;
    std::vector<double> elements;  // column-major
  };
  // Elements are expected column by column whatever the order typed: "[1,2;3,4]" has the rows 1 2
  // and 3 4 and is stored as 1, 3, 2, 4. Blanks and commas both separate elements, and the
  // semicolon that ends "[1 2;]" starts no second row.
  const Case cases[] = {
      {"7", 1, 1, {7}},
      {" [1 2 3] ", 1, 3, {1, 2, 3}},
      {"[1;2;3]", 3, 1, {1, 2, 3}},
      {"[1 0 0;0 1 0;0 0 1]", 3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}},
      {"[1,2;3,4]", 2, 2, {1, 3, 2, 4}},
      {"[1 2;]", 1, 2, {1, 2}},
      {"[]", 0, 0, {}},
  };
  for (const Case& c : cases) {
    display::Matrix m;
    std::string why;
    ASSERT_TRUE(display::parse_matrix(c.text, &m, &why)) << c.text << ": " << why;
    EXPECT_EQ(m.rows, c.rows) << c.text;
    EXPECT_EQ(m.columns, c.columns) << c.text;
    EXPECT_EQ(m.elements, c.elements) << c.text;
  }
  struct Bad {
    const char* text;
    const char* why;
  };
  const Bad bad[] = {
      {"[1 2;3]", "row 2 has 1 elements, row 1 has 2"},
      {"[1 x]", "'x' is not a number"},
      {"1 2", "'1 2' is neither a number nor a matrix"},
      {"[1 2", "'[1 2' is neither a number nor a matrix"},
  };
  for (const Bad& b : bad) {
    display::Matrix m;
    std::string why;
    EXPECT_FALSE(display::parse_matrix(b.text, &m, &why)) << b.text;
    // Searching backwards from position 0 can match only at the start, so each expected text is a
    // prefix and the message may go on after it.
    EXPECT_EQ(why.rfind(b.why, 0), 0u) << why;
  }
}

TEST(UserInput, Breakpoints) {
  struct Case {
    std::vector<std::string> words;
    const char* text;  // empty: refused
  };
  const Case cases[] = {
      {{"c2", "40"}, "c2 line 40"},
      {{"c2:40"}, "c2 line 40"},
      {{"c1", "end"}, "c1 end"},
      {{"c2:end"}, "c2 end"},
      {{"c1", "-23"}, ""},  // the end marker the script announces is no line
      {{"c2", "-40"}, ""},
      {{"c2", "+40"}, ""},
      {{"c1", "end", "if", "t", ">=", "2"}, "c1 end if t >= 2"},
      {{"c3", "entry"}, "c3 entry"},
      {{"error"}, "errors"},
      {{"c1", "21", "if", "t", ">", "1.5"}, "c1 line 21 if t > 1.5"},
      {{"c1", "21", "if", "t<=2"}, "c1 line 21 if t <= 2"},
      {{"c1", "entry", "if", "t", "==", "0"}, "c1 entry if t == 0"},
      {{"c1", "7"}, ""},    // no such line
      {{"c1", "-22"}, ""},  // only the last line has a negative number
      {{"c2", "40.5"}, ""},
      {{"c4", "1"}, ""},
      {{"c1", "21", "if", "t", ">"}, ""},
      // Conditions no finite time satisfies, or NaN that no time equals.
      {{"c1", "21", "if", "t", ">", "nan"}, ""},
      {{"c1", "21", "if", "t", "!=", "NaN"}, ""},
      {{"c1", "21", "if", "t", ">=", "inf"}, ""},
      {{"c1", "21", "if", "t", "==", "-Inf"}, ""},
      {{"c1", "21", "if", "t", ">", "1e999"}, ""},
      {{"c1", "21", "if", "t", "<", "inf"}, "c1 line 21 if t < Inf"},
      {{"c1", "21", "if", "t", "!=", "inf"}, "c1 line 21 if t != Inf"},
      {{"c1", "21", "if", "x", ">", "1"}, ""},
      {{"c1", "21", "t", ">", "1"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    debug::Breakpoint b;
    std::string why;
    const bool ok = debug::parse_breakpoint(c.words, &b, &why);
    const std::string what = c.words.empty() ? "(none)" : c.words[0];
    EXPECT_EQ(ok, c.text[0] != '\0') << what << ": " << why;
    if (ok) {
      EXPECT_EQ(b.text(), c.text);
    }
    if (!ok) {
      EXPECT_NE(why, "") << what;
    }
  }
}

// A debugger command's words: a file name with blanks in quotes, "" an empty
// word (refused where a name is needed, never a file named "").
TEST(UserInput, CommandWords) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
    bool ok;
  };
  // Quotes group characters but do not end a word: in print a"b c"d the quoted part joins its
  // neighbours to make the one word ab cd. An empty line is accepted and gives no words, while an
  // empty pair of quotes gives one empty word.
  const Case cases[] = {
      {"coverage --lcov out.info", {"coverage", "--lcov", "out.info"}, true},
      {"  coverage\t--lcov  \"my runs/c.info\" ", {"coverage", "--lcov", "my runs/c.info"}, true},
      {"coverage --lcov 'a b'", {"coverage", "--lcov", "a b"}, true},
      {"coverage --lcov \"\"", {"coverage", "--lcov", ""}, true},
      {"coverage --lcov \"it's\"", {"coverage", "--lcov", "it's"}, true},
      {"print a\"b c\"d", {"print", "ab cd"}, true},
      {"coverage --lcov \"open", {}, false},
      {"", {}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string why;
    EXPECT_EQ(debug::command_words(c.line, &words, &why), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(words, c.words) << c.line;
    } else {
      EXPECT_NE(why.find("is not closed"), std::string::npos) << why;
    }
  }
}

TEST(UserInput, TimeConditionsAndHits) {
  using C = debug::TimeCondition;
  struct Case {
    C::Comparison op;
    double t;
    bool holds;
  };
  // Against the value 1.5.
  const Case cases[] = {{C::kLess, 1.4, true},      {C::kLess, 1.5, false},
                        {C::kLessEqual, 1.5, true}, {C::kGreater, 1.5, false},
                        {C::kGreater, 1.6, true},   {C::kGreaterEqual, 1.5, true},
                        {C::kEqual, 1.5, true},     {C::kEqual, 1.6, false},
                        {C::kNotEqual, 1.6, true},  {C::kNone, -1, true}};
  for (const Case& c : cases) {
    C condition;
    condition.op = c.op;
    // The kNone case gets this value too, yet it expects true at -1: without a comparison the
    // condition holds whatever the value.
    condition.value = 1.5;
    EXPECT_EQ(condition.holds(c.t), c.holds) << condition.text() << " at " << c.t;
  }

  // Every matching breakpoint counts the hit; the first one is reported.
  debug::Breakpoints list;
  debug::Breakpoint b;
  std::string why;
  // Added in this order the breakpoints get the numbers 1 to 4, which the checks below use. b is
  // filled anew each time and ends as the error breakpoint.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"c1", "21"}, {"c1", "21", "if", "t", ">", "1"}, {"c1", "entry"}, {"error"}}) {
    ASSERT_TRUE(debug::parse_breakpoint(words, &b, &why)) << why;
    list.add(b);
  }
  // At t = 2 both 1 and 2 match, and at t = 0.5 only 1 does, since 2 asks for t > 1; hence two
  // hits for 1 and one for 2 further down.
  EXPECT_EQ(list.hit(debug::Breakpoint::kLine, 1, 21, 2.0)->number, 1);
  EXPECT_EQ(list.hit(debug::Breakpoint::kLine, 1, 21, 0.5)->number, 1);
  EXPECT_EQ(list.hit(debug::Breakpoint::kLine, 2, 21, 2.0), nullptr);  // chart 2's line 21
  EXPECT_EQ(list.hit(debug::Breakpoint::kError, 3, 40, 0.0)->number, 4);
  EXPECT_EQ(list.all()[0].hits, 2);
  EXPECT_EQ(list.all()[1].hits, 1);
  EXPECT_TRUE(list.remove(1));
  EXPECT_FALSE(list.remove(1));
  EXPECT_EQ(list.hit(debug::Breakpoint::kLine, 1, 21, 2.0)->number, 2);
  EXPECT_EQ(list.add(b).number, 5);  // numbers are never reused
}

}  // namespace
}  // namespace cli_tools
