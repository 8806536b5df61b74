// Reading and writing scope variables through their marshallers, as a
// debugger held at a line inside a trapped step does.
#include <cstring>
#include <utility>

#include "tests/host_services/services_test_support.h"

namespace {

// The start of a chart method table as the runtime reads it.
struct FakeTable {
  SfrtUserDataView view;
};

ChartInstance* g_seen_instance = nullptr;

mxArray* read_scalar(ChartInstance* instance, const double* value) {
  g_seen_instance = instance;
  return mxCreateDoubleScalar(*value);
}

// Writes like the charts' marshallers: the import's checks first (real double
// scalar, or the import error naming the item), then the store, then the array
// is released.
void write_scalar(ChartInstance* instance, mxArray* array, const char* name, double* value) {
  g_seen_instance = instance;
  double imported = 0;
  sfrt_mex_import(name, array, &imported, 1, kSfrtDouble, 0, 0, 0, 0);
  *value = imported;
  mxDestroyArray(array);
}

const char* const kNames[] = {"q1", "a2", "x"};

class DebuggerVariablesTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    block_ = host::make_block({});
    table_.view.instance = reinterpret_cast<ChartInstance*>(&instance_storage_);
    ssSetUserData(block_.get(), &table_);
    machine_ = sfrt_debug_register_machine("Varnholt", "sfun", 0, 3, 0, 0, 0);
    sfrt_debug_register_chart(machine_, 1, 1, 1, 4, 0, 0, 0, 0, 0, &chart_, &instance_,
                              "Varnholt/Chart1", block_.get());
    sfrt_debug_line_hook(machine_, chart_, instance_, 0, -1, 21, 0.0, 0);
    sfrt_symbol_scope_push(0, 3, 3, kNames, scratch_);
    sfrt_symbol_scope_add(&q1_, 0, read_scalar, write_scalar);
    sfrt_symbol_scope_add_readonly(&a2_, 1, read_scalar);
    sfrt_symbol_scope_add(&x_, 2, read_scalar, write_scalar);
    g_seen_instance = nullptr;
  }
  void TearDown() override {
    sfrt_symbol_scope_pop();
    ssSetUserData(block_.get(), nullptr);
    block_.reset();
    ServicesTest::TearDown();
  }

  std::unique_ptr<SimBlock, void (*)(SimBlock*)> block_{nullptr, [](SimBlock*) {}};
  FakeTable table_{};
  int instance_storage_ = 0;
  uint32_t machine_ = 0, chart_ = 0, instance_ = 0;
  uint32_t scratch_[3] = {};
  double q1_ = 0.5, a2_ = 1.0, x_ = -2.0;
};

TEST_F(DebuggerVariablesTest, ReadGivesACopyThroughTheReadMarshaller) {
  mxArray* value = host::debugger::read_variable("q1");
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(mxGetScalar(value), 0.5);
  mxDestroyArray(value);
  EXPECT_EQ(g_seen_instance, table_.view.instance);  // found through the block's user data
  EXPECT_EQ(host::debugger::read_variable("nope"), nullptr);

  // A block without user data hands the marshaller no instance.
  ssSetUserData(block_.get(), nullptr);
  value = host::debugger::read_variable("a2");
  EXPECT_EQ(mxGetScalar(value), 1.0);
  mxDestroyArray(value);
  EXPECT_EQ(g_seen_instance, nullptr);
}

// A locals listing walks the scope and reads each variable by name while it
// walks; a variable added afterwards is in the scope asked for next.
TEST_F(DebuggerVariablesTest, ReadingWhileWalkingTheScopeSeesEveryVariableOnce) {
  std::vector<std::pair<std::string, double>> listed;
  for (const host::ScopeVariable& v : host::debugger::scope()) {
    mxArray* value = host::debugger::read_variable(v.name);
    ASSERT_NE(value, nullptr) << v.name;
    listed.emplace_back(v.name, mxGetScalar(value));
    mxDestroyArray(value);
  }
  EXPECT_EQ(listed,
            (std::vector<std::pair<std::string, double>>{{"q1", 0.5}, {"a2", 1.0}, {"x", -2.0}}));

  double again = 4;
  sfrt_symbol_scope_add_readonly(&again, 0, read_scalar);
  ASSERT_EQ(host::debugger::scope().size(), 4u);
  EXPECT_EQ(host::debugger::scope()[3].name, "q1");
  EXPECT_EQ(host::debugger::scope()[3].address, &again);
  EXPECT_EQ(host::debugger::scope()[3].write, nullptr);
}

TEST_F(DebuggerVariablesTest, WriteStoresThroughTheWriteMarshaller) {
  std::string error = "untouched";
  EXPECT_TRUE(host::debugger::write_variable("x", mxCreateDoubleScalar(7.25), &error));
  EXPECT_EQ(x_, 7.25);
  EXPECT_EQ(error, "untouched");
  EXPECT_EQ(g_seen_instance, table_.view.instance);
  EXPECT_EQ(sfrt_current_trap(), nullptr);
}

TEST_F(DebuggerVariablesTest, RefusedWritesLeaveTheValueAndSayWhy) {
  struct Case {
    const char* name;
    mxArray* value;
    const char* message_part;
  };
  mxArray* pair = mxCreateDoubleMatrix_730(1, 2, mxREAL);
  const Case cases[] = {
      {"a2", mxCreateDoubleScalar(3), "'a2' is read-only"},
      {"nope", mxCreateDoubleScalar(3), "no variable 'nope'"},
      {"q1", mxCreateNumericMatrix_730(1, 1, mxSINGLE_CLASS, mxREAL), "q1"},  // the import's
      {"q1", pair, "q1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::string error;
    EXPECT_FALSE(host::debugger::write_variable(k.name, k.value, &error));
    EXPECT_NE(error.find(k.message_part), std::string::npos) << error;
  }
  EXPECT_EQ(q1_, 0.5);
  EXPECT_EQ(a2_, 1.0);
}

// The write runs from an observer inside the block's trapped step: a refused
// import must neither end the outer step nor change its trap or error text.
TEST_F(DebuggerVariablesTest, AWriteInsideATrappedStepKeepsTheStepsTrapAndErrorText) {
  struct Outcome {
    bool refused_ok = true, accepted_ok = false;
    std::string refusal, text_after_refusal, text_after_accept;
    SfrtTrap* trap_inside = nullptr;
    SfrtTrap* trap_after = nullptr;
  };
  static Outcome outcome;
  outcome = Outcome{};
  SfrtTrap step_trap;
  sfrt_clear_error_text();
  const int raised = sfrt_protected_call(
      &step_trap,
      [](void*) {
        outcome.trap_inside = sfrt_current_trap();
        outcome.refused_ok =
            host::debugger::write_variable("x", mxCreateString("seven"), &outcome.refusal);
        outcome.trap_after = sfrt_current_trap();
        outcome.text_after_refusal = sfrt_error_text();
        outcome.accepted_ok = host::debugger::write_variable("x", mxCreateDoubleScalar(8), nullptr);
        outcome.text_after_accept = sfrt_error_text();
        // The step goes on and raises an error of its own.
        sfrt_raise_error("step failed after the write");
      },
      nullptr);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(outcome.trap_inside, &step_trap);
  EXPECT_EQ(sfrt_current_trap(), nullptr);
  EXPECT_FALSE(outcome.refused_ok);
  EXPECT_NE(outcome.refusal.find("x"), std::string::npos);
  EXPECT_EQ(outcome.trap_after, outcome.trap_inside);
  EXPECT_EQ(outcome.text_after_refusal, "");
  EXPECT_TRUE(outcome.accepted_ok);
  EXPECT_EQ(outcome.text_after_accept, "");
  EXPECT_EQ(x_, 8.0);
  EXPECT_STREQ(sfrt_error_text(), "step failed after the write");
}

TEST_F(DebuggerVariablesTest, AWriteKeepsANonEmptyOuterErrorText) {
  SfrtTrap trap;
  sfrt_protected_call(
      &trap, [](void*) { sfrt_raise_error("earlier failure %d", 42); }, nullptr);
  ASSERT_STREQ(sfrt_error_text(), "earlier failure 42");
  std::string error;
  EXPECT_FALSE(host::debugger::write_variable("x", mxCreateString("bad"), &error));
  EXPECT_STREQ(sfrt_error_text(), "earlier failure 42");
  EXPECT_TRUE(host::debugger::write_variable("x", mxCreateDoubleScalar(1), &error));
  EXPECT_STREQ(sfrt_error_text(), "earlier failure 42");
  EXPECT_EQ(sfrt_current_trap(), nullptr);
}

}  // namespace
