// A block's saved state as plain bytes, and a loop that follows a reference
// given from outside: what the FMU builds its state and its inputs on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "host/runtime/mathutil.h"
#include "host/standin/test_hooks.h"
#include "sim/engine/error.h"
#include "sim/engine/saved_state.h"
#include "sim/engine/simulation.h"
#include "sim/files/mx_bytes.h"
#include "tests/sim/sim_support.h"

namespace {

using sim::MxPtr;

std::string bytes_of(const mxArray* a) {
  std::string out;
  sim::append_mx_bytes(a, &out);
  return out;
}

// Reads the bytes back and writes the result again: equal bytes mean an
// equal value (class, complexity, size, field names and order, data).
void expect_round_trip(const mxArray* a, const char* what) {
  const std::string bytes = bytes_of(a);
  size_t pos = 0;
  MxPtr back = sim::read_mx_bytes(bytes, &pos);
  EXPECT_EQ(pos, bytes.size()) << what;
  EXPECT_EQ(bytes_of(back.get()), bytes) << what;
}

MxPtr nested_value() {
  const char* fields[] = {"name", "flags", "cells", "empty", "z"};
  MxPtr s(mxCreateStructMatrix_730(1, 2, 5, fields));
  mxSetField_730(s.get(), 0, "name", mxCreateString("Varnholt/Resolved rate"));
  mxSetField_730(s.get(), 0, "flags", mxCreateLogicalScalar(true));
  mxArray* cells = mxCreateCellMatrix_700(2, 1);
  mxSetCell_700(cells, 0, mxCreateNumericMatrix_730(1, 1, mxUINT8_CLASS, mxREAL));
  mxSetCell_700(cells, 1, mxCreateDoubleMatrix_730(0, 3, mxREAL));
  mxSetField_730(s.get(), 0, "cells", cells);
  // "empty" stays null in both elements: a struct field never set.
  mxArray* z = mxCreateDoubleMatrix_730(3, 1, mxCOMPLEX);
  for (int i = 0; i < 3; ++i) {
    mxGetPr(z)[i] = -0.0 + i;
    mxGetPi(z)[i] = std::nan("");
  }
  mxSetField_730(s.get(), 1, "z", z);
  const mwSize dims[3] = {2, 1, 2};
  mxSetField_730(s.get(), 1, "name", mxCreateNumericArray_700(3, dims, mxINT16_CLASS, mxREAL));
  return s;
}

TEST(StateBytes, ValuesComeBackAsTheyWere) {
  MxPtr nested = nested_value();
  expect_round_trip(nested.get(), "nested struct, cells, null fields, complex NaN, 3-d int16");
  expect_round_trip(nullptr, "null");

  // Every block's own state, taken from a running loop.
  sim::RunSettings settings;
  settings.stop_time = 0.01;
  sim::Simulation simulation(simtest::entry(), settings);
  simulation.set_up();
  simulation.sample();
  sim::SavedState state = sim::take_state(&simulation);
  ASSERT_EQ(state.block_states.size(), 3u);
  for (const MxPtr& b : state.block_states) expect_round_trip(b.get(), "block state");
  simulation.terminate();
}

TEST(StateBytes, BytesThatAreNoValueAreRefusedWithoutLeaks) {
  MxPtr nested = nested_value();
  const std::string good = bytes_of(nested.get());
  const long arrays_before = host::live_arrays();

  // Every truncation, and single damaged bytes where the header lies.
  std::vector<std::pair<std::string, std::string>> cases;
  for (size_t n = 0; n < good.size(); ++n)
    cases.emplace_back("cut at " + std::to_string(n), good.substr(0, n));
  auto damaged = [&](size_t at, char byte, const char* what) {
    std::string b = good;
    b[at] = byte;
    cases.emplace_back(what, b);
  };
  damaged(0, 77, "unknown class code");
  damaged(0, static_cast<char>(mxFUNCTION_CLASS), "function handle class");
  damaged(1, 2, "complexity flag 2");
  damaged(1, 1, "complex struct");
  damaged(2, 1, "one dimension");
  damaged(2, 99, "99 dimensions");
  damaged(9, 0x7f, "a first dimension of about 2^31");
  damaged(14, 100, "100 struct elements of 5 fields, in fewer bytes than 500");
  std::string twice = good;
  twice.replace(twice.find("cells"), 5, "flags");
  cases.emplace_back("a field name twice", twice);
  for (const auto& [what, bytes] : cases) {
    size_t pos = 0;
    try {
      MxPtr v = sim::read_mx_bytes(bytes, &pos);
      ADD_FAILURE() << what << ": accepted";
    } catch (const sim::Error& e) {
      EXPECT_EQ(e.kind(), sim::Error::kInput) << what;
      EXPECT_NE(std::strstr(e.what(), "not a saved value"), nullptr) << what << ": " << e.what();
    }
    EXPECT_EQ(host::live_arrays(), arrays_before) << what;
  }
}

TEST(ExternalReference, FollowingTheCircleGivenFromOutsideGivesChartThreesLoop) {
  // The circle handed in as an external reference must give the loop of
  // chart 3 bit for bit: the reference enters the loop only through p_ref
  // and its derivative.
  sim::TrackingLoop circle(simtest::entry(), 20.0), outside(simtest::entry(), 20.0);
  circle.set_up();
  outside.set_up();
  sim::ExternalReference given;
  outside.follow(&given);
  const struct {
    double t;
    sim::Vec3 q;
  } points[] = {{0, {0, 0, 0}}, {0.5, {0.1, -0.4, 0.9}}, {3.25, {-1.0, 0.3, 0.2}}};
  for (const auto& at : points) {
    sim::LoopSignals a, b;
    circle.evaluate(at.t, at.q, true, &a);
    given.point = a.p_ref;
    given.velocity = sim::reference_velocity(at.t);
    outside.evaluate(at.t, at.q, false, &b);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(b.p_ref[i], a.p_ref[i]);
      EXPECT_EQ(b.p[i], a.p[i]);
      EXPECT_EQ(b.de[i], a.de[i]);
      EXPECT_EQ(b.qdot[i], a.qdot[i]) << "t = " << at.t;
    }
    EXPECT_EQ(b.error, a.error);
  }
  // A point off the circle is followed: the error is measured against it.
  given.point = {9, 0, 0};
  given.velocity = {0, 0, 0};
  sim::LoopSignals c;
  outside.evaluate(1.0, {0, 0, 0}, true, &c);
  EXPECT_EQ(c.p_ref[0], 9.0);
  EXPECT_EQ(c.error, std::sqrt((9 - c.p[0]) * (9 - c.p[0]) + c.p[1] * c.p[1] + c.p[2] * c.p[2]));
  outside.follow(nullptr);
  outside.evaluate(1.0, {0, 0, 0}, true, &c);
  // chart 3's x = 1.2·cos t, with the host's cos as the block has it
  EXPECT_EQ(c.p_ref[0], 1.2 * muDoubleScalarCos(1.0)) << "back on chart 3's circle";
  EXPECT_TRUE(circle.terminate().empty());
  EXPECT_TRUE(outside.terminate().empty());
}

}  // namespace
