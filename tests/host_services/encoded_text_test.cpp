// The encoded value text: the charts' simulation-state descriptions decode
// field by field, the value forms decode to their arrays, and malformed text
// is refused with its position, never a crash or a leak.
#include <cmath>

#include "host/standin/encoded_struct_text.h"
#include "tests/host_services/services_test_support.h"

namespace {

using EncodedTextTest = ServicesTest;

// The values expected in one element of a decoded struct array. The fourth field, auxInfo, has no
// member here because no description gives it a value, so the test expects an empty array there
// for each element.
struct Item {
  double type, src_id;
  const char* name;
};
// An encoded text with the elements it must decode to, in column order; the length of items is
// also the expected column count of the 1xN struct array.
struct Description {
  const char* text;
  std::vector<Item> items;
};
// Each group ends in a comma with nothing after it, which is how the missing auxInfo is written:
// {M[1],M[6],T"x",} gives type 1, srcId 6, name "x" and no fourth value. Later tests use these
// texts too: the prefix and mutation test takes them all, and the sf test relies on the four
// elements of entry 0 and the names in entry 1, so an edit here can break those.
const Description kDescriptions[] = {
    {"100 S1x4'type','srcId','name','auxInfo'{{M[1],M[6],T\"x\",},{M[1],M[5],T\"y\",},"
     "{M[1],M[7],T\"z\",},{M[8],M[0],T\"is_active_c1_Varnholt\",}}",
     {{1, 6, "x"}, {1, 5, "y"}, {1, 7, "z"}, {8, 0, "is_active_c1_Varnholt"}}},
    {"100 S1x2'type','srcId','name','auxInfo'{{M[1],M[5],T\"y\",},"
     "{M[8],M[0],T\"is_active_c2_Varnholt\",}}",
     {{1, 5, "y"}, {8, 0, "is_active_c2_Varnholt"}}},
    {"100 S1x4'type','srcId','name','auxInfo'{{M[1],M[7],T\"x\",},{M[1],M[8],T\"y\",},"
     "{M[1],M[5],T\"z\",},{M[8],M[0],T\"is_active_c3_Varnholt\",}}",
     {{1, 7, "x"}, {1, 8, "y"}, {1, 5, "z"}, {8, 0, "is_active_c3_Varnholt"}}},
};

// Gives the decoded array, which the caller must destroy, or null on a refusal. A caller that
// doesn't care about the fault may leave out error; a local one then takes its place, so the
// decoder is handed a real object either way.
mxArray* decode(const std::string& text, host::EncodedTextError* error = nullptr) {
  host::EncodedTextError ignored;
  return host::decode_encoded_text(text, error != nullptr ? error : &ignored);
}

// Copies the elements in storage order. Null data gives an empty vector, so "M[]" compares equal
// to {} whether or not an empty array has a data pointer.
std::vector<double> doubles(const mxArray* a) {
  const double* p = mxGetPr(a);
  return p == nullptr ? std::vector<double>{}
                      : std::vector<double>(p, p + mxGetNumberOfElements(a));
}

TEST_F(EncodedTextTest, TheChartsDescriptionsDecodeFieldByField) {
  for (const Description& d : kDescriptions) {
    SCOPED_TRACE(d.text);
    mxArray* s = decode(d.text);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(mxIsStruct(s));
    EXPECT_EQ(mxGetM(s), 1u);
    // The element loop below indexes d.items and the array together, so a wrong width has to end
    // the test here.
    ASSERT_EQ(mxGetN(s), d.items.size());
    ASSERT_EQ(mxGetNumberOfFields(s), 4);
    const char* fields[] = {"type", "srcId", "name", "auxInfo"};
    for (int f = 0; f < 4; ++f) EXPECT_STREQ(mxGetFieldNameByNumber(s, f), fields[f]);
    for (std::size_t e = 0; e < d.items.size(); ++e) {
      EXPECT_EQ(scalar_field(s, e, "type"), d.items[e].type);
      EXPECT_EQ(scalar_field(s, e, "srcId"), d.items[e].src_id);
      const mxArray* name = mxGetField_700(s, e, "name");
      EXPECT_EQ(mxGetM(name), 1u);
      EXPECT_EQ(text_of(name), d.items[e].name);
      const mxArray* aux = mxGetField_700(s, e, "auxInfo");
      // A value left out of the text must still read back as a real 0x0 double array, not as an
      // unset field.
      ASSERT_NE(aux, nullptr);
      EXPECT_TRUE(mxIsDouble(aux));
      EXPECT_EQ(mxGetM(aux), 0u);
      EXPECT_EQ(mxGetN(aux), 0u);
    }
    mxDestroyArray(s);
  }
}

// Rows are written one after another but stored by column: "[1 2;3 4]" is compared with 1, 3, 2,
// 4.
TEST_F(EncodedTextTest, MatricesAreRealDoublesFilledColumnByColumn) {
  struct Case {
    const char* text;
    mwSize m, n;
    std::vector<double> column_major;
  };
  const double inf = HUGE_VAL;
  // The second text mixes commas and blanks as separators; its rows are -1500, 0.25, Inf and -Inf,
  // 1, 0.5, hence the columns (-1500, -inf), (0.25, 1), (inf, 0.5). The rows with long digits or
  // large exponents show that range is judged on the whole number: 1000e-330 is 1e-327, below the
  // smallest subnormal, and becomes 0.
  const Case cases[] = {
      {"100 M[1 2;3 4]", 2, 2, {1, 3, 2, 4}},
      {"100 M[-1.5e3, +.25 ,Inf;-Inf 1. 5E-1]", 2, 3, {-1500, -inf, 0.25, 1, inf, 0.5}},
      {"100 M[ 7 ]", 1, 1, {7}},
      {"100 M[]", 0, 0, {}},
      {"100 M[0.1]", 1, 1, {0.1}},  // the nearest double, as a compiler reads it
      {"100 M[1e999 -1e999 1e-999 -1e-999]", 1, 4, {inf, -inf, 0, -0.0}},
      {"100 M[123456789012345678901234567890e-10 0.000000000000000000001e330]",
       1,
       2,
       {12345678901234567890.1234567890, inf}},
      {"100 M[1000e-330 1e-320]", 1, 2, {0, 1e-320}},  // below the range; a subnormal
      {"100 M[1;2;3]\n", 3, 1, {1, 2, 3}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    mxArray* a = decode(k.text);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(mxIsDouble(a));
    EXPECT_FALSE(mxIsComplex(a));
    EXPECT_EQ(mxGetM(a), k.m);
    EXPECT_EQ(mxGetN(a), k.n);
    // Vector equality uses == on doubles, which takes -0.0 and 0 as equal and no NaN as equal to
    // itself. That is why NaN and the sign of zero have checks of their own after the loop.
    EXPECT_EQ(doubles(a), k.column_major);
    mxDestroyArray(a);
  }
  mxArray* not_a_number = decode("100 M[NaN -NaN]");
  ASSERT_NE(not_a_number, nullptr);
  EXPECT_TRUE(std::isnan(mxGetPr(not_a_number)[0]));
  EXPECT_TRUE(std::isnan(mxGetPr(not_a_number)[1]));
  mxDestroyArray(not_a_number);
  // The sign of a negative zero is kept.
  mxArray* zero = decode("100 M[-0]");
  EXPECT_TRUE(std::signbit(mxGetPr(zero)[0]));
  mxDestroyArray(zero);
}

TEST_F(EncodedTextTest, TextsCellsAndNestedStructs) {
  mxArray* t = decode(R"(100 T"a\"b\\c, {}'")");
  EXPECT_EQ(text_of(t), "a\"b\\c, {}'");
  mxDestroyArray(t);

  mxArray* empty_text = decode("100 T\"\"");
  // An empty text keeps its class: it is a char array with no elements, not the empty double that
  // stands for a missing value.
  EXPECT_TRUE(mxIsChar(empty_text));
  EXPECT_EQ(mxGetNumberOfElements(empty_text), 0u);
  mxDestroyArray(empty_text);

  // Struct elements fill the array in column-major order.
  mxArray* grid = decode("100 S2x2'v'{{M[1]},{M[2]},{M[3]},{M[4]}}");
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(mxGetM(grid), 2u);
  EXPECT_EQ(mxGetN(grid), 2u);
  for (mwIndex e = 0; e < 4; ++e) EXPECT_EQ(scalar_field(grid, e, "v"), double(e + 1));
  mxDestroyArray(grid);

  // The cell's first value is missing, so cell 0 must read as empty and "x" must land in cell 1.
  // The comma after the last value is accepted.
  mxArray* nested = decode("100 S1x1'inner','c'{{S1x1'v'{{M[7]}},C2x1{,T\"x\",}}}");
  ASSERT_NE(nested, nullptr);
  const mxArray* inner = mxGetField_700(nested, 0, "inner");
  EXPECT_EQ(scalar_field(inner, 0, "v"), 7);
  const mxArray* cell = mxGetField_700(nested, 0, "c");
  ASSERT_TRUE(mxIsCell(cell));
  EXPECT_EQ(mxGetM(cell), 2u);
  EXPECT_TRUE(mxIsEmpty(mxGetCell_700(cell, 0)));
  EXPECT_EQ(text_of(mxGetCell_700(cell, 1)), "x");
  // inner and cell point into nested, so this one call ends the life of both; neither may be
  // destroyed separately.
  mxDestroyArray(nested);

  // Empty arrays and a struct without fields.
  for (const char* text : {"100 S0x0{}", "100 S1x0'a'{}", "100 C0x3{}", "100 S1x1{{}}"}) {
    // The group braces follow the element count: 0x0 and 1x0 have none, while a 1x1 struct without
    // fields still needs its one empty group.
    mxArray* a = decode(text);
    EXPECT_NE(a, nullptr) << text;
    mxDestroyArray(a);
  }

  // A missing value leaves its field empty, also in the middle of a group.
  mxArray* gaps = decode("100 S1x1'a','b','c'{{,M[2],}}");
  // In "{,M[2],}" the first comma ends the missing value of a, M[2] belongs to b, and the second
  // comma leaves c without a value.
  ASSERT_NE(gaps, nullptr);
  EXPECT_TRUE(mxIsEmpty(mxGetField_700(gaps, 0, "a")));
  EXPECT_EQ(scalar_field(gaps, 0, "b"), 2);
  EXPECT_TRUE(mxIsEmpty(mxGetField_700(gaps, 0, "c")));
  mxDestroyArray(gaps);
}

// Positions count characters from 1, and a text that stops too early is reported one past its end:
// "100" has three characters and fails at 4. Some faults point back to where the construct began:
// an unterminated text is reported at its T, character 5, and a short matrix row at its first
// number.
TEST_F(EncodedTextTest, MalformedTextIsRefusedWithItsPosition) {
  struct Case {
    const char* text;
    std::size_t position;
    const char* message_part;
  };
  const Case cases[] = {
      {"", 1, "expected the version number, found the end of the text"},
      {"100", 4, "expected a blank after the version number"},
      {"101 M[1]", 1, "unsupported version 101"},
      {"100 ", 5, "expected a value"},
      {"100 X", 5, "found 'X'"},
      {"100 M[1", 8, "after a number, found the end of the text"},
      {"100 M[1 2;3]", 11, "row 2 has 1 values"},
      {"100 M[1e]", 9, "digits of an exponent"},
      {"100 M[--1]", 7, "expected a number"},
      {"100 M[1-2]", 8, "after a number"},
      {"100 M[1,]", 9, "expected a number, found ']'"},
      {"100 M[0x10]", 8, "found 'x'"},
      {"100 T\"abc", 5, "unterminated text"},
      {"100 T\"a\\", 5, "unterminated text"},
      {"100 T\"a\\q\"", 8, "unknown escape"},
      {"100 S1x2'a'{{M[1]}}", 19, "expected ',' and element 2 of 2, found '}'"},
      {"100 S1x1'a'{{M[1]},{M[2]}}", 19, "'}' after the 1 elements of the 1x1 struct array"},
      {"100 S1x1'a','b'{{M[1]}}", 22, "',' before the value of field 'b'"},
      {"100 S1x1'a'{{M[1],M[2],}}", 19, "'}' closing element 1 (it has 1 fields)"},
      {"100 S1x1'a','a'{{,}}", 14, "repeated"},
      {"100 S1x1'1a'{{}}", 10, "not a valid field name"},
      {"100 S1x1'a{{}}", 9, "unterminated field name"},
      {"100 S1x1'a'", 12, "'{' before the elements"},
      {"100 S1'a'{}", 7, "'x' between the row and column counts"},
      {"100 S99999x99999'a'{{}}", 6, "too short for a 99999x99999 struct array"},
      {"100 S99999999999x1{}", 6, "too large"},
      {"100 C2x1{M[1]}", 14, "expected ',' and cell 2 of 2"},
      {"100 M[1] M[2]", 10, "expected the end of the text"},
      {"100 M[1]\x01", 9, "the character code 0x01"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    // Made anew for each case, so the position and message of an earlier refusal can't satisfy a
    // later check.
    host::EncodedTextError error;
    EXPECT_EQ(decode(k.text, &error), nullptr);
    EXPECT_EQ(error.position, k.position) << error.message;
    EXPECT_NE(error.message.find(k.message_part), std::string::npos) << error.message;
  }
}

TEST_F(EncodedTextTest, EveryProperPrefixAndEveryMutationIsSafe) {
  // Running under the fixture's leak check: a refusal keeps nothing.
  for (const Description& d : kDescriptions) {
    const std::string text = d.text;
    // Stops before the full length, since the whole text is valid. Each shorter one lacks at least
    // the final brace and must be refused.
    for (std::size_t length = 0; length < text.size(); ++length) {
      host::EncodedTextError error;
      EXPECT_EQ(decode(text.substr(0, length), &error), nullptr) << length;
      EXPECT_GE(error.position, 1u);
      // The furthest fault possible is the end of the text, at length + 1; for the empty prefix
      // both bounds allow only position 1.
      EXPECT_LE(error.position, length + 1);
    }
    for (std::size_t at = 0; at < text.size(); ++at) {
      for (char c : {'\0', ',', '{', '}', '\'', '"', 'S', 'M', 'x', '9', ' '}) {
        std::string mutated = text;
        mutated[at] = c;
        // The result isn't checked, because some mutations stay well formed, such as M[1] turned
        // into M[9]. An array that does come back must still be destroyed for the leak check. A
        // '\0' doesn't shorten the input, as the text travels as a std::string with its length.
        mxDestroyArray(decode(mutated));
      }
    }
  }
}

TEST_F(EncodedTextTest, NestingIsBounded) {
  // Each level is a 1x1 struct whose only field holds the next one. The limit counts these
  // structs; the matrix in the middle adds no level, as the two checks at the limit show.
  auto nested = [](int levels) {
    std::string text = "100 ";
    for (int k = 0; k < levels; ++k) text += "S1x1'a'{{";
    text += "M[1]";
    for (int k = 0; k < levels; ++k) text += "}}";
    return text;
  };
  mxArray* deepest = decode(nested(host::kEncodedTextMaxDepth));
  EXPECT_NE(deepest, nullptr);
  mxDestroyArray(deepest);
  host::EncodedTextError error;
  EXPECT_EQ(decode(nested(host::kEncodedTextMaxDepth + 1), &error), nullptr);
  EXPECT_NE(error.message.find("nested deeper"), std::string::npos);
  // Far deeper than any stack would take by recursion.
  EXPECT_EQ(decode(nested(100000), &error), nullptr);
  std::string cells = "100 ";
  // These cells are opened but never closed, so only the refusal is checked, not which fault is
  // named.
  for (int k = 0; k < 100000; ++k) cells += "C1x1{";
  EXPECT_EQ(decode(cells, &error), nullptr);
}

TEST_F(EncodedTextTest, DecodingThroughSfNamesTheFault) {
  call("sf", {text("mxDecode"), text(kDescriptions[1].text)}, 1, [](mxArray** r) {
    // A failed ASSERT in this lambda leaves the lambda only; call() then still destroys the
    // results and arguments.
    ASSERT_NE(r[0], nullptr);
    EXPECT_EQ(mxGetN(r[0]), 2u);
    EXPECT_EQ(text_of(mxGetField_700(r[0], 1, "name")), "is_active_c2_Varnholt");
  });
  // A cell of texts is read as one text.
  mxArray* parts = mxCreateCellMatrix_700(1, 2);
  // The cut falls inside a value, between M and its bracket, so the parts decode only if they are
  // joined with nothing in between.
  mxSetCell_700(parts, 0, text("100 S1x1'a'{{M"));
  mxSetCell_700(parts, 1, text("[2]}}"));
  call("sf", {text("mxDecode"), parts}, 1,
       [](mxArray** r) { EXPECT_EQ(scalar_field(r[0], 0, "a"), 2.0); });
  // The bracket after the 1 is missing, so the fault is the first closing brace, character 17 of
  // the encoded text.
  const host::MexOutcome bad = call("sf", {text("mxDecode"), text("100 S1x1'a'{{M[1}}")});
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.identifier, "Varnholt:mxDecode:malformed");
  EXPECT_EQ(bad.error,
            "mxDecode: malformed encoded text at character 17: expected a blank, ',', ';' or "
            "']' after a number, found '}'.");
  // The runtime's decoder reaches the same parser.
  const char* texts[] = {kDescriptions[0].text};
  host::MexOutcome runtime = host::call_in_mex_context([&] {
    mxArray* v = sfrt_mex_decode_struct_array(texts, 1, 4, 10);
    EXPECT_EQ(mxGetN(v), 4u);
    mxDestroyArray(v);
  });
  // A raise in the lambda would end it before its width check ran, so success has to be checked
  // here as well.
  EXPECT_TRUE(runtime.ok) << runtime.error;
}

}  // namespace
