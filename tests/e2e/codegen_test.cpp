// Set work widths, start, the code-generation record and terminate while code
// is generated (or in external mode): the optimization queries with the
// answers a test chooses, port marking, work records and their release.
#include <cstring>
#include <map>

#include "host/standin/default_functions.h"
#include "host/standin/test_hooks.h"
#include "tests/e2e/model_fixture.h"

namespace e2e {
namespace {

// Lets tests choose what the code-generation tools answer, sends set work widths to a block in a
// generating mode, and reads back the requests, flags, port marks and work records that result.
// The fixture puts a counting wrapper in front of "sf", so a test can also tell which queries were
// made. The optimization information is cached once for the whole model: the first set work widths
// that needs it loads it, and a chart terminate releases it. Tests that count loads or change
// answers therefore depend on an empty cache, which the tear-down restores by running one more
// block to its end.
constexpr char kOutputCountMessage[] =
    "Stateflow Internal Error: \nNumber of output data returned by rtw_optimization info = "
    "2\nNumber of output data expected by Sfunction = 3\n Please regenerate code to fix this "
    "problem.\n";
// The single input of chart 1 is expected here, against an answer of two values. The output
// message above expects three for a block with four output ports, because port 0 has no place in
// that answer.
constexpr char kInputCountMessage[] =
    "Stateflow Internal Error: \nNumber of input data returned by rtw_optimization info = "
    "2\nNumber of input data expected by Sfunction = 1\n";
constexpr char kUintFailedMessage[] =
    "Stateflow Internal Error: \nInternal error calling rtw_optimization info.\n";
// The same text, naming chart_inlinable, is expected when the RTWCG answer is the empty one.
constexpr char kUintEmptyMessage[] =
    "Stateflow Internal Error: \nrtw_optimization info did not return a valid chart_inlinable "
    "property\n";
// Expected when a query for an array or a structure fails, such as reusable_outputs or dworkInfo;
// the two scalar queries have the shorter text above.
constexpr char kQueryFailedMessage[] =
    "Stateflow Internal Error: \nError calling rtw_optimization info.\nPlease regenerate code "
    "to fix this problem.\n";
constexpr char kPreloadMessage[] =
    "Stateflow Internal Error: \nError calling "
    "preload_infomatman_for_rtw_optimization_info.\n";

// Makes a 1-by-n matrix and passes it to the caller, who hands it on as an answer or as a field of
// a structure.
mxArray* row(std::initializer_list<double> values) {
  mxArray* a = mxCreateDoubleMatrix_730(1, values.size(), mxREAL);
  double* p = mxGetPr(a);
  for (double v : values) *p++ = v;
  return a;
}

// The host's answer to one optimization query, until the test ends.
void answer(const std::string& property, mxArray* value) {
  host::set_optimization_answer(property, host::keep(value));
}

class CodegenTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    // "sf" as the host answers it, with every call counted by sub-command and
    // the last block-pointer struct kept.
    host::register_function("sf", [this](int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
      std::string sub = text(nrhs, prhs, 0);
      // With "Private" in front, the real sub-command is the second argument.
      if (sub == "Private") sub = text(nrhs, prhs, 1);
      // The property is argument 5, so a query is counted under a key such as
      // "rtw_optimization_info:dworkInfo" and each property has its own count.
      if (sub == "rtw_optimization_info") sub += ":" + text(nrhs, prhs, 5);
      ++calls_[sub];
      if (sub == "RegisterMachineParentedDataDwork" && nrhs == 3) {
        const mxArray* ptr = mxGetField_700(prhs[1], 0, "ptr");
        // The copy takes exactly the eight bytes of pointer_words_; any other class or length
        // leaves the former words as they were.
        if (ptr != nullptr && mxGetClassID(ptr) == mxUINT32_CLASS &&
            mxGetNumberOfElements(ptr) == 2) {
          std::memcpy(pointer_words_, mxGetData(ptr), sizeof pointer_words_);
        }
      }
      host::sf_function(nlhs, plhs, nrhs, prhs);
    });
  }

  // A block that only set its work widths leaves the model's cache to the next
  // chart terminate.
  void TearDown() override {
    // Has to run before the base tear-down, since it still drives a block through start and
    // terminate.
    release_cache();
    ModelTest::TearDown();
  }

  // Gives an empty string for a missing or non-character argument, so the wrapper can ask for
  // argument 5 of any call without checking the count first. The text is copied before the
  // allocated string is freed.
  static std::string text(int nrhs, mxArray* prhs[], int i) {
    if (i >= nrhs || !mxIsChar(prhs[i])) return "";
    char* t = mxArrayToString(prhs[i]);
    std::string s = t;
    mxFree(t);
    return s;
  }

  // The defaults, mode 2 and kind 1, are a pair for which the optimization information is asked.
  BlockPtr codegen_block(int chart, int mode = 2, int kind = 1) {
    BlockPtr b = block(chart);
    b->sim_mode = mode;
    b->codegen_kind = kind;
    return b;
  }

  // Keeps the order in which the requests were made but leaves out code 21, so an expected list
  // must not contain it.
  std::vector<int> request_codes(SimBlock* b) {
    std::vector<int> codes;
    for (const SimBlock::Request& r : b->requests) {
      if (r.code != 21) codes.push_back(r.code);
    }
    return codes;
  }
  int request_value(SimBlock* b, int code) {
    for (const SimBlock::Request& r : b->requests) {
      if (r.code == code) return r.value;
    }
    // Stands for "no such request"; a test that expects 0 would otherwise pass when nothing was
    // requested.
    return -12345;
  }

  // Every chart terminate empties the model's optimization-info cache.
  void release_cache() {
    BlockPtr b = block(3);
    start(b.get());
    terminate(b.get());
  }

  // Reading a key that was never counted yields 0 but also adds it to the map, so emptiness must
  // be checked before any such read.
  std::map<std::string, int> calls_;
  // The block's address as the chart passed it, low word first.
  uint32_t pointer_words_[2] = {0, 0};
};

TEST_F(CodegenTest, ANormalSimulationAsksTheToolsNothing) {
  BlockPtr b = block(1);
  method(b.get(), kMethodSetWorkWidths);
  EXPECT_TRUE(calls_.empty());
  terminate(b.get());
}

TEST_F(CodegenTest, TheModesThatAskForTheOptimizationInformation) {
  struct Case {
    int mode, kind;
    bool asks;
  };
  const Case cases[] = {{2, 1, true}, {2, 3, true},  {2, 4, true}, {2, 2, false},
                        {3, 0, true}, {0, 0, false}, {1, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " kind " << c.kind);
    calls_.clear();
    BlockPtr b = codegen_block(1, c.mode, c.kind);
    method(b.get(), kMethodSetWorkWidths);
    EXPECT_EQ(calls_.count("rtw_optimization_info:chart_inlinable"), c.asks ? 1u : 0u);
    terminate(b.get());
    release_cache();
  }
}

TEST_F(CodegenTest, ANotInlinableChartRegistersItsWorkRecordsOnly) {
  BlockPtr b = codegen_block(1);
  // Set in advance, because the flag must be seen to be cleared and not merely to be absent.
  b->flags |= 1u << 8;
  b->input_attributes[0] = 0x7;
  method(b.get(), kMethodSetWorkWidths);
  // The full sequence is compared: code 203, the stack size request, must not appear for a chart
  // that is not inlinable.
  EXPECT_EQ(request_codes(b.get()), (std::vector<int>{31, 92, 93, 98, 197}));
  EXPECT_EQ(request_value(b.get(), 31), 0);
  EXPECT_EQ(request_value(b.get(), 98), 0);
  EXPECT_EQ(b->flags & (1u << 8), 0u) << "RTWCG 0";
  EXPECT_NE(b->flags & (1u << 14), 0u) << "not inlinable";
  EXPECT_EQ(b->input_attributes[0], 0x7u);
  // The value -1 is what a port shows when nothing has marked it.
  EXPECT_EQ(b->input_expressionable[0], -1);
  EXPECT_EQ(b->output_reusable, (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_EQ(calls_["preload_infomatman_for_rtw_optimization_info"], 1);
  EXPECT_EQ(calls_["rtw_optimization_info:dworkInfo"], 1);
  EXPECT_EQ(calls_["rtw_optimization_info:machineDataVarInfo"], 1);
  EXPECT_EQ(calls_["RegisterMachineParentedDataDwork"], 1);
  // Widened to 64 bits first, so the shift by 32 below is defined on a 32-bit platform too, where
  // the high word is then 0.
  const uint64_t address = reinterpret_cast<uintptr_t>(b.get());
  EXPECT_EQ(pointer_words_[0], static_cast<uint32_t>(address));
  EXPECT_EQ(pointer_words_[1], static_cast<uint32_t>(address >> 32));
  EXPECT_EQ(b->checksum[0], 2851985725u) << "the checksum words are set in every mode";
  terminate(b.get());
  EXPECT_EQ(host::persistent_arrays(), 0)
      << "terminate releases the cache even for a block that never started";
}

TEST_F(CodegenTest, AnInlinableChartMarksItsPortsFromTheAnswers) {
  answer("chart_inlinable", mxCreateDoubleScalar(1));
  answer("RTWCG", mxCreateDoubleScalar(3));
  answer("gatewayCannotBeInlinedMultipleTimes", mxCreateDoubleScalar(1));
  // The three values belong to ports 1, 2 and 3. Port 2 is answered with 0 and stays at -1, as
  // does port 0, which the answer does not cover.
  answer("reusable_outputs", row({1, 0, 1}));
  answer("expressionable_inputs", row({0}));
  // The fraction is cut off and not rounded: 4096.9 is requested as 4096.
  answer("requiredStackSize", mxCreateDoubleScalar(4096.9));
  BlockPtr b = codegen_block(1);
  // Only bits 1 and 2 are rewritten: 0x107 without them is 0x101, and the value 1 placed there
  // adds 0x2, giving 0x103. Bit 0 and bit 8 survive.
  b->input_attributes[0] = 0x107;
  // Begins at 1 so that the answer 0 has a visible effect.
  b->input_expressionable[0] = 1;
  method(b.get(), kMethodSetWorkWidths);
  EXPECT_EQ(request_value(b.get(), 31), 1);
  EXPECT_EQ(request_value(b.get(), 98), 1);
  EXPECT_EQ(request_value(b.get(), 203), 4096);
  EXPECT_NE(b->flags & (1u << 8), 0u) << "lowest bit of RTWCG 3";
  EXPECT_EQ(b->flags & (1u << 14), 0u);
  EXPECT_EQ(b->input_attributes[0], 0x103u) << "bits 1-2 hold 1";
  EXPECT_EQ(b->input_expressionable[0], 0) << "an answer of 0 clears the mark";
  EXPECT_EQ(b->output_reusable, (std::vector<int>{-1, 1, -1, 1})) << "ports 1 and 3 only";
  terminate(b.get());
}

TEST_F(CodegenTest, QueriesThatAnswerNothingCountAsZero) {
  host::Override nothing;
  // The call succeeds but returns no value. That is milder than a failing query or an empty
  // matrix, both of which end set work widths with an error.
  nothing.kind = host::Override::kNothing;
  host::set_override("sf", "rtw_optimization_info", nothing);
  BlockPtr b = codegen_block(3);
  method(b.get(), kMethodSetWorkWidths);
  EXPECT_EQ(request_value(b.get(), 31), 0);
  EXPECT_NE(b->flags & (1u << 14), 0u);
  EXPECT_EQ(calls_["RegisterMachineParentedDataDwork"], 1)
      << "registered even without machine data information";
  terminate(b.get());
  release_cache();
}

TEST_F(CodegenTest, WrongAnswersEndSetWorkWidthsWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void(CodegenTest*)> arrange;
    const char* message;
  };
  auto fail_property = [](const char* property) {
    return [property](CodegenTest*) {
      host::register_function(
          "sf", [property](int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
            if (text(nrhs, prhs, 1) == "rtw_optimization_info" && text(nrhs, prhs, 5) == property) {
              host::raise_matlab_error("", "no answer");
            }
            host::sf_function(nlhs, plhs, nrhs, prhs);
          });
    };
  };
  const Case cases[] = {
      {"two outputs where three are expected",
       [](CodegenTest*) {
         answer("chart_inlinable", mxCreateDoubleScalar(1));
         answer("reusable_outputs", row({1, 1}));
       },
       kOutputCountMessage},
      {"two inputs where one is expected",
       [](CodegenTest*) {
         answer("chart_inlinable", mxCreateDoubleScalar(1));
         answer("expressionable_inputs", row({1, 1}));
       },
       kInputCountMessage},
      {"inlinable query fails", fail_property("chart_inlinable"), kUintFailedMessage},
      {"RTWCG query fails", fail_property("RTWCG"), kUintFailedMessage},
      {"reusable outputs query fails",
       [fail_property](CodegenTest* t) {
         answer("chart_inlinable", mxCreateDoubleScalar(1));
         fail_property("reusable_outputs")(t);
       },
       kQueryFailedMessage},
      {"work records query fails", fail_property("dworkInfo"), kQueryFailedMessage},
      {"inlinable answer is empty",
       [](CodegenTest*) { answer("chart_inlinable", mxCreateDoubleMatrix_730(0, 0, mxREAL)); },
       kUintEmptyMessage},
      {"RTWCG answer is empty",
       [](CodegenTest*) { answer("RTWCG", mxCreateDoubleMatrix_730(1, 0, mxREAL)); },
       kUintEmptyMessage},
      {"the optimization information cannot be loaded",
       [](CodegenTest*) {
         host::set_override("sf", "preload_infomatman_for_rtw_optimization_info", {});
       },
       kPreloadMessage},
      {"the optimization information is nothing",
       [](CodegenTest*) {
         host::Override nothing;
         nothing.kind = host::Override::kNothing;
         host::set_override("sf", "preload_infomatman_for_rtw_optimization_info", nothing);
       },
       kPreloadMessage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange(this);
    BlockPtr b = codegen_block(1);
    EXPECT_EQ(failing_method(b.get(), kMethodSetWorkWidths), c.message);
    EXPECT_EQ(sfrt_current_trap(), nullptr);
    host::reset_host_state();
    terminate(b.get());
    release_cache();
  }
}

TEST_F(CodegenTest, TheOptimizationInformationIsLoadedOncePerSimulation) {
  BlockPtr first = codegen_block(1);
  BlockPtr second = codegen_block(3);
  method(first.get(), kMethodSetWorkWidths);
  method(second.get(), kMethodSetWorkWidths);
  EXPECT_EQ(calls_["preload_infomatman_for_rtw_optimization_info"], 1);
  // Taken while the cache is loaded, so it includes the one persistent array that holds it.
  const long persistent = host::persistent_arrays();
  method(first.get(), kMethodStart);
  method(second.get(), kMethodStart);
  // The first terminate empties the cache although the second block is still running; a later set
  // work widths must load the information again, which the third block shows with a count of 2.
  terminate(first.get());
  EXPECT_EQ(host::persistent_arrays(), persistent - 1) << "terminate releases the cache";
  terminate(second.get());
  BlockPtr third = codegen_block(1);
  method(third.get(), kMethodSetWorkWidths);
  EXPECT_EQ(calls_["preload_infomatman_for_rtw_optimization_info"], 2);
  terminate(third.get());
  release_cache();
}

mxArray* work_record_description() {
  const char* fields[] = {
      "size",     "type",     "extModeUpload", "isComplex", "varName",  "resolveToSignalObject",
      "bitWidth", "isSigned", "wordLength",    "slope",     "exponent", "bias",
      "typeSize"};
  mxArray* d = mxCreateStructMatrix_730(1, 4, 13, fields);
  // 0: a complex 2x3 double, uploaded, named, resolving to a signal object
  mxSetField_730(d, 0, "size", row({2, 3}));
  mxSetField_730(d, 0, "type", mxCreateString("double"));
  mxSetField_730(d, 0, "extModeUpload", mxCreateDoubleScalar(1));
  mxSetField_730(d, 0, "isComplex", mxCreateDoubleScalar(1));
  mxSetField_730(d, 0, "varName", mxCreateString("rec0"));
  mxSetField_730(d, 0, "resolveToSignalObject", mxCreateDoubleScalar(1));
  mxSetField_730(d, 0, "bitWidth", mxCreateDoubleScalar(4));
  // 1: fixed point of no size, asking in vain for upload
  mxSetField_730(d, 1, "size", mxCreateDoubleMatrix_730(0, 0, mxREAL));
  mxSetField_730(d, 1, "type", mxCreateString("fixpt"));
  mxSetField_730(d, 1, "extModeUpload", mxCreateDoubleScalar(1));
  mxSetField_730(d, 1, "isSigned", mxCreateDoubleScalar(1));
  mxSetField_730(d, 1, "wordLength", mxCreateDoubleScalar(16.7));
  mxSetField_730(d, 1, "slope", mxCreateDoubleScalar(0.5));
  mxSetField_730(d, 1, "exponent", mxCreateDoubleScalar(-3));
  mxSetField_730(d, 1, "bias", mxCreateDoubleScalar(0));
  // 2: a host type registered by name, with its size
  mxSetField_730(d, 2, "size", row({4}));
  mxSetField_730(d, 2, "type", mxCreateString("ArmBus"));
  mxSetField_730(d, 2, "extModeUpload", mxCreateDoubleScalar(1));
  mxSetField_730(d, 2, "typeSize", mxCreateDoubleScalar(24));
  // 3: a plain int8
  mxSetField_730(d, 3, "size", row({1}));
  mxSetField_730(d, 3, "type", mxCreateString("int8"));
  return d;
}

TEST_F(CodegenTest, WorkRecordsAreSetFromTheirDescriptionAndReleasedAtTerminate) {
  answer("dworkInfo", work_record_description());
  BlockPtr b = codegen_block(1);
  method(b.get(), kMethodSetWorkWidths);
  // The records are indexed below, so a wrong count has to stop the test here.
  ASSERT_EQ(b->dwork.size(), 4u);
  // The width is the product of the sizes: 2 times 3 gives 6.
  EXPECT_EQ(b->dwork[0].width, 6);
  EXPECT_EQ(b->dwork[1].width, 1) << "an empty size is one element";
  EXPECT_EQ(b->dwork[2].width, 4);
  EXPECT_EQ(b->dwork[0].type, kTypeDouble);
  EXPECT_EQ(b->dwork[3].type, kTypeInt8);
  ASSERT_EQ(b->registered_types.count("ArmBus"), 1u);
  // The type number is chosen by the host at registration, so it is looked up by name and not
  // written as a constant.
  EXPECT_EQ(b->dwork[2].type, b->registered_types["ArmBus"]);
  EXPECT_EQ(b->data_type_sizes[b->dwork[2].type], 24);
  EXPECT_GE(b->dwork[1].type, 100) << "the fixed-point type is registered with the host";
  EXPECT_TRUE(b->dwork[0].ext_mode_upload);
  EXPECT_FALSE(b->dwork[1].ext_mode_upload) << "fixed point never keeps the upload flag";
  EXPECT_FALSE(b->dwork[2].ext_mode_upload) << "nor a type that is not built in";
  EXPECT_TRUE(b->dwork[0].complex);
  EXPECT_FALSE(b->dwork[3].complex);
  ASSERT_NE(b->dwork[0].name, nullptr);
  EXPECT_STREQ(b->dwork[0].name, "rec0");
  EXPECT_EQ(b->dwork[1].name, nullptr);
  EXPECT_TRUE(b->dwork[0].must_resolve);
  EXPECT_EQ(b->dwork[0].bit_field_width, 4);
  EXPECT_EQ(b->dwork[1].bit_field_width, 0);

  // The names must last through start and initialization, since the records point to them until
  // terminate.
  method(b.get(), kMethodStart);
  method(b.get(), kMethodInitializeConditions);
  terminate(b.get());
  EXPECT_EQ(b->dwork[0].name, nullptr) << "terminate frees the kept names";
}

// The host may send method 111 again: the records are set up anew, each
// keeping one name, and nothing the first set-up kept is lost (the sanitizer
// build's leak check sees the names).
TEST_F(CodegenTest, ASecondSetUpReplacesTheNamesItKept) {
  answer("dworkInfo", work_record_description());
  BlockPtr b = codegen_block(1);
  method(b.get(), kMethodSetWorkWidths);
  method(b.get(), kMethodSetWorkWidths);
  // Still four and not eight: the second set-up replaces the records and does not append to them.
  ASSERT_EQ(b->dwork.size(), 4u);
  ASSERT_NE(b->dwork[0].name, nullptr);
  EXPECT_STREQ(b->dwork[0].name, "rec0");
  method(b.get(), kMethodStart);
  terminate(b.get());
  EXPECT_EQ(b->dwork[0].name, nullptr);
}

// A host that cannot be told the number of records keeps none of them: the
// names made for them are not lost either.
TEST_F(CodegenTest, AHostWithoutRecordsKeepsNoNames) {
  answer("dworkInfo", work_record_description());
  BlockPtr b = codegen_block(1);
  // The missing record support must be passed over quietly: no record, no error status.
  b->offers_num_dwork = false;
  method(b.get(), kMethodSetWorkWidths);
  EXPECT_TRUE(b->dwork.empty());
  EXPECT_FALSE(b->has_error_status);
  terminate(b.get());
}

TEST_F(CodegenTest, ATypeTheHostCannotRegisterIsAnError) {
  const char* fields[] = {"size", "type"};
  mxArray* d = mxCreateStructMatrix_730(1, 1, 2, fields);
  mxSetField_730(d, 0, "size", row({1}));
  mxSetField_730(d, 0, "type", mxCreateString(""));
  answer("dworkInfo", d);
  BlockPtr b = codegen_block(1);
  // Set work widths runs without a trap, so the refusal leaves as a MATLAB error and not as the
  // block's status.
  EXPECT_EQ(failing_method(b.get(), kMethodSetWorkWidths),
            "Failed to register type '' with Simulink.");
  terminate(b.get());
  release_cache();
}

TEST_F(CodegenTest, AStartWhileGeneratingCodeRegistersNothingWithTheDebugger) {
  BlockPtr generated = codegen_block(1);
  method(generated.get(), kMethodSetWorkWidths);
  method(generated.get(), kMethodStart);
  method(generated.get(), kMethodInitializeConditions);
  // The counts stay at zero after start and initialization alike, so neither step may notify the
  // debugger while code is generated.
  EXPECT_EQ(recorder_.of_kind("debug_register_machine").size(), 0u);
  EXPECT_EQ(recorder_.of_kind("debug_register_chart").size(), 0u);
  EXPECT_EQ(recorder_.of_kind("debug_reset_instance_state").size(), 0u);
  method(generated.get(), kMethodRTW);
  // One pair is written for the whole chart, and only in a generating mode, as the second block
  // shows further down.
  ASSERT_EQ(generated->rtw_pairs.size(), 1u);
  EXPECT_EQ(generated->rtw_pairs[0].first, "StateflowChartType");
  EXPECT_EQ(generated->rtw_pairs[0].second, "Embedded MATLAB");

  // The machine is simulating all the same: a second block finds nothing to initialize.
  BlockPtr simulated = block(3);
  // An ordinary start would register the machine with the debugger, but the generating block has
  // already initialized the machine that both share, so the registration is not made up for now.
  start(simulated.get());
  EXPECT_EQ(recorder_.of_kind("debug_register_machine").size(), 0u);
  method(simulated.get(), kMethodRTW);
  EXPECT_TRUE(simulated->rtw_pairs.empty()) << "no record outside code generation";
  terminate(generated.get());
  terminate(simulated.get());
}

}  // namespace
}  // namespace e2e
