// The raw simulation state of each chart, its restore with the import's checks,
// and the decoded description, through the model's static library on an
// instance of the test's own making.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "host/standin/test_hooks.h"
#include "model/chart/chart_metadata.h"
#include "model/shared/chart_instance.h"
#include "sim/engine/chart_ports.h"
#include "tests/metadata/metadata_test_support.h"

namespace metadata_test {
namespace {

// Exercises the charts' save, restore and description functions directly, on a block and instance
// that the tests build themselves. A save gives a cell array with the output items first and the
// active flag last; a restore takes that array over and writes its cells into the ports and flag
// of an instance. The tests save from one Fixture and restore into another, sometimes spoiling a
// cell in between, then compare ports, flag, error text and the number of live arrays. Calls
// expected to fail go through run, which turns a MEX error into a string. kCharts lets one test
// body serve all three charts.
struct ChartOps {
  int chart;
  mxArray* (*raw)(ChartInstance*);
  void (*restore)(ChartInstance*, mxArray*);
  mxArray* (*info)();
  std::vector<std::pair<std::string, int>> outputs;  // item name, output port
  const char* flag;
};

// Each chart's functions come from its own template instance, but share one signature, so plain
// function pointers can hold them. The output names stand in cell order, and the flag's name
// belongs to the cell after them.
const ChartOps kCharts[] = {
    {1,
     ChartMetadataOperations<kChart1Metadata>::raw_sim_state,
     ChartMetadataOperations<kChart1Metadata>::restore_raw_sim_state,
     ChartMetadataOperations<kChart1Metadata>::sim_state_info,
     {{"x", 1}, {"y", 2}, {"z", 3}},
     "is_active_c1_Varnholt"},
    {2,
     ChartMetadataOperations<kChart2Metadata>::raw_sim_state,
     ChartMetadataOperations<kChart2Metadata>::restore_raw_sim_state,
     ChartMetadataOperations<kChart2Metadata>::sim_state_info,
     {{"y", 1}},
     "is_active_c2_Varnholt"},
    {3,
     ChartMetadataOperations<kChart3Metadata>::raw_sim_state,
     ChartMetadataOperations<kChart3Metadata>::restore_raw_sim_state,
     ChartMetadataOperations<kChart3Metadata>::sim_state_info,
     {{"x", 1}, {"y", 2}, {"z", 3}},
     "is_active_c3_Varnholt"},
};

// A block record and an instance on it, as a started chart has them.
struct Fixture {
  // BlockPtr uses a function pointer as its deleter and so has no default constructor; the two
  // nulls fill it until make_block supplies the block together with its real deleter.
  explicit Fixture(int chart) : block(nullptr, nullptr) {
    host::BlockSpec block_spec = sim::chart_block_spec(chart);
    block = host::make_block(block_spec);
    // The instance borrows the block and does not own it, so both live in one Fixture and end
    // together.
    instance.block = block.get();
  }
  BlockPtr block;
  ChartInstance instance{};
};

// Ports and flag, as bytes, so that comparisons are bit for bit.
std::vector<uint8_t> state_bytes(const Fixture& f) {
  std::vector<uint8_t> bytes;
  // Ports are counted from 1 here, as in the model's error texts, so slot 0 is left out. A port of
  // three doubles adds 24 bytes.
  for (std::size_t p = 1; p < f.block->outputs.size(); ++p) {
    const auto* data = reinterpret_cast<const uint8_t*>(f.block->outputs[p].data());
    bytes.insert(bytes.end(), data, data + f.block->outputs[p].size() * sizeof(double));
  }
  bytes.push_back(f.instance.is_active);
  return bytes;
}

class SimStateRawTest : public MetadataTest {
 protected:
  // Runs `body` as the body of a MEX call; gives the error text, or "" when
  // it returned. Either way nothing may be left behind.
  std::string run(const std::function<void()>& body) {
    // The body runs inside a MEX call of the host, so an error raised in it comes back in the
    // outcome and the test can go on to examine what the failed call left behind.
    host::MexOutcome outcome = host::call_in_mex_context(body);
    EXPECT_EQ(outcome.leaked_temporaries, 0);
    return outcome.ok ? "" : outcome.error;
  }
};

TEST_F(SimStateRawTest, ChartOneSavesItsOutputsAndFlagInCellOrder) {
  Fixture f(1);
  // Three different values, so that two swapped cells would show. Ports 1 to 3 must land in cells
  // 0 to 2, and the flag in cell 3.
  f.block->outputs[1] = {1.2};
  f.block->outputs[2] = {0.3};
  f.block->outputs[3] = {-0.5};
  ArrayPtr raw(ChartMetadataOperations<kChart1Metadata>::raw_sim_state(&f.instance));
  ASSERT_TRUE(mxIsCell(raw.get()));
  EXPECT_EQ(dims_of(raw.get()), (std::vector<mwSize>{4, 1}));
  const double expected[] = {1.2, 0.3, -0.5};
  for (mwIndex i = 0; i < 3; ++i) {
    const mxArray* cell = mxGetCell_700(raw.get(), i);
    ASSERT_TRUE(cell != nullptr && mxIsDouble(cell) && !mxIsComplex(cell)) << i;
    EXPECT_EQ(dims_of(cell), (std::vector<mwSize>{1, 1})) << i;
    // Exact comparison is right here, since the value is only copied from the port and never
    // calculated.
    EXPECT_EQ(mxGetPr(cell)[0], expected[i]) << i;
  }
  const mxArray* flag = mxGetCell_700(raw.get(), 3);
  ASSERT_TRUE(flag != nullptr && mxGetClassID(flag) == mxUINT8_CLASS);
  EXPECT_EQ(dims_of(flag), (std::vector<mwSize>{1, 1}));
  EXPECT_EQ(*static_cast<const uint8_t*>(mxGetData(flag)), 0);
}

TEST_F(SimStateRawTest, ChartTwoSavesYAsOneColumn) {
  Fixture f(2);
  // One port of three elements must become one 3x1 cell, not three cells, so the whole state has
  // two cells: y and the flag.
  f.block->outputs[1] = {0.25, -1.5, 3.0};
  f.instance.is_active = 1;
  ArrayPtr raw(ChartMetadataOperations<kChart2Metadata>::raw_sim_state(&f.instance));
  ASSERT_TRUE(mxIsCell(raw.get()));
  EXPECT_EQ(dims_of(raw.get()), (std::vector<mwSize>{2, 1}));
  const mxArray* y = mxGetCell_700(raw.get(), 0);
  ASSERT_TRUE(y != nullptr && mxIsDouble(y));
  EXPECT_EQ(dims_of(y), (std::vector<mwSize>{3, 1}));
  EXPECT_EQ(std::vector<double>(mxGetPr(y), mxGetPr(y) + 3),
            (std::vector<double>{0.25, -1.5, 3.0}));
  const mxArray* flag = mxGetCell_700(raw.get(), 1);
  ASSERT_TRUE(flag != nullptr && mxGetClassID(flag) == mxUINT8_CLASS);
  EXPECT_EQ(*static_cast<const uint8_t*>(mxGetData(flag)), 1);
}

TEST_F(SimStateRawTest, RestoreReproducesEveryChartBitForBit) {
  // Values whose bits a conversion through anything but a copy would change.
  const double kTricky[] = {-0.0, std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::max(), 0.1,
                            std::numeric_limits<double>::infinity()};
  for (const ChartOps& c : kCharts) {
    // The target keeps its initial values and a flag of 0, while the source gets new ones, so a
    // restore that did nothing would not pass.
    Fixture from(c.chart), to(c.chart);
    int k = 0;
    for (std::size_t p = 1; p < from.block->outputs.size(); ++p) {
      // k runs on across the ports of a chart, so neighbouring elements get different values and a
      // restore into the wrong port shows.
      for (double& v : from.block->outputs[p]) v = kTricky[k++ % 5];
    }
    from.instance.is_active = 1;
    long before = host::live_arrays();
    // The saved array goes straight into the restore, which takes it over; the test must not
    // destroy it again. The count on the next line checks that it is gone.
    EXPECT_EQ(run([&] { c.restore(&to.instance, c.raw(&from.instance)); }), "") << c.chart;
    EXPECT_EQ(host::live_arrays(), before) << "the restore destroys the raw state";
    EXPECT_EQ(state_bytes(to), state_bytes(from)) << "chart " << c.chart;
  }
}

// A raw state of chart 1 with one cell replaced.
struct BadCell {
  const char* what;
  int cell;             // from 0
  // A function and not a ready array, so that the replacement is created inside the MEX call of
  // the test that uses it, and anew for each case.
  mxArray* (*make)();   // the replacement
  const char* named;    // the identifier the error names
  int restored_before;  // cells restored before the error
};

// Cells are checked and restored one after another, so restored_before equals the index of the bad
// cell in each case. The int8 flag has the same size as the right uint8 one, so it can be told
// apart by its class alone.
const BadCell kBadCells[] = {
    {"single first cell", 0, [] { return mxCreateNumericMatrix_730(1, 1, mxSINGLE_CLASS, mxREAL); },
     "'x'", 0},
    {"double flag", 3, [] { return mxCreateDoubleScalar(1); }, "'is_active_c1_Varnholt'", 3},
    {"complex second cell", 1, [] { return mxCreateDoubleMatrix_730(1, 1, mxCOMPLEX); }, "'y'", 1},
    {"two elements for z", 2, [] { return mxCreateDoubleMatrix_730(1, 2, mxREAL); }, "'z'", 2},
    {"empty first cell", 0, [] { return mxCreateDoubleMatrix_730(0, 0, mxREAL); }, "'x'", 0},
    {"int8 flag", 3, [] { return mxCreateNumericMatrix_730(1, 1, mxINT8_CLASS, mxREAL); },
     "'is_active_c1_Varnholt'", 3},
};

TEST_F(SimStateRawTest, ACellThatDoesNotFitStopsTheRestoreThere) {
  for (const BadCell& c : kBadCells) {
    Fixture saved(1), target(1);
    saved.block->outputs[1] = {1.5};
    saved.block->outputs[2] = {2.5};
    saved.block->outputs[3] = {3.5};
    saved.instance.is_active = 1;
    target.block->outputs[1] = {-1};
    target.block->outputs[2] = {-2};
    target.block->outputs[3] = {-3};
    const std::vector<uint8_t> old_bytes = state_bytes(target);
    long before = host::live_arrays();
    std::string error = run([&] {
      mxArray* raw = ChartMetadataOperations<kChart1Metadata>::raw_sim_state(&saved.instance);
      // mxSetCell_700 does not free what the slot held before, so the old cell has to be destroyed
      // first or it would count as left alive.
      mxDestroyArray(mxGetCell_700(raw, static_cast<mwIndex>(c.cell)));  // its slot empties
      mxSetCell_700(raw, static_cast<mwIndex>(c.cell), c.make());
      ChartMetadataOperations<kChart1Metadata>::restore_raw_sim_state(&target.instance, raw);
    });
    // The error must name the item that did not fit, so a refusal for some other reason does not
    // pass.
    EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
    EXPECT_EQ(host::live_arrays(), before) << c.what << ": arrays left alive";
    for (int i = 0; i < 3; ++i) {
      double expected =
          i < c.restored_before ? saved.block->outputs[i + 1][0] : target.block->outputs[i + 1][0];
      EXPECT_EQ(target.block->outputs[i + 1][0], expected) << c.what << ", port " << i + 1;
    }
    // Port 1 goes from -1 to 1.5 as soon as its own cell was accepted: with the complex second
    // cell it holds 1.5, with the single first cell still -1.
    EXPECT_EQ(target.block->outputs[1][0], c.restored_before > 0 ? 1.5 : -1.0) << c.what;
    // The flag is the last cell, so an error in any cell, its own included, comes before it is
    // written. The saved flag is 1 and would show.
    EXPECT_EQ(target.instance.is_active, 0) << c.what << ": the flag keeps its old value";
    // When the very first cell is refused nothing may have been written, so the target can be
    // compared as a whole.
    if (c.restored_before == 0) {
      EXPECT_EQ(state_bytes(target), old_bytes) << c.what;
    }
  }
}

TEST_F(SimStateRawTest, ChartTwoRefusesAYOfAnotherLength) {
  // Lengths on both sides of the three that y needs. The replacement matrix holds zeros, so even a
  // partial copy would show against the 7, 8 and 9 in the target.
  for (mwSize length : {2u, 4u, 9u}) {
    Fixture saved(2), target(2);
    target.block->outputs[1] = {7, 8, 9};
    std::string error = run([&] {
      mxArray* raw = ChartMetadataOperations<kChart2Metadata>::raw_sim_state(&saved.instance);
      mxDestroyArray(mxGetCell_700(raw, 0));  // its slot empties
      mxSetCell_700(raw, 0, mxCreateDoubleMatrix_730(length, 1, mxREAL));
      ChartMetadataOperations<kChart2Metadata>::restore_raw_sim_state(&target.instance, raw);
    });
    EXPECT_NE(error.find("'y'"), std::string::npos) << length << ": " << error;
    EXPECT_EQ(target.block->outputs[1], (std::vector<double>{7, 8, 9})) << length;
  }
}

TEST_F(SimStateRawTest, ARawStateOfAnotherShapeChangesNothing) {
  // Chart 1 needs four cells, three outputs and the flag. The four doubles have the right 4x1
  // shape, so only a check of the class can refuse them.
  const std::pair<const char*, mxArray* (*)()> shapes[] = {
      {"three cells", [] { return mxCreateCellMatrix_700(3, 1); }},
      {"five cells", [] { return mxCreateCellMatrix_700(5, 1); }},
      {"four doubles", [] { return mxCreateDoubleMatrix_730(4, 1, mxREAL); }},
  };
  for (const auto& shape : shapes) {
    const char* what = shape.first;
    mxArray* (*make)() = shape.second;
    Fixture target(1);
    target.block->outputs[1] = {-1};
    const std::vector<uint8_t> old_bytes = state_bytes(target);
    long before = host::live_arrays();
    std::string error = run([&] {
      // make runs inside the call, and its array passes to the restore at once. The count of live
      // arrays below shows that a refused state is not left behind either.
      ChartMetadataOperations<kChart1Metadata>::restore_raw_sim_state(&target.instance, make());
    });
    EXPECT_NE(error.find("a cell array of 4 cells is expected"), std::string::npos)
        << what << ": " << error;
    EXPECT_EQ(host::live_arrays(), before) << what;
    EXPECT_EQ(state_bytes(target), old_bytes) << what;
  }
}

TEST_F(SimStateRawTest, APortTooNarrowForItsItemIsRefusedWithoutTouchingIt) {
  Fixture f(2);
  f.block->outputs[1] = {5, 6};  // y needs three elements
  EXPECT_NE(run([&] {
              // The destroy is reached only if the save wrongly succeeds; run then returns "" and
              // the search for the message fails the test.
              mxDestroyArray(ChartMetadataOperations<kChart2Metadata>::raw_sim_state(&f.instance));
            }).find("'y' needs 3"),
            std::string::npos);
  // A second block with a proper port supplies a valid raw state, so the refusal that follows can
  // come only from the narrow port of f.
  Fixture full(2);
  long before = host::live_arrays();
  std::string error = run([&] {
    ChartMetadataOperations<kChart2Metadata>::restore_raw_sim_state(
        &f.instance, ChartMetadataOperations<kChart2Metadata>::raw_sim_state(&full.instance));
  });
  EXPECT_NE(error.find("Output port 1"), std::string::npos) << error;
  EXPECT_EQ(host::live_arrays(), before);
  EXPECT_EQ(f.block->outputs[1], (std::vector<double>{5, 6}));
}

struct VarInfoItem {
  double type, src_id;
  const char* name;
};

TEST_F(SimStateRawTest, DescriptionHoldsTheChecksumAndDecodedItems) {
  // Each word is below 2^32, and a double holds such integers exactly, so the checksums can be
  // compared with plain equality.
  const std::vector<double> checksums[] = {{3421154072, 238307556, 542146552, 3359796010},
                                           {2036389032, 308140503, 2700870419, 1504666121},
                                           {1895222264, 650581479, 172970836, 1266807117}};
  // Listed in the order of the raw cells, with the flag last. The second number does not follow
  // that order: in chart 1, x has 6 and y has 5.
  const std::vector<VarInfoItem> items[] = {
      {{1, 6, "x"}, {1, 5, "y"}, {1, 7, "z"}, {8, 0, "is_active_c1_Varnholt"}},
      {{1, 5, "y"}, {8, 0, "is_active_c2_Varnholt"}},
      {{1, 7, "x"}, {1, 8, "y"}, {1, 5, "z"}, {8, 0, "is_active_c3_Varnholt"}},
  };
  for (const ChartOps& c : kCharts) {
    const std::string what = "chart " + std::to_string(c.chart);
    // Kept past the call, so it is made persistent there (else it would
    // count as the call's leak).
    mxArray* info = nullptr;
    ASSERT_EQ(run([&] {
                info = c.info();
                mexMakeArrayPersistent(info);
              }),
              "")
        << what;
    // Takes ownership before the next ASSERT, which may leave the test early; without the guard
    // the persistent array would then stay alive and TearDown would report it too.
    ArrayPtr guard(info);
    ASSERT_TRUE(info != nullptr && mxIsStruct(info)) << what;
    EXPECT_EQ(field_names(info), (std::vector<std::string>{"chartChecksum", "varInfo"})) << what;
    const mxArray* checksum = field(info, 0, "chartChecksum");
    ASSERT_TRUE(checksum != nullptr && mxIsDouble(checksum)) << what;
    EXPECT_EQ(dims_of(checksum), (std::vector<mwSize>{1, 4})) << what;
    EXPECT_EQ(std::vector<double>(mxGetPr(checksum), mxGetPr(checksum) + 4), checksums[c.chart - 1])
        << what;
    const mxArray* var_info = field(info, 0, "varInfo");
    ASSERT_TRUE(var_info != nullptr && mxIsStruct(var_info)) << what;
    const std::vector<VarInfoItem>& expected = items[c.chart - 1];
    EXPECT_EQ(dims_of(var_info), (std::vector<mwSize>{1, expected.size()})) << what;
    EXPECT_EQ(field_names(var_info), (std::vector<std::string>{"type", "srcId", "name", "auxInfo"}))
        << what;
    // Bounded by both lengths: a wrong item count has already been recorded by the dimension
    // check, and the loop must not run past the shorter list.
    for (mwIndex i = 0; i < expected.size() && i < mxGetNumberOfElements(var_info); ++i) {
      EXPECT_EQ(scalar_of(field(var_info, i, "type")), expected[i].type) << what << " " << i;
      EXPECT_EQ(scalar_of(field(var_info, i, "srcId")), expected[i].src_id) << what << " " << i;
      EXPECT_EQ(text_of(field(var_info, i, "name")), expected[i].name) << what << " " << i;
      // Read directly and not through field, which would fail the test on null; an unset auxInfo
      // is accepted here just like an empty array.
      const mxArray* aux = mxGetField_700(var_info, i, "auxInfo");
      EXPECT_TRUE(aux == nullptr || mxIsEmpty(aux)) << what << " " << i << ": auxInfo is empty";
    }
    // The raw cells follow the description's items.
    EXPECT_EQ(expected.back().name, std::string(c.flag)) << what;
    // Item i of the description must name the value saved in cell i, since nothing else tells a
    // reader of the raw state which cell is which.
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      EXPECT_EQ(expected[i].name, c.outputs[i].first) << what;
    }
  }
}

TEST_F(SimStateRawTest, AFailedDecodingIsTheRuntimesErrorAndLeavesNothing) {
  // Makes the host's decoding call fail with a known text. It is set once, before the loop, and
  // each chart's description must pass that text on as its error, while run checks that no
  // temporary is left.
  host::set_override("sf", "mxDecode", host::Override{host::Override::kFail, "bad text", {}});
  for (const ChartOps& c : kCharts) {
    EXPECT_NE(run([&] { mxDestroyArray(c.info()); }).find("bad text"), std::string::npos)
        << c.chart;
  }
}

}  // namespace
}  // namespace metadata_test
