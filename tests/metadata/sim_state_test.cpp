// Saving and restoring chart blocks through the host's methods 144 and 145:
// the host's state value, a save followed by a restore into a fresh block,
// the import's errors, refused state values, failing "sfprivate" calls, and
// no array left behind on any path.
#include <cstring>
#include <limits>

#include "host/standin/test_hooks.h"
#include "model/shared/chart_instance.h"
#include "tests/metadata/metadata_test_support.h"

namespace metadata_test {
namespace {

// The tests build chart blocks, have the host save one into a struct, and give that struct, intact
// or altered, to a restore into the same or another block. stepped() gives a block computed
// outputs and started() then overwrites them with known values. state_bytes() flattens a block so
// that two blocks, or one block before and after a call, can be compared exactly. Overrides and
// armed faults live in the host rather than in a block, so the tests that set them also clear them
// before they end.
constexpr const char* kRawToHighFailed =
    "Stateflow Internal Error: \nError calling 'chart_simctx_raw2high'.\n";
// For a failing restore the reason follows this text; when the conversion merely gives nothing,
// this text is the whole message.
constexpr const char* kHighToRawFailed =
    "Stateflow Internal Error: \nError calling 'chart_simctx_high2raw'.\n";

// Chart numbers start at 1, so chart 1 reads names[0]; the index is not checked and only 1 to 3
// may be passed.
const char* flag_name(int chart) {
  static const char* const names[] = {"is_active_c1_Varnholt", "is_active_c2_Varnholt",
                                      "is_active_c3_Varnholt"};
  return names[chart - 1];
}

// Every output port (port 0 excluded) and the activity flag, as bytes.
std::vector<uint8_t> state_bytes(SimBlock* block) {
  // Bytes are compared instead of doubles because == would take -0.0 for 0.0 and a NaN for
  // different from itself. Three one-element ports give 3 * 8 + 1 = 25 bytes.
  std::vector<uint8_t> bytes;
  for (std::size_t p = 1; p < block->outputs.size(); ++p) {
    const auto* data = reinterpret_cast<const uint8_t*>(block->outputs[p].data());
    bytes.insert(bytes.end(), data, data + block->outputs[p].size() * sizeof(double));
  }
  ChartInstance* instance = chart_instance_of(block);
  // 0xff keeps a block without an instance apart from one whose flag is 0 or 1. The flag must stay
  // the last byte, since the bit-for-bit test patches it through back().
  bytes.push_back(instance == nullptr ? 0xff : instance->is_active);
  return bytes;
}

// The index k runs on across ports and wraps: {1.2, 0.3, -0.5} gives three one-element ports one
// value each, and {9.0} fills every element with 9.0. Surplus values go unused. The list must not
// be empty, as its size is the divisor.
void set_outputs(SimBlock* block, const std::vector<double>& values) {
  std::size_t k = 0;
  for (std::size_t p = 1; p < block->outputs.size(); ++p) {
    for (double& v : block->outputs[p]) v = values[k++ % values.size()];
  }
}

// Replaces field `name` of a state value; the setter leaves the old value to
// us, and it is destroyed.
void replace_field(mxArray* state, const char* name, mxArray* value) {
  // The old value has to be fetched before the set, because afterwards the struct no longer leads
  // to it.
  mxArray* old = mxGetField_700(state, 0, name);
  mxSetField_730(state, 0, name, value);
  // Without the comparison, setting a field to the array it already holds would destroy the value
  // just stored.
  if (old != value) mxDestroyArray(old);
}

// A copy of a state value without field `name`.
mxArray* without_field(const mxArray* state, const char* name) {
  std::vector<std::string> kept;
  for (const std::string& f : field_names(state)) {
    if (f != name) kept.push_back(f);
  }
  // These pointers refer to the strings in kept, so they are taken only once kept is complete:
  // growing it could move the strings and leave the pointers dangling.
  std::vector<const char*> names;
  for (const std::string& f : kept) names.push_back(f.c_str());
  mxArray* copy = mxCreateStructMatrix_730(1, 1, static_cast<int>(names.size()), names.data());
  // Each value is duplicated because a struct owns its fields; sharing them would have both
  // structs destroy the same arrays.
  for (const char* f : names)
    mxSetField_730(copy, 0, f, mxDuplicateArray(mxGetField_700(state, 0, f)));
  return copy;
}

// The caller owns the new array until it hands it to a struct, as replace_field() does.
mxArray* uint8_scalar(uint8_t v) {
  mxArray* a = mxCreateNumericMatrix_730(1, 1, mxUINT8_CLASS, mxREAL);
  *static_cast<uint8_t*>(mxGetData(a)) = v;
  return a;
}

class SimStateTest : public MetadataTest {
 protected:
  // A started block whose ports hold `values` (one step first, where the
  // chart's body computes).
  BlockPtr started(int chart, const std::vector<double>& values) {
    BlockPtr b = stepped(chart);
    // The ports are overwritten after the step, so what a later save finds does not depend on the
    // chart's computation.
    set_outputs(b.get(), values);
    return b;
  }

  // A started block after one step from inputs of its own.
  BlockPtr stepped(int chart) {
    BlockPtr b = block(chart);
    const double inputs[] = {0.3, -0.7, 1.1, 0.05, -0.02, 0.04};
    for (auto& port : b->inputs) {
      // The index restarts with each port, so every port begins with 0.3, and a seventh element
      // would get 0.3 again.
      for (std::size_t i = 0; i < port.size(); ++i) port[i] = inputs[i % 6];
    }
    start(b.get());
    outputs(b.get());
    return b;
  }

  // Restores `value` into `block`, which must refuse it and keep its state.
  std::string expect_refused(SimBlock* block, const mxArray* value, const std::string& what) {
    const std::vector<uint8_t> before = state_bytes(block);
    host::MexOutcome outcome = restore(block, value);
    // EXPECT is needed here, since gtest's ASSERT macros return without a value and this function
    // returns a string. Callers use that string to check the message.
    EXPECT_FALSE(outcome.ok) << what;
    EXPECT_EQ(state_bytes(block), before) << what << ": the block kept its state";
    return outcome.error;
  }
};

TEST_F(SimStateTest, ChartOneSavesItsOutputsAndFlagAsNamedFields) {
  BlockPtr b = started(1, {1.2, 0.3, -0.5});
  ArrayPtr state(save(b.get()));
  ASSERT_TRUE(state != nullptr && mxIsStruct(state.get()));
  EXPECT_EQ(text_of(field(state.get(), 0, "model")), "Varnholt");
  EXPECT_EQ(scalar_of(field(state.get(), 0, "chart")), 1);
  const mxArray* checksum = field(state.get(), 0, "chartChecksum");
  ASSERT_NE(checksum, nullptr);
  // Whole numbers of this size are exact in a double, so comparing with == is sound.
  EXPECT_EQ(std::vector<double>(mxGetPr(checksum), mxGetPr(checksum) + 4),
            (std::vector<double>{3421154072, 238307556, 542146552, 3359796010}));
  EXPECT_EQ(scalar_of(field(state.get(), 0, "x")), 1.2);
  EXPECT_EQ(scalar_of(field(state.get(), 0, "y")), 0.3);
  EXPECT_EQ(scalar_of(field(state.get(), 0, "z")), -0.5);
  const mxArray* flag = field(state.get(), 0, "is_active_c1_Varnholt");
  // The class is checked before the data is read as uint8_t; on another class the cast below would
  // read the wrong bytes.
  ASSERT_TRUE(flag != nullptr && mxGetClassID(flag) == mxUINT8_CLASS);
  EXPECT_EQ(*static_cast<const uint8_t*>(mxGetData(flag)), 0);
  terminate(b.get());
}

TEST_F(SimStateTest, ChartTwoSavesYAsAColumn) {
  BlockPtr b = started(2, {0.5, -0.25, 2.0});
  ArrayPtr state(save(b.get()));
  const mxArray* y = field(state.get(), 0, "y");
  ASSERT_TRUE(y != nullptr && mxIsDouble(y));
  // A 3x1 and a 1x3 array hold the same data in the same order, so the values alone would not show
  // a row.
  EXPECT_EQ(dims_of(y), (std::vector<mwSize>{3, 1}));
  EXPECT_EQ(std::vector<double>(mxGetPr(y), mxGetPr(y) + 3),
            (std::vector<double>{0.5, -0.25, 2.0}));
  terminate(b.get());
}

TEST_F(SimStateTest, SaveThenRestoreIntoAFreshBlockIsBitForBit) {
  // Each value exposes a different loss: -0.0 its sign, the smallest denormal a flush to zero, the
  // lowest double a narrowing, and 0.1 any rounding through text or single precision.
  const std::vector<double> tricky = {-0.0, std::numeric_limits<double>::denorm_min(),
                                      std::numeric_limits<double>::lowest(), 0.1};
  for (int chart : {1, 2, 3}) {
    const std::string what = "chart " + std::to_string(chart);
    BlockPtr from = started(chart, tricky);
    ArrayPtr state(save(from.get()));
    // The flag set in the value reaches the block as well.
    replace_field(state.get(), flag_name(chart), uint8_scalar(1));
    // The target starts with 9.0 everywhere, so a restore that did nothing could not pass.
    BlockPtr to = started(chart, {9.0});
    host::MexOutcome outcome = restore(to.get(), state.get());
    ASSERT_TRUE(outcome.ok) << what << ": " << outcome.error;
    std::vector<uint8_t> expected = state_bytes(from.get());
    // Only the saved value was given a flag of 1; the source block still has its own, so the
    // expected last byte is set by hand.
    expected.back() = 1;
    EXPECT_EQ(state_bytes(to.get()), expected) << what;
    // Saving the restored block must give the edited value back, which also checks the fields that
    // state_bytes() does not cover.
    ArrayPtr again(save(to.get()));
    std::string where;
    EXPECT_TRUE(same_value(again.get(), state.get(), &where)) << what << ": " << where;
    // The next initialize clears the flag again.
    method(to.get(), kMethodInitializeConditions);
    EXPECT_EQ(chart_instance_of(to.get())->is_active, 0) << what;
    terminate(from.get());
    terminate(to.get());
  }
}

TEST_F(SimStateTest, AFirstCellOfAnotherClassStopsAtXAndChangesNothing) {
  BlockPtr from = started(1, {1.0, 2.0, 3.0});
  ArrayPtr state(save(from.get()));
  replace_field(state.get(), "x", mxCreateNumericMatrix_730(1, 1, mxSINGLE_CLASS, mxREAL));
  // If the import went on past x, this 1 would show up in the target's flag and expect_refused()
  // would see the change.
  replace_field(state.get(), "is_active_c1_Varnholt", uint8_scalar(1));
  BlockPtr to = started(1, {-7.0});
  std::string error = expect_refused(to.get(), state.get(), "single x");
  EXPECT_NE(error.find("'x'"), std::string::npos) << error;
  terminate(from.get());
  terminate(to.get());
}

TEST_F(SimStateTest, ADoubleFlagRestoresTheOutputsAndLeavesTheFlag) {
  BlockPtr from = started(1, {1.0, 2.0, 3.0});
  ArrayPtr state(save(from.get()));
  replace_field(state.get(), "is_active_c1_Varnholt", mxCreateDoubleScalar(1));
  BlockPtr to = started(1, {-7.0});
  // expect_refused() does not fit here, because the block does change: x, y and z are already
  // written when the flag's class is refused, and they are not rolled back.
  host::MexOutcome outcome = restore(to.get(), state.get());
  EXPECT_FALSE(outcome.ok);
  EXPECT_NE(outcome.error.find("'is_active_c1_Varnholt'"), std::string::npos) << outcome.error;
  EXPECT_EQ(to->outputs[1][0], 1.0);
  EXPECT_EQ(to->outputs[2][0], 2.0);
  EXPECT_EQ(to->outputs[3][0], 3.0);
  EXPECT_EQ(chart_instance_of(to.get())->is_active, 0);
  terminate(from.get());
  terminate(to.get());
}

TEST_F(SimStateTest, AValueOfAnotherChartModelOrADamagedOneIsRefused) {
  BlockPtr one = started(1, {1.0, 2.0, 3.0});
  BlockPtr three = started(3, {4.0, 5.0, 6.0});
  ArrayPtr of_three(save(three.get()));
  ArrayPtr good(save(one.get()));
  BlockPtr target = started(1, {-1.0, -2.0, -3.0});

  struct Case {
    const char* what;
    // The lambdas capture nothing, so they convert to this plain function pointer. Each works on a
    // copy, which leaves the good value intact for the next case.
    mxArray* (*damaged)(const mxArray* state);  // a new damaged copy
    const char* says;  // part of the message that tells what does not match
  };
  const Case cases[] = {
      {"another model",
       [](const mxArray* s) {
         mxArray* d = mxDuplicateArray(s);
         replace_field(d, "model", mxCreateString("Other"));
         return d;
       },
       "model 'Other'"},
      {"a changed checksum",
       [](const mxArray* s) {
         mxArray* d = mxDuplicateArray(s);
         // The copy is deep, so adding 1 in place does not reach the original checksum.
         mxGetPr(mxGetField_700(d, 0, "chartChecksum"))[2] += 1;
         return d;
       },
       "chart checksum"},
      {"another chart number",
       [](const mxArray* s) {
         mxArray* d = mxDuplicateArray(s);
         replace_field(d, "chart", mxCreateDoubleScalar(2));
         return d;
       },
       "chart 2"},
      {"a missing item", [](const mxArray* s) { return without_field(s, "z"); }, "'z'"},
      {"an extra field",
       [](const mxArray* s) {
         mxArray* d = mxDuplicateArray(s);
         // A newly added field has no value yet, so replace_field() finds no old array to destroy.
         mxAddField(d, "w");
         replace_field(d, "w", mxCreateDoubleScalar(0));
         return d;
       },
       "'w'"},
  };
  // This value differs in chart number as well as checksum, yet the message must name the
  // checksum. The "another chart number" case changes the number alone, so that its own message is
  // seen.
  const std::string from_three = expect_refused(target.get(), of_three.get(), "chart 3's value");
  // rfind() with position 0 can match only at the start, so a result of 0 means that the message
  // begins with the text.
  EXPECT_EQ(from_three.rfind(kHighToRawFailed, 0), 0u) << from_three;
  EXPECT_NE(from_three.find("chart checksum"), std::string::npos) << from_three;
  for (const Case& c : cases) {
    ArrayPtr damaged(c.damaged(good.get()));
    std::string error = expect_refused(target.get(), damaged.get(), c.what);
    EXPECT_EQ(error.rfind(kHighToRawFailed, 0), 0u) << c.what << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
  ArrayPtr not_a_struct(mxCreateDoubleScalar(3));
  expect_refused(target.get(), not_a_struct.get(), "a number");
  for (SimBlock* b : {one.get(), three.get(), target.get()}) terminate(b);
}

TEST_F(SimStateTest, FailingConversionsRaiseTheirMessagesAndLeaveNothing) {
  BlockPtr b = started(1, {1.0, 2.0, 3.0});
  ArrayPtr good(save(b.get()));
  struct Case {
    const char* subcommand;
    host::Override::Kind kind;
    std::string expected;  // the whole message
  };
  const Case cases[] = {
      {"chart_simctx_raw2high", host::Override::kFail, std::string(kRawToHighFailed) + "no luck"},
      {"chart_simctx_raw2high", host::Override::kNothing, kRawToHighFailed},
      {"chart_simctx_high2raw", host::Override::kFail, std::string(kHighToRawFailed) + "no luck"},
      {"chart_simctx_high2raw", host::Override::kNothing, kHighToRawFailed},
  };
  for (const Case& c : cases) {
    // Clearing first leaves one failing conversion per pass; otherwise the raw2high override could
    // still be in force when the high2raw cases run.
    host::clear_overrides();
    host::set_override("sfprivate", c.subcommand, host::Override{c.kind, "no luck", {}});
    const std::string what =
        std::string(c.subcommand) + (c.kind == host::Override::kFail ? " fails" : " gives nothing");
    host::MexOutcome outcome;
    mxArray* state = nullptr;
    if (std::strcmp(c.subcommand, "chart_simctx_raw2high") == 0) {
      outcome = host::call_get_sim_state(entry_, b.get(), &state);
      EXPECT_EQ(state, nullptr) << what;
      // The array should be null here, but if a failed save did hand one out, this keeps it from
      // outliving the case.
      mxDestroyArray(state);
      EXPECT_FALSE(outcome.ok) << what;
      EXPECT_EQ(outcome.error, c.expected) << what;
    } else {
      // The ports now hold 5.0 while the good value holds 1, 2 and 3, so even a partly performed
      // restore would show.
      set_outputs(b.get(), {5.0});
      EXPECT_EQ(expect_refused(b.get(), good.get(), what), c.expected) << what;
    }
    EXPECT_EQ(outcome.leaked_temporaries, 0) << what;
  }
  host::clear_overrides();
  terminate(b.get());
}

TEST_F(SimStateTest, ARawStateOfTheWrongShapeIsRefusedBeforeAnyItemChanges) {
  BlockPtr b = started(1, {1.0, 2.0, 3.0});
  ArrayPtr good(save(b.get()));
  struct Case {
    const char* what;
    mxArray* (*make)();
  };
  // Four cells are x, y, z and the flag. Three and five lie just either side of that count, and
  // the number is no cell array at all.
  const Case cases[] = {
      {"a number", [] { return mxCreateDoubleScalar(1); }},
      {"three cells", [] { return mxCreateCellMatrix_700(3, 1); }},
      {"five cells", [] { return mxCreateCellMatrix_700(5, 1); }},
  };
  for (const Case& c : cases) {
    host::set_override("sfprivate", "chart_simctx_high2raw",
                       host::Override{host::Override::kValue, "", host::keep(c.make())});
    std::string error = expect_refused(b.get(), good.get(), c.what);
    EXPECT_NE(error.find("a cell array of 4 cells is expected"), std::string::npos)
        << c.what << ": " << error;
  }
  host::clear_overrides();
  terminate(b.get());
}

// Every MATLAB call of a save and of a restore, failed in turn: each ends in
// an error with nothing left behind, and a failed restore changes nothing.
TEST_F(SimStateTest, EveryFailingMatlabCallLeavesNothingBehind) {
  BlockPtr b = started(1, {1.0, 2.0, 3.0});
  ArrayPtr good(save(b.get()));
  set_outputs(b.get(), {4.0});
  for (host::faults::Kind kind :
       {host::faults::kFail, host::faults::kNothing, host::faults::kWrongValue}) {
    // Call n is the one that fails, and the loop ends at the first n that no call reaches. With
    // two MATLAB calls, n = 1 and 2 fire and n = 3 ends it; ending at n = 1 would mean that no
    // call was made.
    for (long n = 1;; ++n) {
      host::faults::arm(n, kind, false);
      long before = host::live_arrays();
      mxArray* state = nullptr;
      host::MexOutcome outcome = host::call_get_sim_state(entry_, b.get(), &state);
      bool fired = host::faults::fired();
      host::faults::disarm();
      // A successful save hands its array to the test, so it must be destroyed before live arrays
      // are counted or it would pass for a leak.
      mxDestroyArray(state);
      EXPECT_EQ(outcome.leaked_temporaries, 0) << "save, fault " << n;
      EXPECT_EQ(host::live_arrays(), before) << "save, fault " << n;
      if (!fired) {
        EXPECT_GT(n, 1) << "a save makes MATLAB calls";
        break;
      }
      // A wrong value from the conversion is the host's answer to pass on.
      if (kind != host::faults::kWrongValue) {
        EXPECT_FALSE(outcome.ok) << "save, fault " << n;
      }
    }
    for (long n = 1;; ++n) {
      host::faults::arm(n, kind, false);
      long before = host::live_arrays();
      const std::vector<uint8_t> old_state = state_bytes(b.get());
      host::MexOutcome outcome = restore(b.get(), good.get());
      bool fired = host::faults::fired();
      host::faults::disarm();
      EXPECT_EQ(host::live_arrays(), before) << "restore, fault " << n;
      // The pass without a fault is an ordinary restore that may change the outputs, so it has to
      // leave before the checks for an error and an unchanged block.
      if (!fired) {
        EXPECT_GT(n, 1) << "a restore makes MATLAB calls";
        break;
      }
      // Unlike the save, the restore must also fail on a wrong value, because here the library
      // itself takes the answer apart.
      EXPECT_FALSE(outcome.ok) << "restore, fault " << n;
      EXPECT_EQ(state_bytes(b.get()), old_state) << "restore, fault " << n;
    }
  }
  terminate(b.get());
}

TEST_F(SimStateTest, AStepsOutputsComeBackBitForBitIntoAFreshBlock) {
  for (int chart : {1, 2, 3}) {
    const std::string what = "chart " + std::to_string(chart);
    BlockPtr from = stepped(chart);
    // The target is filled with 0.0, so a step that computed nothing would make the comparison
    // below pass without proving anything.
    EXPECT_NE(from->outputs[1][0], 0.0) << what << ": the step computed its outputs";
    ArrayPtr state(save(from.get()));
    BlockPtr to = started(chart, {0.0});
    host::MexOutcome outcome = restore(to.get(), state.get());
    ASSERT_TRUE(outcome.ok) << what << ": " << outcome.error;
    EXPECT_EQ(state_bytes(to.get()), state_bytes(from.get())) << what;
    if (chart == 2) {
      const mxArray* y = field(state.get(), 0, "y");
      ASSERT_NE(y, nullptr);
      EXPECT_EQ(dims_of(y), (std::vector<mwSize>{3, 1}));
      // All 24 bytes of the saved column are compared with the port that the step filled, so even
      // a changed sign of zero would count.
      EXPECT_EQ(std::memcmp(mxGetPr(y), from->outputs[1].data(), 3 * sizeof(double)), 0);
    }
    terminate(from.get());
    terminate(to.get());
  }
}

TEST_F(SimStateTest, OnlyABlockThatSavesItsOwnStateIsAskedForIt) {
  BlockPtr b = started(3, {1.0, 2.0, 3.0});
  b->flags &= ~kSimFlagSavesOwnSimState;
  mxArray* state = nullptr;
  host::MexOutcome outcome = host::call_get_sim_state(entry_, b.get(), &state);
  // Either an error or a success without a value is accepted; only a success that delivers a state
  // fails the test.
  EXPECT_FALSE(outcome.ok && state != nullptr) << "the chart was asked for its state";
  mxDestroyArray(state);
  EXPECT_EQ(outcome.leaked_temporaries, 0);
  // With the flag back, the same block saves normally, which shows that the flag alone made the
  // difference.
  b->flags |= kSimFlagSavesOwnSimState;
  ArrayPtr saved(save(b.get()));
  EXPECT_EQ(scalar_of(field(saved.get(), 0, "z")), 3.0);
  terminate(b.get());
}

}  // namespace
}  // namespace metadata_test
