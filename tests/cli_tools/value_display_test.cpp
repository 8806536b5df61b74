// The display and the JSON of MATLAB arrays, one table of values of every
// class and shape the tools can meet, each with both of its texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "cli/display/value_display.h"
#include "cli/display/value_json.h"
#include "host/runtime/host_session.h"
#include "host/standin/test_hooks.h"

namespace cli_tools {
namespace {

// Builds arrays, turns them into their display under the name v and into their JSON, and compares
// the results with the exact texts in a table. The table holds functions that make the arrays, so
// an array is made while its case runs, used for both texts and destroyed, and the count of live
// arrays must end where it began. A second test covers the one-line forms and whether they give
// the whole value.
mxArray* doubles(std::size_t m, std::size_t n, std::initializer_list<double> column_major) {
  mxArray* a = mxCreateDoubleMatrix_730(m, n, mxREAL);
  double* p = mxGetPr(a);
  // The list may hold at most m*n values: p moves on with each and nothing stops it at the array's
  // end.
  for (double v : column_major) *p++ = v;
  return a;
}

// Starts without fields and adds them in list order, the order in which both texts show them. The
// struct takes over the arrays it is given, so destroying it destroys them, and a value must not
// be put in two structs or freed by the caller.
mxArray* struct_of(std::initializer_list<std::pair<const char*, mxArray*>> fields) {
  mxArray* s = mxCreateStructMatrix_730(1, 1, 0, nullptr);
  for (const auto& [name, value] : fields) {
    mxAddField(s, name);
    mxSetField_730(s, 0, name, value);
  }
  return s;
}

struct Case {
  const char* what;
  std::function<mxArray*()> make;
  const char* display;
  const char* json;
};

const Case kCases[] = {
    {"scalar", [] { return mxCreateDoubleScalar(1.2); }, "v =\n\n   1.2\n\n", "1.2"},
    {"17 digits and negative zero",
     [] {
       // 0.1 takes 17 significant digits, which are enough to read the same double back; -0 must
       // keep its sign.
       return doubles(1, 2, {0.1, -0.0});
     },
     "v =\n\n   0.10000000000000001                    -0\n\n", "[0.10000000000000001, -0]"},
    {"non-finite",
     [] {
       // JSON has no literals for these values, so they are expected as strings.
       return doubles(1, 3, {std::nan(""), INFINITY, -INFINITY});
     },
     "v =\n\n    NaN    Inf   -Inf\n\n", "[\"NaN\", \"Inf\", \"-Inf\"]"},
    {"matrix",
     [] {
       return doubles(2, 3, {1, 4, 2, 5, 3, 6});
     },
     "v =\n\n   1   2   3\n   4   5   6\n\n", "[[1, 2, 3], [4, 5, 6]]"},
    {"column",
     [] {
       return doubles(3, 1, {1, 2, 3});
     },
     "v =\n\n   1\n   2\n   3\n\n", "[1, 2, 3]"},
    {"uint32",
     [] {
       mxArray* a = mxCreateNumericMatrix_730(1, 1, mxUINT32_CLASS, mxREAL);
       *static_cast<uint32_t*>(mxGetData(a)) = 4294967295u;
       return a;
     },
     "v =\n\n  uint32\n\n   4294967295\n\n", "4294967295"},
    {"int8 row",
     [] {
       mxArray* a = mxCreateNumericMatrix_730(1, 2, mxINT8_CLASS, mxREAL);
       // Both columns share the width of the widest entry: -128 takes four characters, so 7 is
       // padded to four after the same three blanks.
       static_cast<int8_t*>(mxGetData(a))[0] = -128;
       static_cast<int8_t*>(mxGetData(a))[1] = 7;
       return a;
     },
     "v =\n\n  int8\n\n   -128      7\n\n", "[-128, 7]"},
    {"complex",
     [] {
       mxArray* a = mxCreateDoubleMatrix_730(1, 1, mxCOMPLEX);
       mxGetPr(a)[0] = 1;
       mxGetPi(a)[0] = -2;
       return a;
     },
     "v =\n\n   1-2i\n\n", "{\"re\": 1, \"im\": -2}"},
    {"logical", [] { return mxCreateLogicalScalar(true); }, "v =\n\n  logical\n\n   1\n\n", "true"},
    {"empty", [] { return mxCreateDoubleMatrix_730(0, 0, mxREAL); }, "v =\n\n     []\n\n", "[]"},
    {"empty 0x3", [] { return mxCreateDoubleMatrix_730(0, 3, mxREAL); },
     "v =\n\n  0x3 empty double array\n\n", "[]"},
    {"text with a quote", [] { return mxCreateString("it's"); }, "v =\n\n    'it''s'\n\n",
     "\"it's\""},
    {"text JSON escapes", [] { return mxCreateString("a\"b\\c\n\xe9"); }, nullptr,
     "\"a\\\"b\\\\c\\n\\u00e9\""},
    {"empty text", [] { return mxCreateString(""); }, "v =\n\n    ''\n\n", "\"\""},
    {"3-d",
     [] {
       const mwSize dims[] = {2, 2, 2};
       mxArray* a = mxCreateNumericArray_700(3, dims, mxDOUBLE_CLASS, mxREAL);
       // Row r, column c, page p (from 0) holds 1 + r + 2c + 4p. The display goes page by page,
       // but the JSON nests row, column, page, so its first innermost pair is 1 and 5, the same
       // place on both pages.
       for (int k = 0; k < 8; ++k) mxGetPr(a)[k] = k + 1;
       return a;
     },
     "v(:,:,1) =\n\n   1   3\n   2   4\n\nv(:,:,2) =\n\n   5   7\n   6   8\n\n",
     "[[[1, 5], [3, 7]], [[2, 6], [4, 8]]]"},
    {"struct with nested values",
     [] {
       // Twenty elements are too many for the field list, which shows [4x5 double] and leaves the
       // zeros to a section of their own, v.big; the 1x2 size is written in place and gets no
       // section.
       mxArray* big = mxCreateDoubleMatrix_730(4, 5, mxREAL);
       return struct_of({{"name", mxCreateString("J")},
                         {"size", doubles(1, 2, {3, 3})},
                         {"inner", struct_of({{"base", mxCreateDoubleScalar(10)}})},
                         {"big", big}});
     },
     "v = \n\n  struct with fields:\n\n"
     "     name: 'J'\n     size: [3 3]\n    inner: [1x1 struct]\n      big: [4x5 double]\n\n"
     "v.inner = \n\n  struct with fields:\n\n    base: 10\n\n"
     "v.big =\n\n   0   0   0   0   0\n   0   0   0   0   0\n   0   0   0   0   0\n   0   0   0   "
     "0   0\n\n",
     "{\n  \"name\": \"J\",\n  \"size\": [3, 3],\n  \"inner\": {\n    \"base\": 10\n  },\n"
     "  \"big\": [[0, 0, 0, 0, 0], [0, 0, 0, 0, 0], [0, 0, 0, 0, 0], [0, 0, 0, 0, 0]]\n}"},
    {"struct array",
     [] {
       const char* names[] = {"name", "t", "s"};
       mxArray* s = mxCreateStructMatrix_730(2, 1, 3, names);
       mxSetField_730(s, 0, "name", mxCreateString("sin"));
       mxSetField_730(s, 0, "t", mxCreateDoubleScalar(1286851150));
       mxSetField_730(s, 1, "name", mxCreateString(""));
       mxSetField_730(s, 1, "t", mxCreateDoubleScalar(0));
       // Only the second element gets a value for s. The first one's unset field is expected as []
       // in both texts, and the display adds a section for the nested struct, named v(2).s because
       // MATLAB counts from 1.
       mxSetField_730(s, 1, "s", struct_of({{"a", mxCreateDoubleScalar(1)}}));
       return s;
     },
     "v = \n\n  2x1 struct array with fields:\n\n"
     "    #  name   t           s\n"
     "    1  'sin'  1286851150  []\n"
     "    2  ''     0           [1x1 struct]\n\n"
     "v(2).s = \n\n  struct with fields:\n\n    a: 1\n\n",
     "[\n  {\n    \"name\": \"sin\",\n    \"t\": 1286851150,\n    \"s\": []\n  },\n"
     "  {\n    \"name\": \"\",\n    \"t\": 0,\n    \"s\": {\n      \"a\": 1\n    }\n  }\n]"},
    {"struct without fields", [] { return mxCreateStructMatrix_730(1, 1, 0, nullptr); },
     "v = \n\n  struct with no fields.\n\n", "{}"},
    {"empty struct array",
     [] {
       const char* names[] = {"a", "b"};
       return mxCreateStructMatrix_730(0, 0, 2, names);
     },
     "v = \n\n  0x0 struct array with fields:\n\n    a\n    b\n\n", "[]"},
    {"cell",
     [] {
       mxArray* c = mxCreateCellMatrix_700(2, 2);
       // Indexes run down the columns, so cell 1 is row 2 of column 1. The inner cell put in last
       // has an unset element, expected as [] inside its own braces.
       mxSetCell_700(c, 0, mxCreateDoubleScalar(1));
       mxSetCell_700(c, 1, doubles(1, 2, {1, 2}));
       mxSetCell_700(c, 2, mxCreateString("a"));
       mxSetCell_700(c, 3, mxCreateCellMatrix_700(1, 1));
       return c;
     },
     "v =\n\n  2x2 cell array\n\n    {1}     {'a'}\n    {[1 2]} {{[]}}\n\n",
     "[[1, \"a\"], [[1, 2], [[]]]]"},
};

TEST(ValueDisplay, EveryClassAndShapeDisplaysAndEncodes) {
  const long arrays_before = host::live_arrays();
  for (const Case& c : kCases) {
    mxArray* value = c.make();
    if (c.display != nullptr) {
      EXPECT_EQ(display::display_value("v", value), c.display) << c.what;
    }
    EXPECT_EQ(display::to_json(value), c.json) << c.what;
    mxDestroyArray(value);
  }
  EXPECT_EQ(host::live_arrays(), arrays_before);
}

TEST(ValueDisplay, InlineFormsAreMatlabLiteralsOrSummaries) {
  struct Inline {
    std::function<mxArray*()> make;
    const char* text;
    // True when the text is the full value, false when it only sums it up, as [17x1 double] does
    // for a column too long to write out.
    bool whole;
  };
  const Inline cases[] = {
      {[] {
         return doubles(3, 1, {0.5, -1, 2});
       },
       "[0.5;-1;2]", true},
      {[] {
         return doubles(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
       },
       "[1 0 0;0 1 0;0 0 1]", true},
      {[] { return mxCreateDoubleMatrix_730(17, 1, mxREAL); }, "[17x1 double]", false},
      {[] { return mxCreateDoubleMatrix_730(0, 0, mxREAL); }, "[]", true},
      {[] { return mxCreateString("x"); }, "'x'", true},
      {[] { return struct_of({}); }, "[1x1 struct]", false},
  };
  for (const Inline& c : cases) {
    mxArray* value = c.make();
    EXPECT_EQ(display::inline_value(value), c.text);
    EXPECT_EQ(display::fits_inline(value), c.whole) << c.text;
    mxDestroyArray(value);
  }
}

}  // namespace
}  // namespace cli_tools
