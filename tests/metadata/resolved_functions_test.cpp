// The "get_eml_resolved_functions_info" command: the three charts' tables as
// struct arrays, their listed rows, the rule that ties a row's context and
// time stamps to the files of other rows, and independent answers.
#include <map>
#include <set>
#include <tuple>

#include "host/standin/test_hooks.h"
#include "tests/metadata/metadata_test_support.h"

namespace metadata_test {
namespace {

// Asks the model for each chart's table of resolved functions and checks it against expected rows
// and against itself. query makes the command call and hands the array to its caller; rows_of
// destroys that array after copying it into Row values and checking the shape of what it read. The
// tests compare those rows with the tables below, then look across all charts for files named with
// differing time stamps or contexts that lead nowhere. The last tests cover unknown chart numbers,
// repeated queries and bad arguments.
constexpr const char* kCommand = "get_eml_resolved_functions_info";
// The order matters twice: the answer's field names must match it exactly, and rows_of reads
// entries 0 to 3 as text and entries 4 to 7 as uint32 stamps.
const std::vector<std::string> kFields = {"context",     "name",       "dominantType",
                                          "resolved",    "fileTimeLo", "fileTimeHi",
                                          "mFileTimeLo", "mFileTimeHi"};

// One element of the answer, read back.
struct Row {
  // The tables below fill these members by position, so reordering them would silently swap texts
  // or stamps of the same type. The defaulted comparison covers all eight members, which lets one
  // EXPECT_EQ check a whole row.
  std::string context, name, dominant_type, resolved;
  uint32_t file_time_lo, file_time_hi, m_file_time_lo, m_file_time_hi;
  bool operator==(const Row&) const = default;
};

// gtest finds this operator through the namespace of Row and prints both rows in readable form
// when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Row& r) {
  return os << "{" << r.context << " | " << r.name << " | " << r.dominant_type << " | "
            << r.resolved << " | " << r.file_time_lo << " " << r.file_time_hi << " "
            << r.m_file_time_lo << " " << r.m_file_time_hi << "}";
}

// Joined to the literal that follows it, so EML "ops/mtimes.m" becomes
// "[ILXE]$matlabroot$/toolbox/eml/lib/matlab/ops/mtimes.m".
#define EML "[ILXE]$matlabroot$/toolbox/eml/lib/matlab/"
// A complete file path, unlike EML. Row 36 of chart 2 resolves to it and row 37 uses it as its
// context, with "!" and a subfunction name added.
#define RELOP "[IXE]$matlabroot$/toolbox/shared/coder/coder/+coder/+internal/indexIntRelop.m"

// These rows serve all three charts: chart 1 gives them as they stand, chart 2 begins with them,
// and chart 3 gives them in another order. An edit here therefore changes what three tests expect.
const Row kChart1Rows[] = {
    {"", "sin", "double", EML "elfun/sin.m", 1286851150, 0, 0, 0},
    {EML "elfun/sin.m", "eml_scalar_sin", "double", EML "elfun/eml_scalar_sin.m", 1286851136, 0, 0,
     0},
    {"", "cos", "double", EML "elfun/cos.m", 1286851106, 0, 0, 0},
    {EML "elfun/cos.m", "eml_scalar_cos", "double", EML "elfun/eml_scalar_cos.m", 1286851122, 0, 0,
     0},
    {"", "mtimes", "double", EML "ops/mtimes.m", 1289552092, 0, 0, 0},
};

// Chart 2's rows that are fixed, by row number (from 1).
const std::map<int, Row> kChart2ListedRows = {
    {6, {"", "pinv", "double", EML "matfun/pinv.m", 1286851228, 0, 0, 0}},
    {7,
     {EML "matfun/pinv.m!eml_pinv", "eml_index_class", "", EML "eml/eml_index_class.m", 1323202978,
      0, 0, 0}},
    {24,
     {EML "eml/lapack/matlab/eml_matlab_zsvdc.m", "min", "coder.internal.indexInt",
      EML "datafun/min.m", 1311287718, 0, 0, 0}},
    {35,
     {EML "eml/eml_min_or_max.m!eml_scalar_bin_extremum", "eml_relop", "function_handle",
      EML "eml/eml_relop.m", 1326760398, 0, 0, 0}},
    {36, {EML "eml/eml_relop.m", "coder.internal.indexIntRelop", "", RELOP, 1326760722, 0, 0, 0}},
    {37,
     {RELOP "!float_class_contains_indexIntClass", "eml_float_model", "char",
      EML "eml/eml_float_model.m", 1326760396, 0, 0, 0}},
    {124,
     {EML "eml/blas/refblas/eml_refblas_xrotg.m", "mrdivide", "double", EML "ops/mrdivide.p",
      1342843344, 0, 1319762366, 0}},
    {170,
     {EML "ops/mtimes.m", "eml_xgemm", "char", EML "eml/blas/eml_xgemm.m", 1299109172, 0, 0, 0}},
};

#undef EML
#undef RELOP

// The called name of each of chart 2's rows, in order.
const char* const kChart2Names[] = {
    // 1-10
    "sin",
    "eml_scalar_sin",
    "cos",
    "eml_scalar_cos",
    "mtimes",
    "pinv",
    "eml_index_class",
    "eml_scalar_eg",
    "svd",
    "eml_index_class",
    // 11-20
    "eml_int_forloop_overflow_check",
    "intmax",
    "isfinite",
    "isinf",
    "isnan",
    "eml_error",
    "eml_xgesvd",
    "eml_lapack_xgesvd",
    "eml_matlab_zsvdc",
    "eml_index_class",
    // 21-30
    "eml_scalar_eg",
    "eml_index_plus",
    "eml_index_class",
    "min",
    "eml_min_or_max",
    "eml_scalar_eg",
    "eml_scalexp_alloc",
    "eml_index_class",
    "eml_scalar_eg",
    "max",
    // 31-40
    "eml_min_or_max",
    "eml_scalar_eg",
    "eml_scalexp_alloc",
    "eml_scalar_eg",
    "eml_relop",
    "coder.internal.indexIntRelop",
    "eml_float_model",
    "intmin",
    "isnan",
    "eml_index_minus",
    // 41-50
    "eml_index_class",
    "max",
    "eml_int_forloop_overflow_check",
    "eml_index_times",
    "eml_index_class",
    "eml_index_plus",
    "eml_index_minus",
    "eml_xnrm2",
    "eml_blas_inline",
    "length",
    // 51-60
    "eml_index_class",
    "eml_index_class",
    "eml_refblas_xnrm2",
    "abs",
    "eml_scalar_abs",
    "realmin",
    "eml_realmin",
    "eml_float_model",
    "eml_index_class",
    "eml_index_minus",
    // 61-70
    "eml_index_times",
    "eml_index_plus",
    "eml_int_forloop_overflow_check",
    "eml_div",
    "eml_xscal",
    "eml_blas_inline",
    "length",
    "eml_index_class",
    "eml_scalar_eg",
    "eml_refblas_xscal",
    // 71-80
    "eml_index_class",
    "eml_index_minus",
    "eml_index_times",
    "eml_index_plus",
    "eml_int_forloop_overflow_check",
    "eml_xdotc",
    "eml_blas_inline",
    "eml_xdot",
    "eml_blas_inline",
    "length",
    // 81-90
    "eml_index_class",
    "eml_refblas_xdot",
    "eml_refblas_xdotx",
    "eml_scalar_eg",
    "eml_index_class",
    "eml_int_forloop_overflow_check",
    "eml_index_plus",
    "eml_xaxpy",
    "eml_blas_inline",
    "length",
    // 91-100
    "eml_index_class",
    "eml_scalar_eg",
    "eml_refblas_xaxpy",
    "eml_index_class",
    "eml_isa_uint",
    "eml_index_minus",
    "eml_int_forloop_overflow_check",
    "eml_index_plus",
    "eml_index_plus",
    "intmin",
    // 101-110
    "abs",
    "mtimes",
    "realmin",
    "eps",
    "eml_is_float_class",
    "eml_eps",
    "eml_float_model",
    "eml_error",
    "eml_const_nonsingleton_dim",
    "eml_scalar_eg",
    // 111-120
    "eml_index_class",
    "eml_index_class",
    "isnan",
    "eml_index_plus",
    "eml_int_forloop_overflow_check",
    "eml_relop",
    "sqrt",
    "eml_error",
    "eml_scalar_sqrt",
    "eml_xrotg",
    // 121-130
    "eml_blas_inline",
    "eml_refblas_xrotg",
    "abs",
    "mrdivide",
    "rdivide",
    "eml_div",
    "sqrt",
    "eml_scalar_eg",
    "eml_xrot",
    "eml_blas_inline",
    // 131-140
    "eml_index_class",
    "eml_scalar_eg",
    "eml_refblas_xrot",
    "eml_index_class",
    "eml_int_forloop_overflow_check",
    "mtimes",
    "eml_index_plus",
    "eml_xswap",
    "eml_blas_inline",
    "eml_index_class",
    // 141-150
    "eml_refblas_xswap",
    "eml_index_class",
    "abs",
    "eml_scalar_abs",
    "eml_int_forloop_overflow_check",
    "eml_index_plus",
    "mtimes",
    "eps",
    "eml_int_forloop_overflow_check",
    "eml_index_plus",
    // 151-160
    "eml_div",
    "eml_xscal",
    "eml_index_plus",
    "eml_xgemm",
    "eml_blas_inline",
    "min",
    "mtimes",
    "eml_index_class",
    "eml_scalar_eg",
    "eml_refblas_xgemm",
    // 161-170
    "eml_index_minus",
    "eml_index_class",
    "eml_scalar_eg",
    "eml_index_times",
    "eml_index_plus",
    "eml_int_forloop_overflow_check",
    "eml_index_plus",
    "eml_index_class",
    "eml_scalar_eg",
    "eml_xgemm",
};

class ResolvedFunctionsTest : public MetadataTest {
 protected:
  // The answer for `chart`, owned by the test.
  mxArray* query(double chart) {
    // The chart number travels as a double, which is why a test can also ask for chart 0.5. The
    // returned array is no longer covered by any guard, so the caller has to destroy it.
    Answer answer = command({Arg::text(kCommand), Arg::text("Varnholt"), Arg::number(chart)});
    EXPECT_TRUE(answer.outcome.ok) << answer.outcome.error;
    return answer.result;
  }

  // Reads every element, checking the shape of each field's value.
  std::vector<Row> rows_of(double chart, std::size_t expected_count) {
    // The guard destroys the answer on each way out, including the early return. The rows stay
    // valid afterwards because they hold their own strings and numbers.
    ArrayPtr table(query(chart));
    std::vector<Row> rows;
    // The empty vector returned here fails the caller's ASSERT on the row count, which stops the
    // test before it indexes any row.
    if (table == nullptr || !mxIsStruct(table.get())) {
      ADD_FAILURE() << "chart " << chart << ": not a struct array";
      return rows;
    }
    EXPECT_EQ(dims_of(table.get()), (std::vector<mwSize>{expected_count, 1})) << chart;
    EXPECT_EQ(field_names(table.get()), kFields) << chart;
    // The loop follows the real element count, not expected_count, so an answer of the wrong
    // length is still read within its bounds. Callers must check the size of the result before
    // they index it.
    for (mwIndex i = 0; i < mxGetNumberOfElements(table.get()); ++i) {
      Row row;
      // Pointers to the members, in the order of the first four names in kFields, so that one
      // index picks both the field and its destination.
      std::string* texts[] = {&row.context, &row.name, &row.dominant_type, &row.resolved};
      for (int f = 0; f < 4; ++f) {
        const mxArray* value = field(table.get(), i, kFields[f].c_str());
        // field has already recorded the failure; the member then stays an empty string and the
        // remaining fields are still read.
        if (value == nullptr) continue;
        *texts[f] = text_of(value);
        // The expected shape follows the length of the text: "sin" must be 1x3, and an empty
        // context must be 1x0 and not 0x0.
        EXPECT_EQ(dims_of(value), (std::vector<mwSize>{1, texts[f]->size()}))
            << "chart " << chart << " row " << i + 1 << " " << kFields[f] << " is a 1xL row";
      }
      uint32_t* stamps[] = {&row.file_time_lo, &row.file_time_hi, &row.m_file_time_lo,
                            &row.m_file_time_hi};
      for (int f = 0; f < 4; ++f) {
        *stamps[f] = uint32_of(field(table.get(), i, kFields[4 + f].c_str()));
      }
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_F(ResolvedFunctionsTest, ChartOneGivesItsFiveRows) {
  std::vector<Row> rows = rows_of(1, 5);
  ASSERT_EQ(rows.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i], kChart1Rows[i]) << "row " << i + 1;
}

TEST_F(ResolvedFunctionsTest, ChartThreeHoldsChartOnesRowsInItsOwnOrder) {
  std::vector<Row> rows = rows_of(3, 5);
  ASSERT_EQ(rows.size(), 5u);
  // Row numbers of chart 1, counted from 1. The first entry, 3, picks kChart1Rows[2], the "cos"
  // row, so chart 3 gives cos, eml_scalar_cos, mtimes, sin and eml_scalar_sin.
  const int order[] = {3, 4, 5, 1, 2};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i], kChart1Rows[order[i] - 1]) << "row " << i + 1;
}

TEST_F(ResolvedFunctionsTest, ChartTwoGivesItsNamesInOrderAndItsListedRowsExactly) {
  std::vector<Row> rows = rows_of(2, 170);
  ASSERT_EQ(rows.size(), 170u);
  // The name is checked on all 170 rows, but a full comparison is made for 13 of them: the five
  // shared with chart 1 and the eight in kChart2ListedRows. The consistency test below covers the
  // remaining fields of the others.
  for (int i = 0; i < 170; ++i) EXPECT_EQ(rows[i].name, kChart2Names[i]) << "row " << i + 1;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i], kChart1Rows[i]) << "row " << i + 1;
  for (const auto& [number, row] : kChart2ListedRows) {
    EXPECT_EQ(rows[number - 1], row) << "row " << number;
  }
}

// Over the three charts: a file carries one set of time stamps wherever it is
// named; a context is the resolved text of a file some row resolved to (with
// "!subfunction" only after such a file); the high stamp words are zero; only
// the ".p" file has a second stamp; dominant types are the known classes.
TEST_F(ResolvedFunctionsTest, RowsAgreeOnEveryFileTheyName) {
  std::vector<Row> all;
  // The first element spells out std::pair, which fixes the type that the other two braces convert
  // to. The counts add up to the 180 rows asserted below.
  for (auto [chart, count] : {std::pair{1, 5}, {2, 170}, {3, 5}}) {
    std::vector<Row> rows = rows_of(chart, static_cast<std::size_t>(count));
    all.insert(all.end(), rows.begin(), rows.end());
  }
  ASSERT_EQ(all.size(), 180u);
  std::map<std::string, std::tuple<uint32_t, uint32_t, uint32_t, uint32_t>> stamps;
  for (const Row& r : all) {
    auto s = std::make_tuple(r.file_time_lo, r.file_time_hi, r.m_file_time_lo, r.m_file_time_hi);
    // emplace leaves an existing entry alone, so it->second holds the stamps of the first row that
    // resolved to this file, and later rows are compared with those. The map must be complete
    // before the next loop, since a context is looked up among the files of all rows, wherever
    // they stand.
    auto [it, inserted] = stamps.emplace(r.resolved, s);
    EXPECT_EQ(it->second, s) << r.resolved << " carries two sets of time stamps";
  }
  const std::set<std::string> kTypes = {"", "double", "char", "coder.internal.indexInt",
                                        "function_handle"};
  int second_stamps = 0;
  for (const Row& r : all) {
    if (!r.context.empty()) {
      // Cuts a subfunction off the context: "matfun/pinv.m!eml_pinv" at the end of a path leaves
      // "matfun/pinv.m". Without a "!" find returns npos, and substr then keeps the whole text.
      std::string caller = r.context.substr(0, r.context.find('!'));
      EXPECT_TRUE(stamps.count(caller)) << r << ": the context is no resolved file";
      EXPECT_NE(r.context.back(), '!') << r;
    }
    // rfind with position 0 can match only at the very start, which makes it a prefix test.
    EXPECT_TRUE(r.resolved.rfind("[ILXE]$matlabroot$/", 0) == 0 ||
                r.resolved.rfind("[IXE]$matlabroot$/", 0) == 0)
        << r;
    EXPECT_TRUE(kTypes.count(r.dominant_type)) << r;
    EXPECT_EQ(r.file_time_hi, 0u) << r;
    EXPECT_EQ(r.m_file_time_hi, 0u) << r;
    EXPECT_NE(r.file_time_lo, 0u) << r;
    // The length test comes first because size() - 2 is unsigned: for a one-character text it
    // would wrap to a huge position and substr would throw.
    bool p_file = r.resolved.size() > 2 && r.resolved.substr(r.resolved.size() - 2) == ".p";
    EXPECT_EQ(r.m_file_time_lo != 0, p_file) << r;
    if (r.m_file_time_lo != 0) ++second_stamps;
  }
  // The loop above ties a second stamp to a ".p" file, but would also pass with no such file at
  // all. The count makes sure that the one row, which resolves to mrdivide.p, is really there.
  EXPECT_EQ(second_stamps, 1) << "only chart 2's row 124 has a second time stamp";
}

TEST_F(ResolvedFunctionsTest, OtherChartNumbersGiveAnEmptyMatrix) {
  // An unknown chart is no error: query expects the call to succeed, and the answer is a 0x0
  // double. The value 0.5 shows that a fraction must not be rounded up to chart 1.
  for (double chart : {0.0, 4.0, -1.0, 0.5}) {
    ArrayPtr answer(query(chart));
    ASSERT_NE(answer, nullptr) << chart;
    EXPECT_TRUE(mxIsDouble(answer.get())) << chart;
    EXPECT_EQ(dims_of(answer.get()), (std::vector<mwSize>{0, 0})) << chart;
  }
}

// Counts live arrays to show that the answers have no parts in common. After the first is
// destroyed, the count above the start must equal that of one full answer; a shared or cached part
// would make it smaller. The second answer is then read once more, to see that its contents
// outlived the first.
TEST_F(ResolvedFunctionsTest, TwoQueriesGiveEqualIndependentArrays) {
  for (double chart : {1.0, 2.0, 3.0}) {
    long before = host::live_arrays();
    mxArray* first = query(chart);
    long one_answer = host::live_arrays() - before;
    mxArray* second = query(chart);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    std::string where;
    EXPECT_TRUE(same_value(first, second, &where)) << chart << ": " << where;
    mxDestroyArray(first);
    EXPECT_EQ(host::live_arrays() - before, one_answer) << "the second answer shares nothing";
    EXPECT_EQ(text_of(field(second, 0, "name")), chart == 3.0 ? "cos" : "sin");
    mxDestroyArray(second);
  }
}

// "Varnholt2" begins with the right model name, so a comparison of the prefix alone would wrongly
// accept it. The last case has three arguments and a valid chart, and fails only because its
// command is a number.
TEST_F(ResolvedFunctionsTest, WrongModelOrTooFewArgumentsAreUnsuccessful) {
  expect_unsuccessful({Arg::text(kCommand), Arg::text("Varnholt")}, "no chart number");
  expect_unsuccessful({Arg::text(kCommand), Arg::text("Varnholt2"), Arg::number(1)},
                      "another model");
  expect_unsuccessful({Arg::number(1), Arg::text("Varnholt"), Arg::number(1)}, "a numeric command");
}

}  // namespace
}  // namespace metadata_test
