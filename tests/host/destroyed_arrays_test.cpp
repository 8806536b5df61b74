// Arrays after mxDestroyArray: every part the API handed out (the class name,
// the data, the sizes, a field name) dies with the array, as on the platform,
// and a use of it fails here instead of reading what happens to be left. In
// the sanitizer build the array is freed and AddressSanitizer reports the
// read; in a strict build the parts are poisoned and a call of the API on the
// dead array ends the process.
#include <string>

#include "tests/host/host_test_support.h"
#include "tests/support/build_strictness.h"

namespace {

using test_support::kAddressSanitizer;
using test_support::kStrictArrays;

class DestroyedArraysTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    if (!kStrictArrays && !kAddressSanitizer)
      GTEST_SKIP() << "arrays are not poisoned in this build";
  }
};

// A 1x1 struct whose field "speed" holds the 2x1 double [1.5; 2.5].
mxArray* speed_record() {
  const char* names[] = {"speed"};
  mxArray* s = mxCreateStructMatrix_730(1, 1, 1, names);
  mxArray* speed = mxCreateDoubleMatrix_730(2, 1, mxREAL);
  mxGetPr(speed)[0] = 1.5;
  mxGetPr(speed)[1] = 2.5;
  mxSetField_730(s, 0, "speed", speed);
  return s;
}

// What a caller kept of the record: the pointers the API handed out.
struct Kept {
  const char* class_name;
  const double* data;
  const mwSize* dims;
  const char* field_name;
};

TEST_F(DestroyedArraysTest, WhatTheApiHandedOutDiesWithTheArray) {
  struct Case {
    const char* part;
    std::string (*read)(const Kept&);
    std::string alive;  // what it reads while the array lives
  };
  const Case cases[] = {
      {"class name", [](const Kept& k) { return std::string(k.class_name); }, "double"},
      {"data", [](const Kept& k) { return std::to_string(k.data[1]); }, "2.500000"},
      {"dimensions", [](const Kept& k) { return std::to_string(k.dims[0]); }, "2"},
      {"field name", [](const Kept& k) { return std::string(k.field_name); }, "speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    mxArray* record = speed_record();
    const mxArray* speed = mxGetField_700(record, 0, "speed");
    const Kept kept{mxGetClassName(speed), mxGetPr(speed), mxGetDimensions(speed),
                    mxGetFieldNameByNumber(record, 0)};
    EXPECT_EQ(c.read(kept), c.alive);
    mxDestroyArray(record);
    if (kAddressSanitizer) {
      EXPECT_DEATH(c.read(kept), "heap-use-after-free");
    } else {
      EXPECT_NE(c.read(kept), c.alive) << "a destroyed array's " << c.part << " still reads";
    }
  }
}

TEST_F(DestroyedArraysTest, ACallOnADestroyedArrayEndsTheProcess) {
  struct Case {
    const char* call;
    void (*use)(mxArray* dead);
  };
  const Case cases[] = {
      {"mxGetClassName", [](mxArray* dead) { (void)mxGetClassName(dead); }},
      {"mxGetPr", [](mxArray* dead) { (void)mxGetPr(dead); }},
      {"mxGetNumberOfElements", [](mxArray* dead) { (void)mxGetNumberOfElements(dead); }},
      {"mxGetField_700", [](mxArray* dead) { (void)mxGetField_700(dead, 0, "speed"); }},
      {"mxDuplicateArray", [](mxArray* dead) { (void)mxDuplicateArray(dead); }},
      {"mxDestroyArray", [](mxArray* dead) { mxDestroyArray(dead); }},
      {"mxSetCell_700",
       [](mxArray* dead) {
         mxArray* cell = mxCreateCellMatrix_700(1, 1);
         mxSetCell_700(cell, 0, dead);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    mxArray* record = speed_record();
    mxDestroyArray(record);
    // Without the sanitizer only the host's own message: GoogleTest's regular
    // expressions on Windows have no '|'.
    const std::string strict = std::string(c.call) + ": use of a destroyed array";
    EXPECT_DEATH(c.use(record), kAddressSanitizer ? strict + "|heap-use-after-free" : strict);
  }
}

}  // namespace
