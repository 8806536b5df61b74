// The block record: the ports of each chart, the handle registry, host
// requests, data types and work records.
#include <cstring>

#include "host/standin/test_hooks.h"
#include "sim/engine/chart_ports.h"
#include "tests/host/host_test_support.h"

namespace {

using BlockTest = HostTest;

// Checks the block record that host::make_block builds and the ss functions that work on it. A
// BlockSpec picks the chart and can also set a path and a handle; the record gets ports to match
// and can be found by its handle until it is destroyed. The tests call the ss functions and then
// look into the record's own fields to see what was stored.
struct ChartDefaults {
  int chart;
  const char* path;
  std::vector<int> inputs, outputs;
};

// A port's width is the length of its buffer, so ports of one and three elements give {1, 3}. The
// cast to int lets the result compare with the lists in ChartDefaults.
template <typename T>
std::vector<int> widths(const std::vector<std::vector<T>>& ports) {
  std::vector<int> w;
  for (const auto& p : ports) w.push_back(static_cast<int>(p.size()));
  return w;
}

// The widths come from the chart's facts; the host makes the ports it is
// given, and a number no chart has gets none.
TEST_F(BlockTest, BlocksGetTheirChartsPathAndPorts) {
  const ChartDefaults cases[] = {
      {1, "Varnholt/Chart1", {3}, {1, 1, 1, 1}},
      {2, "Varnholt/Chart2", {6}, {1, 3}},
      {3, "Varnholt/Chart3", {1}, {1, 1, 1, 1}},
      {7, "Varnholt/Chart7", {}, {}},
  };
  for (const ChartDefaults& c : cases) {
    SCOPED_TRACE(c.chart);
    auto b = host::make_block(sim::chart_block_spec(c.chart));
    EXPECT_EQ(b->path, c.path);
    EXPECT_STREQ(ssGetPath(b.get()), c.path);
    EXPECT_EQ(widths(b->inputs), c.inputs);
    EXPECT_EQ(widths(b->outputs), c.outputs);
    EXPECT_EQ(ssGetInputPortWidth(b.get(), 0), c.inputs.empty() ? 0 : c.inputs[0]);
    EXPECT_EQ(ssGetOutputPortWidth(b.get(), 1), c.outputs.size() < 2 ? 0 : c.outputs[1]);
    EXPECT_EQ(ssGetOutputPortSignal(b.get(), 9), nullptr);
    EXPECT_EQ(ssGetSampleTime(b.get(), 0), -1.0);
    EXPECT_EQ(ssBlockFromArray(b->block_array), b.get());
    EXPECT_EQ(b->specialization, "");
  }
  EXPECT_EQ(host::live_arrays(), arrays_at_start_);  // block arrays are the host's own
}

TEST_F(BlockTest, HandlesAreFreshAndFindTheBlockWhileItLives) {
  auto a = host::make_block({});
  auto b = host::make_block({});
  EXPECT_NE(a->handle, b->handle);
  host::BlockSpec block_spec;
  block_spec.handle = 7.5;
  block_spec.path = "Varnholt/Arm/Chart";
  auto c = host::make_block(block_spec);
  EXPECT_EQ(c->path, "Varnholt/Arm/Chart");
  EXPECT_EQ(host::find_block_by_handle(a->handle), a.get());
  EXPECT_EQ(host::find_block_by_handle(7.5), c.get());
  // Destroying the block must also take its handle out of the registry, or the lookup would return
  // a dangling pointer.
  c.reset();
  EXPECT_EQ(host::find_block_by_handle(7.5), nullptr);
  EXPECT_EQ(host::find_block_by_handle(-1), nullptr);
}

TEST_F(BlockTest, HostRequestsAreRecorded) {
  auto b = host::make_block({});
  // This call is itself recorded as a request, code 21, which is why three are expected below
  // although only two are made directly.
  EXPECT_EQ(ssGetBlockHandle(b.get()), b->handle);
  unsigned char one = 1;
  EXPECT_EQ(ssCallHostRequest(b.get(), 197, 0, &one), 0);
  EXPECT_EQ(ssCallHostRequest(b.get(), 33, 2, nullptr), 0);
  ASSERT_EQ(b->requests.size(), 3u);
  EXPECT_EQ(b->requests[0].code, 21);
  EXPECT_TRUE(b->requests[0].had_pointer);
  EXPECT_EQ(b->requests[1].code, 197);
  EXPECT_EQ(b->requests[1].pointed_byte, 1);
  EXPECT_EQ(b->requests[2].value, 2);
  EXPECT_FALSE(b->requests[2].had_pointer);
}

TEST_F(BlockTest, DataTypesAreLookedUpAndRegisteredFromOneHundred) {
  auto b = host::make_block({});
  char boolean[] = "boolean";
  char mine[] = "MyType";
  EXPECT_EQ(ssCallHostRequest(b.get(), 101, 0, boolean), kTypeBoolean);
  // Looking up an unknown name gives -1 and does not register it; the first registration below
  // still gets 100.
  EXPECT_EQ(ssCallHostRequest(b.get(), 101, 0, mine), -1);
  EXPECT_EQ(ssGetDataTypeId(b.get(), "vector_of_void_pointers"), kTypeVectorOfVoidPointers);
  EXPECT_EQ(ssRegisterDataType(b.get(), "MyType"), 100);
  EXPECT_EQ(ssRegisterDataType(b.get(), "Other"), 101);
  EXPECT_EQ(ssRegisterDataType(b.get(), "MyType"), 100);
  EXPECT_EQ(ssRegisterDataType(b.get(), "double"), -1);
  EXPECT_EQ(ssCallHostRequest(b.get(), 101, 0, mine), 100);
  EXPECT_TRUE(ssSetDataTypeSize(b.get(), 100, 16));
  EXPECT_FALSE(ssSetDataTypeSize(b.get(), 555, 16));
  int fx = ssRegisterDataTypeFxpFSlopeFixExpBias(b.get(), 1, 16, 1.0, -8, 0.0, 0);
  // Fixed-point types get ids from the registered range too. Equal parameters give the same id,
  // and changing only the first from 1 to 0 gives another.
  EXPECT_GE(fx, 100);
  EXPECT_EQ(ssRegisterDataTypeFxpFSlopeFixExpBias(b.get(), 1, 16, 1.0, -8, 0.0, 0), fx);
  EXPECT_NE(ssRegisterDataTypeFxpFSlopeFixExpBias(b.get(), 0, 16, 1.0, -8, 0.0, 0), fx);
}

TEST_F(BlockTest, WorkRecordsAndTheirNamesAreReleasedWithTheBlock) {
  auto b = host::make_block({});
  EXPECT_TRUE(ssSetNumDWork(b.get(), 2));
  ssSetDWorkWidth(b.get(), 1, 6);
  ssSetDWorkDataType(b.get(), 1, kTypeUint8);
  mxArray* name = mxCreateString("work_name");
  char* text = mxArrayToString(name);
  mxDestroyArray(name);
  // The text outlives its use here because the record keeps this very pointer, not a copy, so it
  // is made persistent and must not be freed by the test.
  mexMakeMemoryPersistent(text);
  ssSetDWorkName(b.get(), 0, text);
  EXPECT_EQ(ssGetDWorkName(b.get(), 0), text);
  EXPECT_EQ(ssGetNumDWork(b.get()), 2);
  EXPECT_EQ(b->dwork[1].width, 6);
  EXPECT_EQ(b->dwork[1].type, kTypeUint8);
  ssSetDWorkWidth(b.get(), 5, 1);  // no such record: ignored
  b->offers_num_dwork = false;
  EXPECT_FALSE(ssSetNumDWork(b.get(), 3));
  // The refused request for 3 leaves the 2 existing records in place.
  EXPECT_EQ(ssGetNumDWork(b.get()), 2);
  // the name left in record 0 is freed with the block (the leak checker sees it)
}

TEST_F(BlockTest, ErrorStatusMarksAndWords) {
  auto b = host::make_block(sim::chart_block_spec(1));
  EXPECT_EQ(ssGetErrorStatus(b.get()), nullptr);
  {
    std::string transient = "stopped";
    ssSetErrorStatus(b.get(), transient.c_str());
  }
  EXPECT_STREQ(ssGetErrorStatus(b.get()), "stopped");  // copied

  ssSetChecksumVal(b.get(), 3, 1529883478u);
  ssSetChecksumVal(b.get(), 4, 1);  // no such word: ignored
  EXPECT_EQ(b->checksum[3], 1529883478u);
  EXPECT_EQ(ssGetFlags(b.get()) & kSimFlagSavesOwnSimState, kSimFlagSavesOwnSimState);
  ssSetInputPortExpressionable(b.get(), 0, false);
  ssSetOutputPortReusable(b.get(), 3, true);
  EXPECT_EQ(b->input_expressionable[0], 0);
  EXPECT_EQ(b->output_reusable[3], 1);
  EXPECT_EQ(b->output_reusable[1], -1);
  EXPECT_TRUE(ssWriteRTWNameValuePair(b.get(), 1, "StateflowChartType", "Embedded MATLAB"));
  ASSERT_EQ(b->rtw_pairs.size(), 1u);
  EXPECT_EQ(b->rtw_pairs[0].second, "Embedded MATLAB");
}

}  // namespace
