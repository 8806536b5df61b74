// The runtime's MATLAB-value helpers: create, assign, reference, import with
// its refusals, decode, and struct arrays built field by field.
#include <cstring>
#include <string>
#include <vector>

#include "host/standin/test_hooks.h"
#include "tests/host/host_test_support.h"

namespace {

using ValuesTest = HostTest;

// The arguments after the type code end with the number of dimensions and then their extents. No
// dimensions gives a scalar, "1, 3" gives a 3x1 column and "2, 2, 3" gives a 2x3 matrix.
TEST_F(ValuesTest, CreateGivesTheClassAndShapeOfItsTypeCode) {
  double d = 1.25;
  unsigned char flag = 1;
  double y[3] = {1, 2, 3};
  uint32_t stamp = 1286851150u;
  const char chars[] = "Coder:MATLAB:svd_NoConvergence";  // passed without terminator
  const char* text = "nameCaptureInfo";
  double m[6] = {1, 2, 3, 4, 5, 6};

  mxArray* a[7] = {
      sfrt_mex_create("x", &d, kSfrtDouble, 0, 0, 0, 0),
      sfrt_mex_create("f", &flag, kSfrtUint8, 0, 0, 0, 0),
      sfrt_mex_create("y", y, kSfrtDouble, 0, 1, 0, 1, 3),
      sfrt_mex_create("t", &stamp, kSfrtUint32, 0, 0, 0, 0),
      sfrt_mex_create("id", chars, kSfrtChars, 0, 1, 0, 2, 1, 30),
      sfrt_mex_create("n", text, kSfrtCString, 0, 0, 0, 2, 1, static_cast<int>(std::strlen(text))),
      sfrt_mex_create("m", m, kSfrtDouble, 0, 1, 0, 2, 2, 3),
  };
  struct Expect {
    mxClassID cls;
    mwSize rows, cols;
  };
  // The rows stand in the order of the arrays above, since the loop pairs them by index. The char
  // widths are text lengths: 30 for the identifier and 15 for "nameCaptureInfo".
  const Expect expect[7] = {{mxDOUBLE_CLASS, 1, 1}, {mxUINT8_CLASS, 1, 1}, {mxDOUBLE_CLASS, 3, 1},
                            {mxUINT32_CLASS, 1, 1}, {mxCHAR_CLASS, 1, 30}, {mxCHAR_CLASS, 1, 15},
                            {mxDOUBLE_CLASS, 2, 3}};
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(mxGetClassID(a[i]), expect[i].cls);
    EXPECT_EQ(mxGetM(a[i]), expect[i].rows);
    EXPECT_EQ(mxGetN(a[i]), expect[i].cols);
    EXPECT_FALSE(mxIsComplex(a[i]));
  }
  EXPECT_EQ(mxGetScalar(a[0]), 1.25);
  EXPECT_EQ(mxGetScalar(a[1]), 1.0);
  EXPECT_EQ(mxGetPr(a[2])[2], 3.0);
  // A double holds any uint32 value exactly, so this can compare for equality.
  EXPECT_EQ(mxGetScalar(a[3]), 1286851150.0);
  EXPECT_EQ(text_of(a[4]), "Coder:MATLAB:svd_NoConvergence");
  EXPECT_EQ(text_of(a[5]), "nameCaptureInfo");
  // MATLAB stores matrices by column, so the last element in memory is row 2, column 3, and it is
  // also the last of the C array.
  EXPECT_EQ(mxGetPr(a[6])[5], 6.0);
  for (mxArray* x : a) mxDestroyArray(x);

  // Zero length text still has to give a char array, here 1x0, and not a null pointer or an array
  // of another class.
  mxArray* empty_text = sfrt_mex_create("n", "", kSfrtCString, 0, 0, 0, 2, 1, 0);
  EXPECT_EQ(mxGetN(empty_text), 0u);
  EXPECT_TRUE(mxIsChar(empty_text));
  mxDestroyArray(empty_text);

  // trapped gives the text of the error that was raised, or kReturned when the call came back
  // normally.
  EXPECT_EQ(trapped([] { sfrt_mex_create("q", nullptr, 42, 0, 0, 0, 0); }),
            "Unsupported type code 42 for 'q'.");
}

// The slot owns the array it holds, so an assignment passes ownership in and the caller must not
// destroy the new array itself.
TEST_F(ValuesTest, AssignTakesTheArrayOverAndDestroysTheOldOne) {
  mxArray* slot = nullptr;
  sfrt_mex_assign(&slot, mxCreateDoubleScalar(1), 0);
  sfrt_mex_assign(&slot, mxCreateDoubleScalar(2), 0);
  // Two arrays were created but only one more than at the start is alive, so the first was
  // destroyed by the second assignment.
  EXPECT_EQ(host::live_arrays(), arrays_at_start_ + 1);
  // Destroying the old value here would leave the slot pointing at a freed array, so assigning a
  // slot to itself has to be recognised.
  sfrt_mex_assign(&slot, slot, 0);  // itself: kept
  EXPECT_EQ(mxGetScalar(slot), 2.0);
  long persistent = host::persistent_arrays();
  // The last argument set to 1 makes the assigned array persistent, which the count shows.
  // Destroying the slot takes it out of that count again.
  sfrt_mex_assign(&slot, mxCreateDoubleScalar(3), 1);
  EXPECT_EQ(host::persistent_arrays(), persistent + 1);
  sfrt_mex_destroy(&slot);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(host::persistent_arrays(), persistent);
}

TEST_F(ValuesTest, AReferenceIsAnIndependentCountedCopy) {
  mxArray* original = mxCreateDoubleScalar(5);
  mxArray* ref = sfrt_mex_reference(original);
  EXPECT_NE(ref, original);
  EXPECT_EQ(host::live_arrays(), arrays_at_start_ + 2);
  // The original goes first, so that the read after it proves the reference has a lifetime of its
  // own.
  mxDestroyArray(original);
  EXPECT_EQ(mxGetScalar(ref), 5.0);
  sfrt_mex_destroy(&ref);
}

// An import copies the elements into the caller's C storage after checking the class and the
// number of elements. Ownership of the array stays with the caller, so both arrays are destroyed
// here.
TEST_F(ValuesTest, ImportCopiesAValueOfTheExpectedClassAndCount) {
  double y[3] = {1, 2, 3};
  mxArray* column = sfrt_mex_create("y", y, kSfrtDouble, 0, 1, 0, 1, 3);
  double out[3] = {0, 0, 0};
  EXPECT_EQ(trapped([&] { sfrt_mex_import("y", column, out, 1, kSfrtDouble, 0, 1, 0, 1, 3); }),
            kReturned);
  EXPECT_EQ(out[0], 1.0);
  EXPECT_EQ(out[2], 3.0);
  // the import does not take the array over
  EXPECT_EQ(mxGetPr(column)[1], 2.0);
  mxDestroyArray(column);

  // The destination starts at 0, so the 1 read back can only come from the import.
  unsigned char flag = 1, restored = 0;
  mxArray* u8 = sfrt_mex_create("f", &flag, kSfrtUint8, 0, 0, 0, 0);
  EXPECT_EQ(trapped([&] { sfrt_mex_import("f", u8, &restored, 1, kSfrtUint8, 0, 0, 0, 0); }),
            kReturned);
  EXPECT_EQ(restored, 1);
  mxDestroyArray(u8);
}

TEST_F(ValuesTest, ImportRefusesAValueThatDoesNotFitAndNamesTheItem) {
  struct Case {
    const char* what;
    mxArray* value;
    int type;
    int count;  // 0: scalar
    const char* message;
  };
  // These arrays are shared by the cases below and live until the end of the test, because a
  // refused import does not destroy its argument either.
  mxArray* single = mxCreateNumericMatrix_730(1, 1, mxSINGLE_CLASS, mxREAL);
  mxArray* complex = mxCreateDoubleMatrix_730(1, 1, mxCOMPLEX);
  mxArray* scalar = mxCreateDoubleScalar(1);
  mxArray* as_double = mxCreateDoubleScalar(1);
  mxArray* row = mxCreateDoubleMatrix_730(1, 3, mxREAL);
  const Case cases[] = {
      {"nothing", nullptr, kSfrtDouble, 0, "Expected a value for 'x', got nothing."},
      {"complex", complex, kSfrtDouble, 0, "Expected a real value for 'x'."},
      {"class", single, kSfrtDouble, 0, "Expected a value of class double for 'x', got single."},
      {"flag class", as_double, kSfrtUint8, 0,
       "Expected a value of class uint8 for 'x', got double."},
      {"count", scalar, kSfrtDouble, 3, "Expected 3 elements for 'x', got 1."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sevens are a marker: a refusal that came after a partial copy would change the first
    // one.
    double dest[3] = {7, 7, 7};
    std::string raised = trapped([&] {
      // A scalar item is described with no dimensions, any other with one dimension of count
      // elements. The "count" case therefore asks for 3 elements from an array that has 1.
      if (c.count == 0) {
        sfrt_mex_import("x", c.value, dest, 1, c.type, 0, 0, 0, 0);
      } else {
        sfrt_mex_import("x", c.value, dest, 1, c.type, 0, 1, 0, 1, c.count);
      }
    });
    EXPECT_EQ(raised, c.message);
    EXPECT_EQ(dest[0], 7.0);  // nothing written
  }
  // any 3-element shape fits a 3-element item
  double dest[3];
  // The item is declared as a column of 3 while the value is a 1x3 row. Only the number of
  // elements has to agree.
  EXPECT_EQ(trapped([&] { sfrt_mex_import("y", row, dest, 1, kSfrtDouble, 0, 1, 0, 1, 3); }),
            kReturned);
  for (mxArray* a : {single, complex, scalar, as_double, row}) mxDestroyArray(a);
}

// Stands in for MATLAB's "sf" function: it keeps the text it was asked to decode and answers with
// a struct array of answer_elements elements. The handler reads that member at call time, so a
// test can change it just before decoding.
class DecodeTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    host::register_function("sf", [this](int, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
      ASSERT_EQ(nrhs, 2);
      EXPECT_EQ(text_of(prhs[0]), "mxDecode");
      decoded_text = text_of(prhs[1]);
      const char* names[] = {"type", "name"};
      plhs[0] = mxCreateStructMatrix_730(1, static_cast<mwSize>(answer_elements), 2, names);
    });
  }
  std::string decoded_text;
  // Matches the 4 elements the tests ask for, so a decode succeeds unless a test changes it.
  int answer_elements = 4;
};

TEST_F(DecodeTest, TheTextsAreJoinedAndDecodedThroughMatlab) {
  const char* texts[] = {"100 S1x4'type','name'", "{{M[1],T\"x\"}}"};
  // The 2 is the number of text pieces and the 4 the number of elements the decoded array must
  // have. The pieces are joined with nothing between them.
  mxArray* s = sfrt_mex_decode_struct_array(texts, 2, 4, 10);
  EXPECT_EQ(decoded_text, "100 S1x4'type','name'{{M[1],T\"x\"}}");
  EXPECT_TRUE(mxIsStruct(s));
  EXPECT_EQ(mxGetNumberOfElements(s), 4u);
  mxDestroyArray(s);
}

TEST_F(DecodeTest, AFailedOrMisshapenDecodeIsRaised) {
  const char* texts[] = {"encoded"};
  // The answer is still a struct array, but of 3 elements where 4 are expected, and the message
  // names both numbers.
  answer_elements = 3;
  EXPECT_EQ(trapped([&] { sfrt_mex_decode_struct_array(texts, 1, 4, 10); }),
            "Stateflow Internal Error: \nDecoding an encoded struct array gave a struct array of "
            "3 elements, expected a struct array of 4 elements.\n");
  // From here an override answers for the registered function, first with an error, whose message
  // comes through unchanged, and then with no value at all.
  host::Override fail;
  fail.message = "cannot decode";
  host::set_override("sf", "mxDecode", fail);
  EXPECT_EQ(trapped([&] { sfrt_mex_decode_struct_array(texts, 1, 4, 10); }), "cannot decode");
  host::Override nothing;
  nothing.kind = host::Override::kNothing;
  host::set_override("sf", "mxDecode", nothing);
  EXPECT_EQ(trapped([&] { sfrt_mex_decode_struct_array(texts, 1, 4, 10); }),
            "Stateflow Internal Error: \nDecoding an encoded struct array gave no value.\n");
}

TEST_F(ValuesTest, StructArraysAreBuiltFieldByFieldInOrder) {
  mxArray* s = sfrt_mex_create_struct_array("nameCaptureInfo", 3, 1);
  EXPECT_EQ(mxGetM(s), 3u);
  EXPECT_EQ(mxGetN(s), 1u);
  EXPECT_EQ(mxGetNumberOfFields(s), 0);
  const char* fields[] = {"context", "name", "fileTimeLo"};
  for (int e = 0; e < 3; ++e) {
    for (const char* f : fields) {
      // The first add of a name creates the field and later elements reuse it, so element 0 fixes
      // the field order. The struct array takes over the value passed in.
      sfrt_mex_add_field(s, mxCreateDoubleScalar(e), f, "nameCaptureInfo", e);
    }
  }
  sfrt_mex_add_field(s, mxCreateString("again"), "name", "nameCaptureInfo", 2);  // replaces
  ASSERT_EQ(mxGetNumberOfFields(s), 3);
  for (int f = 0; f < 3; ++f) EXPECT_STREQ(mxGetFieldNameByNumber(s, f), fields[f]);
  EXPECT_EQ(mxGetScalar(mxGetField_700(s, 1, "fileTimeLo")), 1.0);
  EXPECT_EQ(text_of(mxGetField_700(s, 2, "name")), "again");
  // One struct array and 3 x 3 field values make 10. The string replaced a scalar that was
  // destroyed, so the total does not grow.
  EXPECT_EQ(host::live_arrays(), arrays_at_start_ + 10);

  // a refused value is consumed all the same
  EXPECT_EQ(trapped([&] {
              // Elements count from 0, so 3 is the first index past the end of a 3-element array.
              sfrt_mex_add_field(s, mxCreateDoubleScalar(0), "name", "nameCaptureInfo", 3);
            }),
            "Cannot add field 'name' to element 3 of 'nameCaptureInfo' (3 elements).");
  EXPECT_EQ(sfrt_mex_name_capture_post_process(s), s);
  // Destroying the struct array also destroys the field values it holds.
  mxDestroyArray(s);
}

}  // namespace
