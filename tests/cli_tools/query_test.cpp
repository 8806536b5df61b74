// varnholt query: every command of the library, its display and JSON against
// the model's metadata values, MAT output, and the errors of bad commands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/display/value_display.h"
#include "sim/files/mat_file.h"
#include "tests/cli_tools/program_run.h"

namespace cli_tools {
namespace {

// The arguments are taken by value so that the subcommand can go in front. Options such as --json
// therefore follow "query" and precede the library command.
ProgramResult query(std::vector<std::string> args) {
  args.insert(args.begin(), "query");
  return run_varnholt(args);
}

// The numbers of a displayed 1xN matrix: the line after the name line and
// the blank line.
std::vector<double> displayed_row(const std::string& out) {
  const std::vector<std::string> lines = lines_of(out);
  EXPECT_EQ(lines.size(), 4u) << out;
  // A failed EXPECT does not leave the function, so both this line and the return below check the
  // size before indexing.
  EXPECT_EQ(lines.size() > 0 ? lines[0] : "", "ans =");
  return lines.size() > 2 ? numbers_of(lines[2]) : std::vector<double>{};
}

// Every value of `key` in a JSON text, in order (string values unquoted).
std::vector<std::string> json_values(const std::string& json, const std::string& key) {
  std::vector<std::string> values;
  // The opening quote is part of the marker, so a longer key that merely ends in the same letters
  // is not matched.
  const std::string marker = "\"" + key + "\": ";
  for (std::size_t at = json.find(marker); at != std::string::npos;
       at = json.find(marker, at + 1)) {
    std::size_t begin = at + marker.size();
    std::size_t end;
    if (json[begin] == '"') {
      // Stepping past the opening quote first makes the search stop at the closing one. The value
      // must hold no escaped quote, as that would end it early.
      end = json.find('"', ++begin);
    } else {
      // A bare value ends at a comma, a newline or a closing brace, so this suits numbers and not
      // nested arrays.
      end = json.find_first_of(",\n}", begin);
    }
    values.push_back(json.substr(begin, end - begin));
  }
  return values;
}

// The rows of a displayed struct-array table, split at blanks (the resolved
// function texts hold none).
std::vector<std::vector<std::string>> table_rows(const std::string& out) {
  std::vector<std::vector<std::string>> rows;
  bool in_table = false;
  for (const std::string& line : lines_of(out)) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    // The header line starts with "#" and is not itself a row. The flag is never cleared, so every
    // later line that is not blank counts as a row.
    if (!words.empty() && words[0] == "#") {
      in_table = true;
    } else if (in_table && !words.empty()) {
      rows.push_back(words);
    }
  }
  return rows;
}

TEST(Query, CheckSumsDisplayAndJsonAgreeWithTheModelValues) {
  struct Case {
    std::vector<std::string> args;
    std::vector<double> want;
  };
  const Case cases[] = {
      {{}, {1587707585, 902904129, 4100619053, 1642032057}},
      {{"5"}, {1587707585, 902904129, 4100619053, 1642032057}},  // not text: the default row
      {{"machine"}, {2249609544, 2432632537, 3820169748, 2351706062}},
      {{"exportedFcn"}, {0, 0, 0, 0}},
      {{"makefile"}, {3330627806, 1434266345, 260517171, 3171312681}},
      {{"target"}, {3564696471, 678668628, 1090454852, 3896867807}},
      {{"chart", "1"}, {3421154072, 238307556, 542146552, 3359796010}},
      {{"chart", "2"}, {2036389032, 308140503, 2700870419, 1504666121}},
      {{"chart", "3"}, {1895222264, 650581479, 172970836, 1266807117}},
      {{"chart", "7"}, {0, 0, 0, 0}},
  };
  // Each case runs twice, once for the display and once for JSON, and both are held against the
  // same four numbers.
  for (const Case& c : cases) {
    std::vector<std::string> args{"sf_get_check_sum"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string what = c.args.empty() ? "(none)" : c.args[0];
    const ProgramResult shown = query(args);
    EXPECT_EQ(shown.exit_code, 0) << what << shown.err;
    EXPECT_EQ(displayed_row(shown.out), c.want) << what;

    // The option goes before the command name, giving "query --json sf_get_check_sum chart 1" for
    // the first chart.
    args.insert(args.begin(), "--json");
    const ProgramResult json = query(args);
    EXPECT_EQ(json.exit_code, 0) << what;
    std::string want_json = "[";
    // The expected text is built by hand, as in "[0, 0, 0, 0]". The cast drops the decimals
    // to_string would print for a double, and long long is needed because 4100619053 does not fit
    // a 32-bit int.
    for (std::size_t i = 0; i < c.want.size(); ++i)
      want_json += (i > 0 ? ", " : "") + std::to_string(static_cast<long long>(c.want[i]));
    EXPECT_EQ(json.out, want_json + "]\n") << what;
  }
}

TEST(Query, RefusedCallsExitWithTheLibrarysMessage) {
  const std::vector<std::vector<std::string>> calls = {
      {"no_such_command"},
      {"sf_get_check_sumX"},                          // a known name with more characters
      {"sf_get_check_sum", "Machine"},                // the kind is compared exactly
      {"sf_get_check_sum", "chart"},                  // no chart number
      {"sf_get_check_sum", "--text", "5"},            // a text kind that is none of the five
      {"get_autoinheritance_info", "Varnholt", "1"},  // too few arguments
      {"get_autoinheritance_info", "Other", "1", "Mh9XJCXlJ7egoxlpbLzT4G"},
      {"get_eml_resolved_functions_info", "Varnholt"},
      {"7"},
  };
  for (const auto& call : calls) {
    const ProgramResult r = query(call);
    // Exit code 1 marks a call that the library refused; malformed command lines exit with 2, as
    // the last test checks.
    EXPECT_EQ(r.exit_code, 1) << call[0];
    EXPECT_NE(r.err.find("Unsuccessful command."), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

TEST(Query, UnlockAnswersNothing) {
  const ProgramResult r = query({"sf_mex_unlock"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // No answer at all is "null" in JSON and no text in the display, unlike an empty matrix, which
  // prints as [] in both.
  EXPECT_EQ(query({"--json", "sf_mex_unlock"}).out, "null\n");
  const TemporaryDirectory scratch;
  const std::string& dir = scratch.path();
  // A MAT file needs a value to store, so the call that succeeds above becomes a failure once
  // --mat is given.
  const ProgramResult mat = query({"--mat", dir + "/none.mat", "sf_mex_unlock"});
  EXPECT_EQ(mat.exit_code, 1);
  EXPECT_NE(mat.err.find("no answer"), std::string::npos);
}

TEST(Query, AutoinheritanceAnswers) {
  const ProgramResult json =
      query({"--json", "get_autoinheritance_info", "Varnholt", "2", "kxvSXqfA7NvGRuPcpCFCTG"});
  EXPECT_EQ(json.exit_code, 0) << json.err;
  // The whole text is compared, which fixes the order of the keys, the indentation and the form of
  // a 1x1 struct as a plain object rather than a one-element array.
  EXPECT_EQ(json.out,
            "{\n"
            "  \"checksum\": \"kxvSXqfA7NvGRuPcpCFCTG\",\n"
            "  \"inputs\": {\n"
            "    \"size\": [6, 1],\n"
            "    \"type\": {\n"
            "      \"base\": 10,\n"
            "      \"fixpt\": []\n"
            "    },\n"
            "    \"complexity\": 0\n"
            "  },\n"
            "  \"parameters\": [],\n"
            "  \"outputs\": {\n"
            "    \"size\": [3, 1],\n"
            "    \"type\": {\n"
            "      \"base\": 10,\n"
            "      \"fixpt\": []\n"
            "    },\n"
            "    \"complexity\": 0\n"
            "  },\n"
            "  \"locals\": []\n"
            "}\n");

  const ProgramResult shown =
      query({"get_autoinheritance_info", "Varnholt", "1", "Mh9XJCXlJ7egoxlpbLzT4G"});
  EXPECT_EQ(shown.exit_code, 0) << shown.err;
  // Only fragments are checked here. Chart 1 has three outputs, so they appear as a 1x3 struct
  // array, and nested structs are displayed again under their full path, such as
  // ans.outputs(3).type.
  for (const char* part :
       {"      checksum: 'Mh9XJCXlJ7egoxlpbLzT4G'\n", "        inputs: [1x1 struct]\n",
        "    parameters: []\n", "       outputs: [1x3 struct]\n", "          size: [3 1]\n",
        "ans.outputs = \n\n  1x3 struct array with fields:\n", "    3  [1 1]  [1x1 struct]  0\n",
        "ans.outputs(3).type = \n", "     base: 10\n    fixpt: []\n"}) {
    EXPECT_NE(shown.out.find(part), std::string::npos) << part;
  }

  // A checksum of another chart, or one with more characters: an empty answer.
  for (const char* checksum : {"Mh9XJCXlJ7egoxlpbLzT4G", "kxvSXqfA7NvGRuPcpCFCTGx"}) {
    EXPECT_EQ(query({"get_autoinheritance_info", "Varnholt", "2", checksum}).out,
              "ans =\n\n     []\n\n");
    EXPECT_EQ(query({"--json", "get_autoinheritance_info", "Varnholt", "2", checksum}).out, "[]\n");
  }
}

TEST(Query, ResolvedFunctionTablesDisplayAndJsonAgree) {
  const ProgramResult shown = query({"get_eml_resolved_functions_info", "Varnholt", "2"});
  const ProgramResult json = query({"--json", "get_eml_resolved_functions_info", "Varnholt", "2"});
  ASSERT_EQ(shown.exit_code, 0) << shown.err;
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_NE(shown.out.find("  170x1 struct array with fields:"), std::string::npos);
  const auto rows = table_rows(shown.out);
  // This must be an ASSERT: the loop and the fixed rows below index the table without checking its
  // size.
  ASSERT_EQ(rows.size(), 170u);
  const std::vector<std::string> names = json_values(json.out, "name");
  const std::vector<std::string> times = json_values(json.out, "fileTimeLo");
  ASSERT_EQ(names.size(), 170u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A row splits into nine words: its number and eight fields. Word 2 is the quoted name and
    // word 5 is fileTimeLo, the two compared with the JSON.
    ASSERT_EQ(rows[i].size(), 9u) << i;
    EXPECT_EQ(rows[i][0], std::to_string(i + 1));
    EXPECT_EQ(rows[i][2], "'" + names[i] + "'") << i;
    EXPECT_EQ(rows[i][5], times[i]) << i;
  }
  // Row numbers start at 1 and the vector at 0, so row 124 is rows[123], just as rows 7 and 36
  // below are indexes 6 and 35.
  const std::vector<std::string>& row124 = rows[123];
  EXPECT_EQ(row124[2], "'mrdivide'");
  EXPECT_EQ(row124[4], "'[ILXE]$matlabroot$/toolbox/eml/lib/matlab/ops/mrdivide.p'");
  EXPECT_EQ(row124[5], "1342843344");
  EXPECT_EQ(row124[7], "1319762366");
  EXPECT_EQ(rows[6][3], "''");  // rows 7 and 36 have no dominant type
  EXPECT_EQ(rows[35][3], "''");

  // Chart 3 holds chart 1's rows in the order 3, 4, 5, 1, 2.
  const auto chart1 = table_rows(query({"get_eml_resolved_functions_info", "Varnholt", "1"}).out);
  const auto chart3 = table_rows(query({"get_eml_resolved_functions_info", "Varnholt", "3"}).out);
  ASSERT_EQ(chart1.size(), 5u);
  ASSERT_EQ(chart3.size(), 5u);
  EXPECT_EQ(chart1[0],
            (std::vector<std::string>{"1", "''", "'sin'", "'double'",
                                      "'[ILXE]$matlabroot$/toolbox/eml/lib/matlab/elfun/sin.m'",
                                      "1286851150", "0", "0", "0"}));
  // The entries are row numbers of chart 1. For i = 0, chart 3's first row is compared with
  // chart1[3 - 1], the third row.
  const int order[] = {3, 4, 5, 1, 2};
  for (int i = 0; i < 5; ++i) {
    std::vector<std::string> a = chart3[static_cast<std::size_t>(i)],
                             b = chart1[static_cast<std::size_t>(order[i] - 1)];
    // The leading row number depends on the position in its own table, so it is dropped from both
    // copies before they are compared.
    a.erase(a.begin());
    b.erase(b.begin());
    EXPECT_EQ(a, b) << i;
  }
  // Chart number 0 displays the empty matrix, not a table without rows.
  EXPECT_EQ(query({"get_eml_resolved_functions_info", "Varnholt", "0"}).out,
            "ans =\n\n     []\n\n");
}

TEST(Query, MatFileHoldsTheAnswerAsAns) {
  const TemporaryDirectory scratch;
  const std::string& dir = scratch.path();
  const std::vector<std::vector<std::string>> calls = {
      {"get_autoinheritance_info", "Varnholt", "1", "Mh9XJCXlJ7egoxlpbLzT4G"},
      {"get_eml_resolved_functions_info", "Varnholt", "1"},
      {"sf_get_check_sum", "chart", "3"},
  };
  int k = 0;
  for (const auto& call : calls) {
    // Each call gets a file of its own, answer0.mat to answer2.mat, so an answer left by an
    // earlier call cannot be read back by mistake.
    const std::string path = dir + "/answer" + std::to_string(k++) + ".mat";
    std::vector<std::string> args{"--mat", path};
    args.insert(args.end(), call.begin(), call.end());
    const ProgramResult saved = query(args);
    EXPECT_EQ(saved.exit_code, 0) << saved.err;
    EXPECT_EQ(saved.out, "");
    sim::MatReader reader(path);
    sim::MatVarPtr var = reader.read("ans");
    // The variable is used through its pointer on the next line, so a missing "ans" has to stop
    // the test here.
    ASSERT_NE(var, nullptr) << path;
    sim::MxPtr value = sim::from_matvar(var.get(), "ans");
    // The value read back is displayed under the name "ans" and compared with a second run without
    // --mat. Equal texts mean that sizes, fields and numbers survived the file as far as the
    // display shows them.
    EXPECT_EQ(display::display_value("ans", value.get()), query(call).out) << call[0];
  }
}

// A MAT file that cannot be written is refused before the library is called
// (the call asked for would fail: its error is not what is reported), with
// the reason, and nothing is written anywhere.
TEST(Query, AMatFileThatCannotBeWrittenIsRefusedBeforeTheCall) {
  const TemporaryDirectory scratch;
  const std::string& dir = scratch.path();
  // The stream is a temporary, so the file is written and closed by the end of this statement,
  // before any query looks at it.
  std::ofstream(dir + "/a-file") << "x";
  std::filesystem::create_directory(dir + "/a-dir");
  // A place that cannot take a file fails (1); one that is not a regular
  // file is a usage error (2).
  const struct {
    std::string path, said;
    int exit_code;
  } cases[] = {
      {dir + "/no/such/dir/x.mat",
       "cannot write " + dir + "/no/such/dir/x.mat: the directory " + dir +
           "/no/such/dir does not exist",
       1},
      {dir + "/a-file/x.mat",
       "cannot write " + dir + "/a-file/x.mat: " + dir + "/a-file is not a directory", 1},
      {dir + "/a-dir", "--mat: " + dir + "/a-dir is not a regular file (a directory)", 2},
  };
  for (const auto& c : cases) {
    const ProgramResult bad = query({"--mat", c.path, "no_such_command"});
    EXPECT_EQ(bad.exit_code, c.exit_code) << c.path;
    // The comparison covers all of stderr, so a library message printed as well as the expected
    // one would fail the test.
    EXPECT_EQ(bad.err, "varnholt query: " + c.said + "\n") << c.path;
    EXPECT_EQ(bad.out, "") << c.path;
  }
  std::vector<std::string> left;
  // The walk is recursive, so a file left inside a-dir would show up too, as would a "no"
  // directory made on the way to the first path.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
    left.push_back(entry.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"a-dir", "a-file"}));
}

// A temporary whose writer is gone (no process has an id that large) is a
// killed query's: the next query into that file removes it. One whose writer
// lives is kept.
TEST(Query, AMatFileRemovesOnlyTheTemporariesOfWritersThatAreGone) {
  const TemporaryDirectory scratch;
  const std::string& dir = scratch.path();
  const std::string gone = ".ans.mat.tmp-999999999-abcdef";
  // The test process itself plays the living writer: it waits for the query, so its id stays in
  // use throughout.
  const std::string alive = ".ans.mat.tmp-" + std::to_string(getpid()) + "-abcdef";
  // This writer is gone too, but the temporary belongs to other.mat, and a query into ans.mat must
  // leave it alone.
  const std::string other = ".other.mat.tmp-999999999-abcdef";  // another file's
  for (const std::string& name : {gone, alive, other})
    std::ofstream(dir + "/" + name) << "a temporary";
  const ProgramResult saved = query({"--mat", dir + "/ans.mat", "sf_get_check_sum"});
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    left.push_back(entry.path().filename().string());
  // Directory order is unspecified, hence the sort. A dot sorts before letters, so the two kept
  // temporaries come before ans.mat.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{alive, other, "ans.mat"}));
}

// A chart's autoinheritance answer needs its interface checksum, which no
// other command gives: the list shows the call for each chart, and each call
// it shows is answered.
TEST(Query, TheListShowsAWorkingAutoinheritanceCallForEveryChart) {
  const ProgramResult list = query({"--list"});
  ASSERT_EQ(list.exit_code, 0);
  int charts = 0;
  for (const std::string& line : lines_of(list.out)) {
    const std::size_t at = line.find("get_autoinheritance_info Varnholt ");
    // A line with the word CHECKSUM is the general form of the call, with a placeholder that
    // cannot be run, so it is passed over.
    if (at == std::string::npos || line.find("CHECKSUM") != std::string::npos) continue;
    std::vector<std::string> call;
    std::istringstream words(line.substr(at));
    for (std::string w; words >> w;) call.push_back(w);
    // The call must be the last thing on its line: the command, the model name, the chart number
    // and the checksum make exactly four words, and trailing text would add more.
    ASSERT_EQ(call.size(), 4u) << line;
    // charts counts the calls seen so far, so the list has to show charts 1, 2 and 3 in that
    // order.
    EXPECT_EQ(call[2], std::to_string(charts + 1)) << line;
    const ProgramResult answer = query({"--json", call[0], call[1], call[2], call[3]});
    EXPECT_EQ(answer.exit_code, 0) << answer.err;
    // A checksum that does not match gives [], so finding it in the answer shows that the call was
    // really answered.
    EXPECT_NE(answer.out.find("\"checksum\": \"" + call[3] + "\""), std::string::npos)
        << answer.out;
    ++charts;
  }
  // Without this count, a list that showed no calls would pass, since the loop would have checked
  // nothing.
  EXPECT_EQ(charts, 3) << list.out;
}

TEST(Query, ListUsageAndTheDebuggersCommands) {
  const ProgramResult list = query({"--list"});
  EXPECT_EQ(list.exit_code, 0);
  for (const char* command :
       {"sf_get_check_sum chart N", "sf_mex_unlock", "get_autoinheritance_info Varnholt N CHECKSUM",
        "get_eml_resolved_functions_info Varnholt N", "sf_debug_api line_count"}) {
    EXPECT_NE(list.out.find(command), std::string::npos) << command;
  }
  // Nothing is registered with the debugger in a process that runs no block.
  EXPECT_EQ(query({"sf_debug_api", "instances"}).out, "ans =\n\n   0\n\n");
  // These are faults in the command line itself: no command, an option without its value, an
  // unknown option, and --list with an extra word. They exit with 2, unlike the library's
  // refusals.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {}, {"--mat"}, {"--text"}, {"--bogus", "x"}, {"--list", "x"}}) {
    // The first case is empty, so bad[0] may be read only after the check.
    EXPECT_EQ(query(bad).exit_code, 2) << (bad.empty() ? "(nothing)" : bad[0]);
  }
}

}  // namespace
}  // namespace cli_tools
