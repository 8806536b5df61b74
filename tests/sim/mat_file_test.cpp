// MAT files: the trace's variables read back with matio (and Octave, where it
// is installed); MATLAB values survive the generic conversion both ways; what
// a file says is checked before it is trusted.
#include <gtest/gtest.h>
#include <matio.h>

#include <cmath>
#include <cstring>

#include "sim/engine/error.h"
#include "sim/files/mat_file.h"
#include "sim/files/mx_digest.h"
#include "sim/files/trace_mat.h"
#include "tests/sim/octave_check.h"
#include "tests/sim/sim_support.h"

namespace {

std::vector<sim::TraceRow> synthetic_rows(size_t n) {
  std::vector<sim::TraceRow> rows(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = 0.01 * static_cast<double>(i);
    rows[i] = {t,
               {t, 2 * t, -t},
               {1, 2, 3 + t},
               {std::cos(t), std::sin(t), 0.5},
               {1.2 * std::cos(t), 1.2 * std::sin(t), std::sin(5 * t)},
               std::exp(-20 * t)};
  }
  return rows;
}

struct Signal {
  const char* name;
  size_t width;
  std::function<double(const sim::TraceRow&, size_t)> pick;
};
const Signal kSignals[] = {
    {"t", 1, [](const sim::TraceRow& r, size_t) { return r.t; }},
    {"q", 3, [](const sim::TraceRow& r, size_t c) { return r.q[c]; }},
    {"qdot", 3, [](const sim::TraceRow& r, size_t c) { return r.qdot[c]; }},
    {"p", 3, [](const sim::TraceRow& r, size_t c) { return r.p[c]; }},
    {"p_ref", 3, [](const sim::TraceRow& r, size_t c) { return r.p_ref[c]; }},
    {"tracking_error", 1, [](const sim::TraceRow& r, size_t) { return r.error; }},
};

void expect_trace_mat(const std::string& path, const std::vector<sim::TraceRow>& rows) {
  sim::MatReader reader(path);
  const size_t n = rows.size();
  for (const Signal& s : kSignals) {
    sim::MatVarPtr v = reader.read(s.name);
    ASSERT_TRUE(v) << s.name;
    const double* d = sim::mat_doubles(v.get(), n, s.width, s.name);
    for (size_t i = 0; i < n; ++i)
      for (size_t c = 0; c < s.width; ++c)
        ASSERT_EQ(d[i + n * c], s.pick(rows[i], c)) << s.name << " row " << i << " column " << c;
  }
}

TEST(TraceMat, SignalsReadBackWithTheirNamesSizesAndValues) {
  simtest::ScratchDir dir;
  for (size_t n : {size_t{0}, size_t{1}, size_t{250}}) {
    const std::vector<sim::TraceRow> rows = synthetic_rows(n);
    sim::write_trace_mat(dir / "trace.mat", rows);
    expect_trace_mat(dir / "trace.mat", rows);
  }
}

// Octave is one of the test dependencies (scripts/install-deps.sh): a test
// that needs it fails without it rather than pass unseen.
TEST(TraceMat, OctaveLoadsIt) {
  const std::string octave = simtest::octave_program();
  ASSERT_FALSE(octave.empty()) << "Octave is not installed (scripts/install-deps.sh installs it)";
  simtest::ScratchDir dir;
  const std::vector<sim::TraceRow> rows = synthetic_rows(100);
  sim::write_trace_mat(dir / "trace.mat", rows);
  // The scratch path holds only safe characters; it is the script's only input.
  // Loading the trace must not hide a MATLAB function behind a variable of
  // its name (exist gives 1 for a variable, 2 or 5 for a function).
  const std::string script = "load('" + (dir / "trace.mat") +
                             "'); printf('%d %d %d %d %.17g %.17g %d\\n', size(t,1), size(q,2), "
                             "size(p_ref,1), size(tracking_error,2), q(100,3), p_ref(37,2), "
                             "exist('error') ~= 1);";
  const simtest::ProgramRun run =
      simtest::run_argv({octave, "--no-gui", "--norc", "--quiet", "--eval", script});
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  char expected[128];
  std::snprintf(expected, sizeof expected, "100 3 100 1 %.17g %.17g 1", rows[99].q[2],
                rows[36].p_ref[1]);
  EXPECT_NE(run.out.find(expected), std::string::npos)
      << run.out << run.err << "\nexpected " << expected;
}

// Every MAT file the tools write, loaded by Octave: the trace (its values equal
// to the CSV's), the saved state, and a query's answer.
TEST(Octave, LoadsEveryMatFileTheToolsWrite) {
  simtest::ScratchDir dir;
  ASSERT_EQ(simtest::run_program({"simulate", "--stop-time", "0.05", "--no-plot", "--out",
                                  dir / "out", "--save-state", dir / "state.mat"})
                .exit_code,
            0);
  EXPECT_EQ(simtest::octave_trace_disagreement(dir / "out", dir / "state.mat"), "");

  const simtest::ProgramRun json = simtest::run_program({"query", "--json", "sf_get_check_sum"});
  ASSERT_EQ(simtest::run_program({"query", "--mat", dir / "ans.mat", "sf_get_check_sum"}).exit_code,
            0);
  const simtest::ProgramRun octave =
      simtest::run_argv({simtest::octave_program(), "--no-gui", "--norc", "--quiet", "--eval",
                         "a = load('" + (dir / "ans.mat") +
                             "'); printf('%s %d %d [%.17g,%.17g,%.17g,%.17g]\\n', "
                             "class(a.ans), size(a.ans), a.ans);"});
  ASSERT_EQ(octave.exit_code, 0) << octave.err;
  // The JSON answer, its numbers read back, as Octave prints them.
  std::vector<double> values;
  for (const char* p = json.out.c_str(); *p;) {
    char* end;
    const double v = std::strtod(p, &end);
    if (end == p) {
      ++p;
      continue;
    }
    values.push_back(v);
    p = end;
  }
  ASSERT_EQ(values.size(), 4u) << json.out;
  char expected[160];
  std::snprintf(expected, sizeof expected, "double 1 4 [%.17g,%.17g,%.17g,%.17g]", values[0],
                values[1], values[2], values[3]);
  EXPECT_NE(octave.out.find(expected), std::string::npos)
      << octave.out << "\nexpected " << expected;
}

// A value of every class the conversion handles, nested.
sim::MxPtr every_kind() {
  const char* fields[] = {"d", "u8", "text", "empty", "cells", "z", "flag", "inner", "i32"};
  sim::MxPtr s(mxCreateStructMatrix_730(1, 1, 9, fields));
  mxArray* d = mxCreateDoubleMatrix_730(2, 3, mxREAL);
  for (int i = 0; i < 6; ++i) mxGetPr(d)[i] = i == 4 ? -0.0 : 0.5 * i + (i == 5 ? NAN : 0);
  mxSetField_730(s.get(), 0, "d", d);
  mxArray* u8 = mxCreateNumericMatrix_730(1, 1, mxUINT8_CLASS, mxREAL);
  *static_cast<uint8_t*>(mxGetData(u8)) = 200;
  mxSetField_730(s.get(), 0, "u8", u8);
  mxSetField_730(s.get(), 0, "text", mxCreateString("is_active_c1_Varnholt"));
  mxSetField_730(s.get(), 0, "empty", mxCreateDoubleMatrix_730(0, 0, mxREAL));
  mxArray* cells = mxCreateCellMatrix_700(2, 1);
  mxSetCell_700(cells, 0, mxCreateString("x"));
  mxSetCell_700(cells, 1, mxCreateDoubleScalar(1.25));
  mxSetField_730(s.get(), 0, "cells", cells);
  mxArray* z = mxCreateDoubleMatrix_730(1, 2, mxCOMPLEX);
  mxGetPr(z)[0] = 1;
  mxGetPr(z)[1] = 2;
  mxGetPi(z)[0] = -3;
  mxGetPi(z)[1] = 4;
  mxSetField_730(s.get(), 0, "z", z);
  mxSetField_730(s.get(), 0, "flag", mxCreateLogicalScalar(true));
  const char* inner_fields[] = {"a"};
  mxArray* inner = mxCreateStructMatrix_730(1, 2, 1, inner_fields);
  mxSetField_730(inner, 0, "a", mxCreateDoubleScalar(7));
  mxSetField_730(inner, 1, "a", mxCreateString(""));
  mxSetField_730(s.get(), 0, "inner", inner);
  const mwSize dims3[3] = {2, 1, 2};
  mxArray* i32 = mxCreateNumericArray_700(3, dims3, mxINT32_CLASS, mxREAL);
  for (int i = 0; i < 4; ++i) static_cast<int32_t*>(mxGetData(i32))[i] = -i * 1000000;
  mxSetField_730(s.get(), 0, "i32", i32);
  return s;
}

TEST(MatConversion, EveryKindOfValueSurvivesTheRoundTrip) {
  simtest::ScratchDir dir;
  sim::MxPtr value = every_kind();
  {
    sim::MatWriter w(dir / "v.mat");
    w.write(sim::to_matvar("value", value.get()));
    w.commit();
  }
  sim::MatReader r(dir / "v.mat");
  sim::MatVarPtr var = r.read("value");
  ASSERT_TRUE(var);
  sim::MxPtr back = sim::from_matvar(var.get(), "value");
  sim::MxDigest a, b;
  a.add(value.get());
  b.add(back.get());
  EXPECT_EQ(a.hex(), b.hex());
  // A few values by hand, so that the digest is not the only judge.
  EXPECT_EQ(*static_cast<uint8_t*>(mxGetData(mxGetField_700(back.get(), 0, "u8"))), 200);
  EXPECT_EQ(mxGetPi(mxGetField_700(back.get(), 0, "z"))[0], -3.0);
  EXPECT_TRUE(std::signbit(mxGetPr(mxGetField_700(back.get(), 0, "d"))[4]));
  char* text = mxArrayToString(mxGetField_700(back.get(), 0, "text"));
  EXPECT_STREQ(text, "is_active_c1_Varnholt");
  mxFree(text);
  EXPECT_EQ(mxGetNumberOfDimensions(mxGetField_700(back.get(), 0, "i32")), 3u);
  EXPECT_EQ(mxGetClassID(mxGetField_700(back.get(), 0, "flag")), mxLOGICAL_CLASS);
}

TEST(MatConversion, ADigestSeesEveryChange) {
  sim::MxPtr value = every_kind();
  sim::MxDigest before;
  before.add(value.get());
  mxGetPr(mxGetField_700(value.get(), 0, "d"))[0] = 1e-300;
  sim::MxDigest after;
  after.add(value.get());
  EXPECT_NE(before.hex(), after.hex());
}

// Variables as a damaged file could give them: each must be refused.
TEST(MatConversion, InconsistentVariablesAreRefused) {
  struct Case {
    const char* name;
    std::function<void(matvar_t*)> damage;
  };
  const Case cases[] = {
      {"more elements than data", [](matvar_t* v) { v->dims[0] = 5; }},
      {"rank below two", [](matvar_t* v) { v->rank = 1; }},
      {"an impossible size", [](matvar_t* v) { v->dims[0] = v->dims[1] = size_t{1} << 40; }},
      {"data of another type", [](matvar_t* v) { v->data_type = MAT_T_SINGLE; }},
      {"no data",
       [](matvar_t* v) {
         free(v->data);
         v->data = nullptr;
       }},
      {"a sparse matrix", [](matvar_t* v) { v->class_type = MAT_C_SPARSE; }},
      {"a complex text",
       [](matvar_t* v) {
         v->class_type = MAT_C_CHAR;
         v->isComplex = 1;
       }},
  };
  for (const Case& c : cases) {
    double data[2] = {1, 2};
    sim::MatVarPtr v = sim::mat_double_matrix("v", 1, 2, data);
    const matvar_t header = *v;
    const size_t rows = v->dims[0], cols = v->dims[1];
    c.damage(v.get());
    EXPECT_THROW(sim::from_matvar(v.get(), "v"), sim::Error) << c.name;
    // Put the header back, so that matio frees what it made.
    v->rank = header.rank;
    v->class_type = header.class_type;
    v->data_type = header.data_type;
    v->isComplex = header.isComplex;
    v->dims[0] = rows;
    v->dims[1] = cols;
  }
}

TEST(MatConversion, BadStructsAndCellsAreRefused) {
  // A struct whose field name no MATLAB struct can have.
  const char* bad_fields[] = {"9lives"};
  size_t dims[2] = {1, 1};
  sim::MatVarPtr s(Mat_VarCreateStruct("s", 2, dims, bad_fields, 1));
  Mat_VarSetStructFieldByIndex(s.get(), 0, 0, sim::mat_double_scalar("9lives", 1).release());
  EXPECT_THROW(sim::from_matvar(s.get(), "s"), sim::Error);
  // A struct with a field left empty by the file.
  const char* fields[] = {"a"};
  sim::MatVarPtr hollow(Mat_VarCreateStruct("h", 2, dims, fields, 1));
  EXPECT_THROW(sim::from_matvar(hollow.get(), "h"), sim::Error);
  // A cell array of three dimensions.
  size_t dims3[3] = {1, 1, 2};
  sim::MatVarPtr cell(Mat_VarCreate("c", MAT_C_CELL, MAT_T_CELL, 3, dims3, nullptr, 0));
  EXPECT_THROW(sim::from_matvar(cell.get(), "c"), sim::Error);
}

}  // namespace
