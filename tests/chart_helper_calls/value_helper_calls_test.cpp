// The arguments the charts hand to the runtime's MATLAB-value helpers, which
// the debugger's events do not show: the element names, type codes, shape
// flags and dimensions of every array the simulation state, the marshallers
// and the resolved-function tables create or import, and what the
// description's decoding is asked for.
//
// This program defines the helpers itself: the model's static library binds
// to these definitions, which record each call and hand it on to the
// runtime's own.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/runtime/host_session.h"
#include "host/standin/test_hooks.h"
#include "model/chart/chart_metadata.h"
#include "model/chart/charts.h"
#include "model/shared/chart_instance.h"
#include "sim/engine/chart_ports.h"
#include "tests/support/host_symbol.h"

namespace {

// One helper call: the operation, the name or identifier it was given, and
// its integer arguments after the name (and after data and destination).
struct HelperCall {
  std::string op;
  std::string name;
  std::vector<int> ints;
  bool operator==(const HelperCall&) const = default;
};

std::ostream& operator<<(std::ostream& out, const HelperCall& c) {
  out << c.op << "(\"" << c.name << "\"";
  for (int v : c.ints) out << ", " << v;
  return out << ")";
}

std::vector<HelperCall>& recorded() {
  static std::vector<HelperCall> calls;
  return calls;
}

constexpr int kMaxRecordedDims = 4;

// The dimensions that follow `ndims` (the library passes at most two).
void read_dims(int ndims, va_list args, int (&dims)[kMaxRecordedDims], std::vector<int>* ints) {
  for (int i = 0; i < ndims && i < kMaxRecordedDims; ++i) {
    dims[i] = va_arg(args, int);
    ints->push_back(dims[i]);
  }
}

}  // namespace

extern "C" {

mxArray* sfrt_mex_create(const char* name, const void* data, int type, int complexity, int is_array,
                         int shape_reserved, int ndims, ...) {
  using Create = mxArray* (*)(const char*, const void*, int, int, int, int, int, ...);
  static const Create create = test_support::host_library_symbol<Create>("sfrt_mex_create");
  HelperCall call{"create",
                  name == nullptr ? "<null>" : name,
                  {type, complexity, is_array, shape_reserved, ndims}};
  int dims[kMaxRecordedDims] = {0, 0, 0, 0};
  va_list args;
  va_start(args, ndims);
  read_dims(ndims, args, dims, &call.ints);
  va_end(args);
  recorded().push_back(call);
  return create(name, data, type, complexity, is_array, shape_reserved, ndims, dims[0], dims[1],
                dims[2], dims[3]);
}

void sfrt_mex_import(const char* identifier, const mxArray* array, void* dest, int flag, int type,
                     int complexity, int is_array, int shape_reserved, int ndims, ...) {
  using Import = void (*)(const char*, const mxArray*, void*, int, int, int, int, int, int, ...);
  static const Import import = test_support::host_library_symbol<Import>("sfrt_mex_import");
  HelperCall call{"import",
                  identifier == nullptr ? "<null>" : identifier,
                  {flag, type, complexity, is_array, shape_reserved, ndims}};
  int dims[kMaxRecordedDims] = {0, 0, 0, 0};
  va_list args;
  va_start(args, ndims);
  read_dims(ndims, args, dims, &call.ints);
  va_end(args);
  recorded().push_back(call);
  import(identifier, array, dest, flag, type, complexity, is_array, shape_reserved, ndims, dims[0],
         dims[1], dims[2], dims[3]);
}

mxArray* sfrt_mex_decode_struct_array(const char* const* texts, int n_texts, int n_elements,
                                      int per_text) {
  using Decode = mxArray* (*)(const char* const*, int, int, int);
  static const Decode decode =
      test_support::host_library_symbol<Decode>("sfrt_mex_decode_struct_array");
  recorded().push_back({"decode",
                        n_texts > 0 && texts[0] != nullptr ? texts[0] : "",
                        {n_texts, n_elements, per_text}});
  return decode(texts, n_texts, n_elements, per_text);
}

mxArray* sfrt_mex_create_struct_array(const char* name, int m, int n) {
  using CreateStruct = mxArray* (*)(const char*, int, int);
  static const CreateStruct create =
      test_support::host_library_symbol<CreateStruct>("sfrt_mex_create_struct_array");
  recorded().push_back({"create_struct_array", name == nullptr ? "<null>" : name, {m, n}});
  return create(name, m, n);
}

}  // extern "C"

namespace {

// The shape arguments of a scalar, and of a column of n.
std::vector<int> scalar(int type) { return {type, 0, 0, 0, 0}; }
std::vector<int> column(int type, int n) { return {type, 0, 1, 0, 1, n}; }
std::vector<int> imported_scalar(int type) { return {1, type, 0, 0, 0, 0}; }
std::vector<int> imported_column(int type, int n) { return {1, type, 0, 1, 0, 1, n}; }

constexpr int kDouble = 0;
constexpr int kUint8 = 3;
constexpr int kUint32 = 7;
constexpr int kCString = 15;

class ValueHelperCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset_host_state();
    host::debugger::clear();
    arrays_ = host::live_arrays();
    recorded().clear();
  }
  void TearDown() override {
    host::reset_host_state();
    EXPECT_EQ(host::live_arrays(), arrays_);
  }
  // Runs `body` as inside a MEX call; it must return normally. Arrays it
  // hands out are destroyed by the test; the live count at the end says so.
  static void run(const std::function<void()>& body) {
    host::MexOutcome outcome = host::call_in_mex_context(body);
    EXPECT_TRUE(outcome.ok) << outcome.error;
  }
  long arrays_ = 0;
};

struct SimStateCase {
  int chart;
  mxArray* (*raw)(ChartInstance*);
  void (*restore)(ChartInstance*, mxArray*);
  mxArray* (*info)();
  std::vector<HelperCall> creates;  // of the raw state, in cell order
  std::vector<HelperCall> imports;  // of its restore, in cell order
  int cells;
};

// Every array of a raw state is created as element "y"; each cell is imported
// under its item's name.
const SimStateCase kSimStateCases[] = {
    {1,
     ChartMetadataOperations<kChart1Metadata>::raw_sim_state,
     ChartMetadataOperations<kChart1Metadata>::restore_raw_sim_state,
     ChartMetadataOperations<kChart1Metadata>::sim_state_info,
     {{"create", "y", scalar(kDouble)},
      {"create", "y", scalar(kDouble)},
      {"create", "y", scalar(kDouble)},
      {"create", "y", scalar(kUint8)}},
     {{"import", "x", imported_scalar(kDouble)},
      {"import", "y", imported_scalar(kDouble)},
      {"import", "z", imported_scalar(kDouble)},
      {"import", "is_active_c1_Varnholt", imported_scalar(kUint8)}},
     4},
    {2,
     ChartMetadataOperations<kChart2Metadata>::raw_sim_state,
     ChartMetadataOperations<kChart2Metadata>::restore_raw_sim_state,
     ChartMetadataOperations<kChart2Metadata>::sim_state_info,
     {{"create", "y", column(kDouble, 3)}, {"create", "y", scalar(kUint8)}},
     {{"import", "y", imported_column(kDouble, 3)},
      {"import", "is_active_c2_Varnholt", imported_scalar(kUint8)}},
     2},
    {3,
     ChartMetadataOperations<kChart3Metadata>::raw_sim_state,
     ChartMetadataOperations<kChart3Metadata>::restore_raw_sim_state,
     ChartMetadataOperations<kChart3Metadata>::sim_state_info,
     {{"create", "y", scalar(kDouble)},
      {"create", "y", scalar(kDouble)},
      {"create", "y", scalar(kDouble)},
      {"create", "y", scalar(kUint8)}},
     {{"import", "x", imported_scalar(kDouble)},
      {"import", "y", imported_scalar(kDouble)},
      {"import", "z", imported_scalar(kDouble)},
      {"import", "is_active_c3_Varnholt", imported_scalar(kUint8)}},
     4},
};

TEST_F(ValueHelperCallsTest, RawStatesAreCreatedAndImportedWithTheirShapes) {
  for (const SimStateCase& c : kSimStateCases) {
    SCOPED_TRACE("chart " + std::to_string(c.chart));
    host::BlockSpec wanted = sim::chart_block_spec(c.chart);
    auto block = host::make_block(wanted);
    ChartInstance instance{};
    instance.block = block.get();

    recorded().clear();
    mxArray* raw = nullptr;
    run([&] { raw = c.raw(&instance); });
    EXPECT_EQ(recorded(), c.creates);

    recorded().clear();
    run([&] { c.restore(&instance, raw); });
    std::vector<HelperCall> imports;
    for (const HelperCall& call : recorded()) {
      if (call.op == "import") imports.push_back(call);
    }
    EXPECT_EQ(imports, c.imports);

    recorded().clear();
    mxArray* info = nullptr;
    run([&] { info = c.info(); });
    ASSERT_EQ(recorded().size(), 1u);
    EXPECT_EQ(recorded()[0].op, "decode");
    EXPECT_EQ(recorded()[0].ints, (std::vector<int>{1, c.cells, 10}))
        << "one text, one element per raw cell, 10 elements per text";
    mxDestroyArray(info);
  }
}

struct MarshallerCase {
  const char* what;
  const ChartDescription& chart;  // whose marshallers of `value_shape` are called
  ValueShape value_shape;
  int elements;
  std::vector<int> shape;  // is_array, shape_reserved, ndims, dims
};

TEST_F(ValueHelperCallsTest, MarshallersCreateAsYAndImportUnderTheGivenName) {
  const MarshallerCase cases[] = {
      {"c1 scalar", kChart1Description, ValueShape::kScalar, 1, {0, 0, 0}},
      {"c1 vector3", kChart1Description, ValueShape::kVector3, 3, {1, 0, 1, 3}},
      {"c2 scalar", kChart2Description, ValueShape::kScalar, 1, {0, 0, 0}},
      {"c2 vector3", kChart2Description, ValueShape::kVector3, 3, {1, 0, 1, 3}},
      {"c2 vector6", kChart2Description, ValueShape::kVector6, 6, {1, 0, 1, 6}},
      {"c2 matrix", kChart2Description, ValueShape::kMatrix3x3, 9, {1, 0, 2, 3, 3}},
      {"c3 scalar", kChart3Description, ValueShape::kScalar, 1, {0, 0, 0}},
  };
  for (const MarshallerCase& c : cases) {
    SCOPED_TRACE(c.what);
    const SfrtReadMarshaller read = c.chart.marshallers->read[static_cast<int>(c.value_shape)];
    // Null: the chart has the value read only.
    const SfrtWriteMarshaller write = c.chart.marshallers->write[static_cast<int>(c.value_shape)];
    ASSERT_NE(read, nullptr);
    double value[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    recorded().clear();
    mxArray* array = nullptr;
    run([&] { array = read(nullptr, value); });
    std::vector<int> created = {kDouble, 0};
    created.insert(created.end(), c.shape.begin(), c.shape.end());
    EXPECT_EQ(recorded(), (std::vector<HelperCall>{{"create", "y", created}}));
    if (write == nullptr) {
      mxDestroyArray(array);
      continue;
    }
    recorded().clear();
    run([&] { write(nullptr, array, "q2", value); });
    std::vector<int> imported = {1, kDouble, 0};
    imported.insert(imported.end(), c.shape.begin(), c.shape.end());
    EXPECT_EQ(recorded(), (std::vector<HelperCall>{{"import", "q2", imported}}));
  }
}

// The builder asks for N rows and one column: our runtime's struct array is
// rows by columns, and the answer is an N×1 array.
TEST_F(ValueHelperCallsTest, ResolvedFunctionValuesAreNamedAfterTheirArray) {
  mxArray* table = nullptr;
  run([&] { table = ChartMetadataOperations<kChart1Metadata>::resolved_functions(); });
  ASSERT_FALSE(recorded().empty());
  EXPECT_EQ(recorded()[0], (HelperCall{"create_struct_array", "nameCaptureInfo", {5, 1}}));
  // Row 1: an empty context, "sin", "double", the resolved file, four stamps.
  const int resolved_length =
      static_cast<int>(std::strlen("[ILXE]$matlabroot$/toolbox/eml/lib/matlab/elfun/sin.m"));
  const std::vector<HelperCall> first_row = {
      {"create", "nameCaptureInfo", {kCString, 0, 0, 0, 2, 1, 0}},
      {"create", "nameCaptureInfo", {kCString, 0, 0, 0, 2, 1, 3}},
      {"create", "nameCaptureInfo", {kCString, 0, 0, 0, 2, 1, 6}},
      {"create", "nameCaptureInfo", {kCString, 0, 0, 0, 2, 1, resolved_length}},
      {"create", "nameCaptureInfo", scalar(kUint32)},
      {"create", "nameCaptureInfo", scalar(kUint32)},
      {"create", "nameCaptureInfo", scalar(kUint32)},
      {"create", "nameCaptureInfo", scalar(kUint32)},
  };
  ASSERT_EQ(recorded().size(), 1u + 5u * 8u);
  EXPECT_EQ(std::vector<HelperCall>(recorded().begin() + 1, recorded().begin() + 9), first_row);
  mxDestroyArray(table);
}

}  // namespace
