// The host's "sfprivate": chart look-ups by block handle, and the simulation
// state converted from the raw cell to the host's value and back, with every
// refusal of a value that does not belong to the block.
#include <cstring>
#include <utility>

#include "host/standin/encoded_struct_text.h"
#include "sim/engine/chart_ports.h"
#include "tests/host_services/services_test_support.h"

namespace {

// Builds MATLAB arrays by hand, passes them to "sfprivate" through the fixture's call helper, and
// checks results in a callback or refusals by identifier and message text. The builders agree by
// default: description(), raw_state() and state_value() share the checksum [1 2 3 4], the item
// names and the item order, so a case can spoil one input and leave the others valid. The fixture
// makes one block with the handle 41.5, and the commands find it through that number. The text
// below names the items in the order of the raw cells, so a change to it needs matching changes in
// the two state builders.
constexpr char kChart1Description[] =
    "100 S1x4'type','srcId','name','auxInfo'{{M[1],M[6],T\"x\",},{M[1],M[5],T\"y\",},"
    "{M[1],M[7],T\"z\",},{M[8],M[0],T\"is_active_c1_Varnholt\",}}";

// Copies the values into a 1xN double matrix, so the vector may go away afterwards. An empty
// vector gives a 1x0 matrix and skips the copy, because its data pointer may be null and memcpy
// must not be given null even for zero bytes.
mxArray* row(std::vector<double> values) {
  mxArray* a = mxCreateDoubleMatrix_730(1, values.size(), mxREAL);
  if (!values.empty()) std::memcpy(mxGetPr(a), values.data(), values.size() * sizeof(double));
  return a;
}

// Gives the value the class uint8, where number() would give a double; the round trip checks that
// this class survives in both directions.
mxArray* uint8_scalar(uint8_t v) {
  mxArray* a = mxCreateNumericMatrix_730(1, 1, mxUINT8_CLASS, mxREAL);
  *static_cast<uint8_t*>(mxGetData(a)) = v;
  return a;
}

// A 1x1 struct with the given fields, each taking its value over.
mxArray* make_struct(const std::vector<std::pair<const char*, mxArray*>>& fields) {
  std::vector<const char*> names;
  for (const auto& f : fields) names.push_back(f.first);
  // The array of name pointers is only borrowed for this call: MATLAB copies the field names into
  // the struct, so the local vector can end with the function.
  mxArray* s = mxCreateStructMatrix_730(1, 1, int(names.size()), names.data());
  // The struct owns each value from here on, so one array must not be put into two structs or
  // destroyed separately.
  for (const auto& f : fields) mxSetField_730(s, 0, f.first, f.second);
  return s;
}

mxArray* decoded(const char* text) {
  host::EncodedTextError error;
  return host::decode_encoded_text(text, &error);
}

// The default checksum equals the one in state_value(), so a default description and a default
// state match. Cases pass another text to spoil the item names while keeping the checksum valid.
mxArray* description(std::vector<double> checksum = {1, 2, 3, 4},
                     const char* text = kChart1Description) {
  return make_struct({{"chartChecksum", row(std::move(checksum))}, {"varInfo", decoded(text)}});
}

mxArray* raw_state() {
  // A 4x1 column, one cell per item in the description's order: x, y, z, then the uint8 flag. The
  // shape matters, since a 1x4 cell is refused.
  mxArray* raw = mxCreateCellMatrix_700(4, 1);
  mxSetCell_700(raw, 0, number(1.2));
  mxSetCell_700(raw, 1, number(0.3));
  mxSetCell_700(raw, 2, number(-0.5));
  mxSetCell_700(raw, 3, uint8_scalar(0));
  return raw;
}

// The state value chart 1's block gives for raw_state(), with the changes a
// case asks for: fields left out, or given other values.
mxArray* state_value(const std::vector<std::pair<const char*, mxArray*>>& changed = {},
                     const std::vector<std::string>& removed = {}) {
  // The default arrays are created anew on each call, because each ends up either owned by the
  // returned struct or destroyed below.
  std::vector<std::pair<const char*, mxArray*>> fields = {
      {"model", text("Varnholt")},
      {"chart", number(1)},
      {"chartChecksum", row({1, 2, 3, 4})},
      {"x", number(1.2)},
      {"y", number(0.3)},
      {"z", number(-0.5)},
      {"is_active_c1_Varnholt", uint8_scalar(0)}};
  std::vector<std::pair<const char*, mxArray*>> kept;
  for (auto& f : fields) {
    bool drop = false;
    for (const std::string& r : removed) drop = drop || r == f.first;
    // A changed field first drops its default and is then added again at the end, which avoids a
    // duplicate name but moves the field. Changing "model", for instance, gives chart,
    // chartChecksum, x, y, z, the flag, model.
    for (const auto& c : changed) drop = drop || std::strcmp(c.first, f.first) == 0;
    if (drop) {
      // A dropped default never reaches make_struct, so nothing else would own it.
      mxDestroyArray(f.second);
    } else {
      kept.push_back(f);
    }
  }
  // A name without a default, such as "w", replaces nothing and simply becomes an eighth field.
  for (const auto& c : changed) kept.push_back(c);
  return make_struct(kept);
}

class SfprivateTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    host::BlockSpec block_spec = sim::chart_block_spec(1);
    // A handle with a fraction shows that look-ups use the full double: 41.25 has the same whole
    // part and must still be unknown.
    block_spec.handle = 41.5;
    block_ = host::make_block(block_spec);
  }
  void TearDown() override {
    // The block goes before the base class tears down, the reverse of the order in SetUp().
    block_.reset();
    ServicesTest::TearDown();
  }
  // A unique_ptr with a function pointer as deleter has no default constructor, so it starts with
  // a null pointer and a deleter that does nothing; SetUp() assigns the real block.
  std::unique_ptr<SimBlock, void (*)(SimBlock*)> block_{nullptr, [](SimBlock*) {}};
};

TEST_F(SfprivateTest, SpecializationIsTheBlocksOwnOrElseItsCharts) {
  struct Case {
    int chart;
    const char* own;
    const char* expected;
  };
  // The last row gives chart 2 a specialization of its own, which must win over the one the second
  // row expects for the same chart.
  const Case cases[] = {
      {1, "", "oPoEDEq0Djlaq2hOHw73ZC"},
      {2, "", "m2oFztppKEcx6jIUmBFzyG"},
      {3, "", "I2hYW4aSjdfbUGU2uoIEaC"},
      {4, "", ""},
      {2, "customSpecialization", "customSpecialization"},
  };
  for (const Case& k : cases) {
    block_->chart = k.chart;
    block_->specialization = k.own;
    // Both values of the third argument must give the same answer.
    for (double flag : {0.0, 1.0}) {
      const host::MexOutcome o =
          call("sfprivate", {text("get_sfun_block_specialization"), number(41.5), number(flag)}, 1,
               [&](mxArray** r) { EXPECT_EQ(text_of(r[0]), k.expected) << k.chart; });
      EXPECT_TRUE(o.ok) << o.error;
    }
  }
}

TEST_F(SfprivateTest, MachineAndChartComeFromTheBlockOfTheHandle) {
  // Machine and chart are changed after SetUp(), so values remembered from the block's creation
  // would fail here.
  block_->machine = "Elsewhere";
  block_->chart = 3;
  const host::MexOutcome o = call(
      "sfprivate", {text("get_machine_and_chart_file_number"), number(41.5)}, 2, [](mxArray** r) {
        EXPECT_EQ(text_of(r[0]), "Elsewhere");
        ASSERT_TRUE(mxIsDouble(r[1]));
        EXPECT_EQ(mxGetScalar(r[1]), 3.0);
      });
  EXPECT_TRUE(o.ok) << o.error;
}

TEST_F(SfprivateTest, UnknownHandlesCommandsAndArgumentsAreMatlabErrors) {
  struct Case {
    std::vector<mxArray*> args;
    int nlhs;
    const char* identifier;
    const char* message_part;
  };
  // The cases separate a well-formed handle that no block has (7, 41.25) from arguments of the
  // wrong kind or number: the text '41.5' is refused as a handle, not converted to one.
  const Case cases[] = {
      {{text("get_sfun_block_specialization"), number(7), number(0)},
       1,
       "Varnholt:sfprivate:unknownBlock",
       "no block has the handle 7"},
      {{text("get_machine_and_chart_file_number"), number(41.25)},
       2,
       "Varnholt:sfprivate:unknownBlock",
       "41.25"},
      {{text("get_machine_and_chart_file_number"), text("41.5")},
       2,
       "Varnholt:sfprivate:badArguments",
       "block handle"},
      {{text("get_machine_and_chart_file_number")},
       2,
       "Varnholt:sfprivate:badArguments",
       "takes a block handle"},
      {{text("chart_simctx_raw2high"), number(41.5)},
       1,
       "Varnholt:sfprivate:badArguments",
       "takes a block handle, a state and a description"},
      {{text("get_block_name"), number(41.5)},
       1,
       "Varnholt:sfprivate:unknownCommand",
       "'get_block_name'"},
      {{number(3)}, 1, "Varnholt:sfprivate:badArguments", "must be a text"},
      {{}, 1, "Varnholt:sfprivate:badArguments", "must be a text"},
  };
  for (const Case& k : cases) {
    const host::MexOutcome o = call("sfprivate", k.args, k.nlhs);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.identifier, k.identifier) << o.error;
    EXPECT_NE(o.error.find(k.message_part), std::string::npos) << o.error;
  }
}

TEST_F(SfprivateTest, RawStateRoundTripsThroughTheSelfDescribingValue) {
  mxArray* state = nullptr;
  const host::MexOutcome to_high =
      call("sfprivate", {text("chart_simctx_raw2high"), number(41.5), raw_state(), description()},
           1, [&](mxArray** r) {
             // The result is duplicated because it belongs to the call that made it, while the
             // second call below needs it as input.
             state = mxDuplicateArray(r[0]);
             mexMakeArrayPersistent(state);  // kept beyond the call
           });
  ASSERT_TRUE(to_high.ok) << to_high.error;
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(mxGetNumberOfElements(state), 1u);
  const char* fields[] = {"model", "chart", "chartChecksum",        "x",
                          "y",     "z",     "is_active_c1_Varnholt"};
  ASSERT_EQ(mxGetNumberOfFields(state), 7);
  // The order of the fields is fixed too: the three that identify the chart come first, then the
  // items in the description's order.
  for (int f = 0; f < 7; ++f) EXPECT_STREQ(mxGetFieldNameByNumber(state, f), fields[f]);
  EXPECT_EQ(text_of(mxGetField_700(state, 0, "model")), "Varnholt");
  EXPECT_EQ(scalar_field(state, 0, "chart"), 1.0);
  // Exact comparison is right here, since the value is passed on without arithmetic.
  EXPECT_EQ(scalar_field(state, 0, "x"), 1.2);
  EXPECT_EQ(mxGetClassID(mxGetField_700(state, 0, "is_active_c1_Varnholt")), mxUINT8_CLASS);

  const host::MexOutcome to_raw =
      call("sfprivate", {text("chart_simctx_high2raw"), number(41.5), state, description()}, 1,
           [](mxArray** r) {
             ASSERT_TRUE(mxIsCell(r[0]));
             ASSERT_EQ(mxGetM(r[0]), 4u);
             ASSERT_EQ(mxGetN(r[0]), 1u);
             const double expected[] = {1.2, 0.3, -0.5};
             for (int k = 0; k < 3; ++k)
               EXPECT_EQ(mxGetScalar(mxGetCell_700(r[0], k)), expected[k]);
             const mxArray* flag = mxGetCell_700(r[0], 3);
             EXPECT_EQ(mxGetClassID(flag), mxUINT8_CLASS);
             EXPECT_EQ(*static_cast<const uint8_t*>(mxGetData(flag)), 0);
           });
  EXPECT_TRUE(to_raw.ok) << to_raw.error;
}

TEST_F(SfprivateTest, ValuesThatDoNotBelongToTheBlockAreRefused) {
  struct Case {
    const char* what;
    mxArray* value;
    const char* message_part;
  };
  // One field name for a struct of two elements: only the size 1x2 is wrong in that case.
  const char* two[] = {"a"};
  const Case cases[] = {
      {"a number", number(1), "is not a 1x1 struct (it is a 1x1 double)"},
      {"a 1x2 struct", mxCreateStructMatrix_730(1, 2, 1, two), "is not a 1x1 struct"},
      {"no checksum", state_value({}, {"chartChecksum"}), "has no 1x4 double chart checksum"},
      {"a short checksum", state_value({{"chartChecksum", row({1, 2, 3})}}),
       "has no 1x4 double chart checksum"},
      {"another checksum", state_value({{"chartChecksum", row({1, 2, 3, 5})}}),
       "saved with the chart checksum [1 2 3 5], the chart's checksum is [1 2 3 4]"},
      {"another model", state_value({{"model", text("Other")}}),
       "belongs to the model 'Other', not to 'Varnholt'"},
      {"no model", state_value({}, {"model"}), "belongs to the model (none)"},
      {"another chart", state_value({{"chart", number(2)}}), "belongs to chart 2, not to chart 1"},
      {"no chart", state_value({}, {"chart"}), "belongs to no chart"},
      {"a missing item", state_value({}, {"z"}), "has no value for 'z'"},
      {"an item field holding nothing",
       [] {
         mxArray* v = state_value({});
         mxArray* z = mxGetField_700(v, 0, "z");
         // The field stays in the struct but holds null, unlike the case before, where the field
         // is absent; both must give the same message. The old value has to be fetched first, as
         // its pointer is lost once the field is overwritten.
         mxSetField_730(v, 0, "z", nullptr);
         mxDestroyArray(z);  // the setter leaves it to us
         return v;
       }(),
       "has no value for 'z'"},
      {"an extra field", state_value({{"w", number(0)}}),
       "has a field 'w' that the description of chart 1 does not name"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const host::MexOutcome o =
        call("sfprivate", {text("chart_simctx_high2raw"), number(41.5), k.value, description()});
    EXPECT_FALSE(o.ok);
    // These refusals share one identifier, so only the message part tells whether the intended
    // check fired.
    EXPECT_EQ(o.identifier, "Varnholt:simState:mismatch");
    EXPECT_NE(o.error.find(k.message_part), std::string::npos) << o.error;
  }
}

// The item values are the chart's import's to check, not the conversion's.
TEST_F(SfprivateTest, ItemValuesOfAnotherClassOrSizePassTheConversion) {
  const host::MexOutcome o =
      call("sfprivate",
           {text("chart_simctx_high2raw"), number(41.5),
            state_value({{"x", mxCreateNumericMatrix_730(1, 1, mxSINGLE_CLASS, mxREAL)},
                         {"is_active_c1_Varnholt", row({1, 2})}}),
            description()},
           1, [](mxArray** r) {
             // The changed "x" now sits sixth in the struct, after "z", yet must land in cell 0:
             // the conversion goes by field name, not by position.
             EXPECT_EQ(mxGetClassID(mxGetCell_700(r[0], 0)), mxSINGLE_CLASS);
             EXPECT_EQ(mxGetN(mxGetCell_700(r[0], 3)), 2u);
           });
  EXPECT_TRUE(o.ok) << o.error;
}

TEST_F(SfprivateTest, RawStatesAndDescriptionsThatCannotBeConvertedAreRefused) {
  // Three cells are too few for four items, while the 1x4 cell has the right count and only the
  // wrong orientation.
  mxArray* short_raw = mxCreateCellMatrix_700(3, 1);
  mxArray* row_raw = mxCreateCellMatrix_700(1, 4);
  struct Case {
    const char* what;
    mxArray* raw;
    mxArray* description;
    const char* identifier;
    const char* message_part;
  };
  // Each case pairs one bad input with a valid partner, and the identifier tells which side was
  // blamed: badRawState or badDescription. The bad item names would collide with a field the state
  // keeps for itself, collide with each other, or be impossible as a struct field.
  const Case cases[] = {
      {"three cells for four items", short_raw, description(), "Varnholt:simState:badRawState",
       "the raw state is a 3x1 cell, the description has 4x1 items"},
      {"a row of cells", row_raw, description(), "Varnholt:simState:badRawState", "1x4 cell"},
      {"no cell", number(1), description(), "Varnholt:simState:badRawState", "1x1 double"},
      {"a description that is no struct", raw_state(), number(0),
       "Varnholt:simState:badDescription", "is not a 1x1 struct"},
      {"a description without checksum", raw_state(),
       make_struct({{"varInfo", decoded(kChart1Description)}}), "Varnholt:simState:badDescription",
       "'chartChecksum'"},
      {"a description without items", raw_state(),
       make_struct({{"chartChecksum", row({1, 2, 3, 4})}}), "Varnholt:simState:badDescription",
       "'varInfo'"},
      {"an item named like a kept field", raw_state(),
       description({1, 2, 3, 4}, "100 S1x4'name'{{T\"x\"},{T\"model\"},{T\"z\"},{T\"f\"}}"),
       "Varnholt:simState:badDescription", "names an item 'model'"},
      {"an item named twice", raw_state(),
       description({1, 2, 3, 4}, "100 S1x4'name'{{T\"x\"},{T\"y\"},{T\"x\"},{T\"f\"}}"),
       "Varnholt:simState:badDescription", "names the item 'x' twice"},
      {"an item name that is no field name", raw_state(),
       description({1, 2, 3, 4}, "100 S1x4'name'{{T\"x\"},{T\"y\"},{T\"z z\"},{T\"f\"}}"),
       "Varnholt:simState:badDescription", "not a valid field name"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const host::MexOutcome o =
        call("sfprivate", {text("chart_simctx_raw2high"), number(41.5), k.raw, k.description});
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.identifier, k.identifier);
    EXPECT_NE(o.error.find(k.message_part), std::string::npos) << o.error;
  }
}

}  // namespace
