// MATLAB arrays: classes, sizes, text, cells and struct fields, duplicates and
// the counting of live arrays.
#include <cstring>
#include <vector>

#include "host/standin/test_hooks.h"
#include "tests/host/host_test_support.h"
#include "tests/support/build_strictness.h"

namespace {

using ArraysTest = HostTest;

// Checks the mx array functions: creation by class and size, conversion of scalars and text, and
// ownership in cells and structs. Each test builds its own arrays, reads them back through the
// same API and destroys them. An array put into a cell or field belongs to that container, so
// destroying the outermost array releases the nested ones too. The counting tests measure
// host::live_arrays() against arrays_at_start_, so only the arrays a test adds matter.
struct ClassCase {
  mxClassID cls;
  const char* name;
  mwSize element_size;
  bool numeric;
};

TEST_F(ArraysTest, EachClassKeepsItsIdentityAndElementSize) {
  const ClassCase cases[] = {
      {mxDOUBLE_CLASS, "double", 8, true},    {mxSINGLE_CLASS, "single", 4, true},
      {mxINT8_CLASS, "int8", 1, true},        {mxUINT8_CLASS, "uint8", 1, true},
      {mxINT16_CLASS, "int16", 2, true},      {mxUINT16_CLASS, "uint16", 2, true},
      {mxINT32_CLASS, "int32", 4, true},      {mxUINT32_CLASS, "uint32", 4, true},
      {mxINT64_CLASS, "int64", 8, true},      {mxUINT64_CLASS, "uint64", 8, true},
      {mxLOGICAL_CLASS, "logical", 1, false}, {mxCHAR_CLASS, "char", 1, false},
  };
  for (const ClassCase& c : cases) {
    SCOPED_TRACE(c.name);
    mxArray* a = mxCreateNumericMatrix_730(2, 3, c.cls, mxREAL);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(mxGetClassID(a), c.cls);
    EXPECT_STREQ(mxGetClassName(a), c.name);
    EXPECT_EQ(mxGetElementSize(a), c.element_size);
    EXPECT_EQ(mxIsNumeric(a), c.numeric);
    EXPECT_EQ(mxGetNumberOfElements(a), 6u);
    // zero-filled, and the whole buffer is writable
    std::vector<unsigned char> zeros(6 * c.element_size, 0);
    EXPECT_EQ(std::memcmp(mxGetData(a), zeros.data(), zeros.size()), 0);
    std::memset(mxGetData(a), 0xff, zeros.size());
    mxDestroyArray(a);
  }
  EXPECT_EQ(mxCreateNumericMatrix_730(1, 1, mxSTRUCT_CLASS, mxREAL), nullptr);
}

TEST_F(ArraysTest, ScalarReadsConvertTheFirstElement) {
  mxArray* i8 = mxCreateNumericMatrix_730(1, 2, mxINT8_CLASS, mxREAL);
  static_cast<int8_t*>(mxGetData(i8))[0] = -7;
  mxArray* u32 = mxCreateNumericMatrix_730(1, 1, mxUINT32_CLASS, mxREAL);
  // 4000000000 lies above the int32 maximum of 2147483647; read through a signed type it would
  // come out as -294967296.
  static_cast<uint32_t*>(mxGetData(u32))[0] = 4000000000u;
  mxArray* text = mxCreateString("A");
  mxArray* empty = mxCreateDoubleMatrix_730(0, 0, mxREAL);
  mxArray* yes = mxCreateLogicalScalar(true);
  EXPECT_EQ(mxGetScalar(i8), -7.0);
  EXPECT_EQ(mxGetScalar(u32), 4000000000.0);
  EXPECT_EQ(mxGetScalar(text), 65.0);
  // An empty array has no first element: its scalar is 0 and, further down, its data pointer is
  // null.
  EXPECT_EQ(mxGetScalar(empty), 0.0);
  EXPECT_EQ(mxGetScalar(yes), 1.0);
  *static_cast<uint8_t*>(mxGetData(yes)) = 68;  // a true element held by another byte
  EXPECT_EQ(mxGetScalar(yes), 1.0);
  EXPECT_EQ(mxGetPr(empty), nullptr);
  EXPECT_EQ(mxGetPr(i8), nullptr);  // not a double array
  for (mxArray* a : {i8, u32, text, empty, yes}) mxDestroyArray(a);
}

TEST_F(ArraysTest, ComplexArraysHaveAnImaginaryPart) {
  mxArray* z = mxCreateDoubleMatrix_730(2, 2, mxCOMPLEX);
  EXPECT_TRUE(mxIsComplex(z));
  ASSERT_NE(mxGetPi(z), nullptr);
  EXPECT_NE(mxGetPi(z), mxGetPr(z));
  mxArray* r = mxCreateDoubleMatrix_730(2, 2, mxREAL);
  EXPECT_EQ(mxGetPi(r), nullptr);
  EXPECT_EQ(mxGetImagData(r), nullptr);
  mxDestroyArray(z);
  mxDestroyArray(r);
}

struct ShapeCase {
  std::vector<mwSize> dims;
  std::vector<mwSize> kept;  // what the array reports
  mwSize m, n, elements;
};

// M is the first dimension and N the product of the others, so {2, 3, 4} reports 2 and 12.
// Trailing ones are dropped only down to two dimensions: {2, 3, 1, 1} becomes {2, 3}, while the
// inner 1 of {2, 1, 3} stays. A single dimension is padded to {5, 1}, and none at all gives 0 x 0.
TEST_F(ArraysTest, NdSizesDropTrailingSingletonsBeyondTwo) {
  const ShapeCase cases[] = {
      {{2, 3, 4}, {2, 3, 4}, 2, 12, 24},
      {{2, 3, 1, 1}, {2, 3}, 2, 3, 6},
      {{2, 1, 3}, {2, 1, 3}, 2, 3, 6},
      {{5}, {5, 1}, 5, 1, 5},
      {{}, {0, 0}, 0, 0, 0},
      {{0, 4}, {0, 4}, 0, 4, 0},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.dims.size());
    mxArray* a = mxCreateNumericArray_700(c.dims.size(), c.dims.data(), mxDOUBLE_CLASS, mxREAL);
    // Stops the test on a wrong count, since the loop below indexes mxGetDimensions up to
    // kept.size().
    ASSERT_EQ(mxGetNumberOfDimensions(a), c.kept.size());
    for (std::size_t i = 0; i < c.kept.size(); ++i) EXPECT_EQ(mxGetDimensions(a)[i], c.kept[i]);
    EXPECT_EQ(mxGetM(a), c.m);
    EXPECT_EQ(mxGetN(a), c.n);
    EXPECT_EQ(mxGetNumberOfElements(a), c.elements);
    EXPECT_EQ(mxIsEmpty(a), c.elements == 0);
    mxDestroyArray(a);
  }
}

TEST_F(ArraysTest, GetStringCutsAndAlwaysTerminates) {
  mxArray* hello = mxCreateString("hello");
  struct Case {
    mwSize buflen;
    const char* text;
    int result;
  };
  const Case cases[] = {{6, "hello", 0}, {100, "hello", 0}, {5, "hell", 1}, {1, "", 1}};
  for (const Case& c : cases) {
    char buf[100];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(mxGetString_730(hello, buf, c.buflen), c.result) << c.buflen;
    EXPECT_STREQ(buf, c.text) << c.buflen;
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(mxGetString_700(hello, buf, c.buflen), c.result) << c.buflen;
    EXPECT_STREQ(buf, c.text) << c.buflen;
  }
  mxArray* number = mxCreateDoubleScalar(1);
  char buf[8] = "xxxxxxx";
  EXPECT_EQ(mxGetString_730(number, buf, sizeof buf), 1);
  EXPECT_STREQ(buf, "");
  // No room at all: nothing is written, and that counts as success.
  std::memcpy(buf, "xxxxxxx", sizeof buf);
  EXPECT_EQ(mxGetString_730(hello, buf, 0), 0);
  EXPECT_STREQ(buf, "xxxxxxx");
  EXPECT_EQ(mxArrayToString(number), nullptr);

  char* copy = mxArrayToString(hello);
  EXPECT_STREQ(copy, "hello");
  mxFree(copy);
  mxArray* empty = mxCreateString("");
  EXPECT_EQ(mxGetN(empty), 0u);
  copy = mxArrayToString(empty);
  EXPECT_STREQ(copy, "");
  mxFree(copy);
  for (mxArray* a : {hello, number, empty}) mxDestroyArray(a);
}

// The buffer's length is the caller's word: all of it is the callee's to
// write. A strict build writes all of it, so a caller that claims more than
// it has fails here, under the sanitizer, as it may in a real host.
TEST_F(ArraysTest, GetStringWritesTheWholeBufferItIsGiven) {
  if (!test_support::kStrictArrays) GTEST_SKIP() << "a strict build only";
  mxArray* hello = mxCreateString("hello");
  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(mxGetString_730(hello, buf, 12), 0);
  EXPECT_EQ(std::string(buf, 12), std::string("hello") + std::string(7, '\0'));
  EXPECT_EQ(std::string(buf + 12, 4), "xxxx") << "written past the length given";
  if (test_support::kAddressSanitizer) {
    EXPECT_DEATH(
        {
          char* heap = new char[8];
          mxGetString_730(hello, heap, 64);  // claims 64 bytes, has 8
          delete[] heap;
        },
        "heap-buffer-overflow");
  }
  mxDestroyArray(hello);
}

TEST_F(ArraysTest, StructFieldsKeepCreationOrderAndValuesWhenAFieldIsAdded) {
  const char* names[] = {"b", "a"};
  mxArray* s = mxCreateStructMatrix_730(2, 1, 2, names);
  // Each element gets just one of its two fields, so the reads below tell set from unset: in
  // element 0, b is 10 and a is null.
  mxSetField_730(s, 0, "b", mxCreateDoubleScalar(10));
  mxSetField_730(s, 1, "a", mxCreateDoubleScalar(21));
  EXPECT_EQ(mxAddField(s, "c"), 2);
  EXPECT_EQ(mxAddField(s, "a"), 1);  // already there: its number
  EXPECT_EQ(mxAddField(s, "not valid"), -1);
  ASSERT_EQ(mxGetNumberOfFields(s), 3);
  EXPECT_STREQ(mxGetFieldNameByNumber(s, 0), "b");
  EXPECT_STREQ(mxGetFieldNameByNumber(s, 1), "a");
  EXPECT_STREQ(mxGetFieldNameByNumber(s, 2), "c");
  EXPECT_EQ(mxGetFieldNameByNumber(s, 3), nullptr);
  EXPECT_EQ(mxGetScalar(mxGetField_700(s, 0, "b")), 10.0);
  EXPECT_EQ(mxGetScalar(mxGetField_700(s, 1, "a")), 21.0);
  EXPECT_EQ(mxGetField_700(s, 0, "a"), nullptr);
  EXPECT_EQ(mxGetField_700(s, 2, "a"), nullptr);  // no element 2
  EXPECT_EQ(mxGetFieldNumber(s, "missing"), -1);
  mxSetFieldByNumber_700(s, 1, 2, mxCreateString("c1"));
  EXPECT_EQ(text_of(mxGetFieldByNumber_700(s, 1, 2)), "c1");
  mxDestroyArray(s);

  const char* twice[] = {"x", "x"};
  EXPECT_EQ(mxCreateStructMatrix_730(1, 1, 2, twice), nullptr);
}

// As on the platform, a setter does not destroy the value it replaces: that
// value is the caller's again, a top-level array that lives until destroyed.
TEST_F(ArraysTest, SettingACellOrFieldLeavesTheValueItHeldToTheCaller) {
  mxArray* cell = mxCreateCellMatrix_700(2, 1);
  mxSetCell_700(cell, 0, mxCreateDoubleScalar(1));
  mxArray* one = mxGetCell_700(cell, 0);
  mxSetCell_700(cell, 0, mxCreateDoubleScalar(2));
  EXPECT_EQ(mxGetScalar(one), 1.0);  // still alive, and the caller's
  mxArray* kept = mxGetCell_700(cell, 0);
  mxSetCell_700(cell, 0, kept);  // the same value again: nothing changes hands
  EXPECT_EQ(mxGetScalar(mxGetCell_700(cell, 0)), 2.0);
  EXPECT_EQ(mxGetCell_700(cell, 1), nullptr);
  EXPECT_EQ(mxGetCell_700(cell, 2), nullptr);
  EXPECT_EQ(host::live_arrays(), arrays_at_start_ + 3);

  const char* names[] = {"f"};
  mxArray* s = mxCreateStructMatrix_730(1, 1, 1, names);
  mxSetField_730(s, 0, "f", mxCreateDoubleScalar(1));
  mxArray* first = mxGetField_700(s, 0, "f");
  mxSetField_730(s, 0, "f", mxCreateDoubleScalar(2));
  mxArray* two = mxGetField_700(s, 0, "f");
  mxSetFieldByNumber_700(s, 0, 0, nullptr);  // emptied: the 2 is the caller's too
  mxArray* second = mxDuplicateArray(first);
  EXPECT_EQ(mxGetField_700(s, 0, "f"), nullptr);
  EXPECT_EQ(host::live_arrays(), arrays_at_start_ + 7);

  // A replaced value is whole again: destroying the holder leaves it be.
  mxDestroyArray(s);
  mxDestroyArray(cell);
  EXPECT_EQ(mxGetScalar(first), 1.0);
  EXPECT_EQ(host::live_arrays(), arrays_at_start_ + 4);
  for (mxArray* a : {one, first, two, second}) mxDestroyArray(a);
}

TEST_F(ArraysTest, CountingIncludesNestedArraysAndDestroyReleasesThemAll) {
  const char* names[] = {"value", "items"};
  mxArray* s = mxCreateStructMatrix_730(1, 2, 2, names);
  for (mwIndex e = 0; e < 2; ++e) {
    mxSetField_730(s, e, "value", mxCreateDoubleScalar(static_cast<double>(e)));
    mxArray* items = mxCreateCellMatrix_700(3, 1);
    for (mwIndex i = 0; i < 3; ++i) mxSetCell_700(items, i, mxCreateString("x"));
    mxSetField_730(s, e, "items", items);
  }
  // 1 struct + 2 x (1 value + 1 cell + 3 texts)
  EXPECT_EQ(host::live_arrays(), arrays_at_start_ + 11);
  mxDestroyArray(s);
  EXPECT_EQ(host::live_arrays(), arrays_at_start_);
  mxDestroyArray(nullptr);
}

TEST_F(ArraysTest, ADuplicateIsIndependentOfItsOriginal) {
  mxArray* cell = mxCreateCellMatrix_700(1, 2);
  mxSetCell_700(cell, 0, mxCreateDoubleScalar(1));
  const char* names[] = {"v"};
  mxArray* inner = mxCreateStructMatrix_730(1, 1, 1, names);
  mxSetField_730(inner, 0, "v", mxCreateString("abc"));
  mxSetCell_700(cell, 1, inner);
  mxArray* copy = mxDuplicateArray(cell);
  EXPECT_EQ(host::live_arrays(), arrays_at_start_ + 8);

  mxGetPr(mxGetCell_700(cell, 0))[0] = 99;
  mxDestroyArray(mxGetField_700(inner, 0, "v"));
  mxSetField_730(inner, 0, "v", mxCreateString("changed"));
  mxDestroyArray(cell);
  ASSERT_EQ(mxGetNumberOfElements(copy), 2u);
  EXPECT_EQ(mxGetScalar(mxGetCell_700(copy, 0)), 1.0);
  EXPECT_EQ(text_of(mxGetField_700(mxGetCell_700(copy, 1), 0, "v")), "abc");
  mxDestroyArray(copy);
}

TEST_F(ArraysTest, DestroyingANestedArrayEmptiesItsSlot) {
  mxArray* cell = mxCreateCellMatrix_700(1, 1);
  mxSetCell_700(cell, 0, mxCreateDoubleScalar(1));
  // The nested array is destroyed directly and not through its cell, so the cell has to forget the
  // pointer; otherwise destroying the cell would release it a second time.
  mxDestroyArray(mxGetCell_700(cell, 0));
  EXPECT_EQ(mxGetCell_700(cell, 0), nullptr);
  mxDestroyArray(cell);
}

TEST_F(ArraysTest, AnArrayCannotBePutInsideItself) {
  mxArray* outer = mxCreateCellMatrix_700(1, 1);
  mxArray* inner = mxCreateCellMatrix_700(1, 1);
  mxSetCell_700(outer, 0, inner);
  mxSetCell_700(inner, 0, outer);  // refused: destroying would never end
  // The direct case, an array as its own element, is refused too, and the refusal leaves inner in
  // the slot.
  mxSetCell_700(outer, 0, outer);
  EXPECT_EQ(mxGetCell_700(inner, 0), nullptr);
  EXPECT_EQ(mxGetCell_700(outer, 0), inner);
  mxDestroyArray(outer);
}

TEST_F(ArraysTest, PersistentArraysAreCountedApart) {
  long before = host::persistent_arrays();
  mxArray* a = mxCreateDoubleScalar(1);
  mexMakeArrayPersistent(a);
  // Marking the same array again must not count it twice.
  mexMakeArrayPersistent(a);
  EXPECT_EQ(host::persistent_arrays(), before + 1);
  mxArray* cell = mxCreateCellMatrix_700(1, 1);
  mxSetCell_700(cell, 0, a);  // nested now: no longer a top-level persistent array
  EXPECT_EQ(host::persistent_arrays(), before);
  mxDestroyArray(cell);
  // The count already dropped when a was nested, so destroying it with the cell must not lower it
  // again.
  EXPECT_EQ(host::persistent_arrays(), before);
}

}  // namespace
