// The host's "sf" (optimization queries, machine-parented data, decoding) and
// "message" / "error": answers, defaults, message texts and identifiers, and
// the refusals of calls they cannot take.
#include "host/standin/test_hooks.h"
#include "tests/host_services/services_test_support.h"

namespace {

using SfAndMessagesTest = ServicesTest;

// Builds the six arguments of one property query, with the property name last, where sf looks for
// it. The arrays are new each time because call() destroys its arguments, so a query can't be
// passed twice.
std::vector<mxArray*> optimization_query(const char* property) {
  return {text("Private"), text("rtw_optimization_info"),  number(0),
          number(1),       text("oPoEDEq0Djlaq2hOHw73ZC"), text(property)};
}

TEST_F(SfAndMessagesTest, OptimizationPropertiesHaveTheirDefaults) {
  // The three shapes of a default answer: a double scalar 0, a result slot left null, and a 0x0
  // double array. The last two are different answers and callers can tell them apart.
  enum Answer { kZero, kNothing, kEmpty };
  struct Case {
    const char* property;
    Answer answer;
  };
  const Case cases[] = {
      {"chart_inlinable", kZero},
      {"RTWCG", kZero},
      {"gatewayCannotBeInlinedMultipleTimes", kZero},
      {"expressionable_inputs", kNothing},
      {"reusable_outputs", kNothing},
      {"dworkInfo", kNothing},
      {"requiredStackSize", kNothing},
      {"machineDataVarInfo", kEmpty},
  };
  for (const Case& k : cases) {
    const host::MexOutcome o = call("sf", optimization_query(k.property), 1, [&](mxArray** r) {
      switch (k.answer) {
        case kZero:
          ASSERT_NE(r[0], nullptr) << k.property;
          EXPECT_TRUE(mxIsDouble(r[0]));
          EXPECT_EQ(mxGetNumberOfElements(r[0]), 1u);
          EXPECT_EQ(mxGetScalar(r[0]), 0.0);
          break;
        case kNothing:
          // A null slot isn't a failure: the call is still expected to succeed after the switch.
          EXPECT_EQ(r[0], nullptr) << k.property;
          break;
        case kEmpty:
          ASSERT_NE(r[0], nullptr) << k.property;
          EXPECT_TRUE(mxIsDouble(r[0]));
          EXPECT_EQ(mxGetM(r[0]), 0u);
          EXPECT_EQ(mxGetN(r[0]), 0u);
          break;
      }
    });
    EXPECT_TRUE(o.ok) << k.property << ": " << o.error;
  }
}

// Sets one property that has a default and one that sf doesn't otherwise know, then checks that
// callers can't change the stored array.
TEST_F(SfAndMessagesTest, ASetAnswerIsGivenAsACopyEveryTime) {
  mxArray* outputs = mxCreateDoubleMatrix_730(1, 3, mxREAL);
  // The matrix starts as zeros, so the stored answer is 1, 0, 1.
  mxGetPr(outputs)[0] = 1;
  mxGetPr(outputs)[2] = 1;
  host::set_optimization_answer("reusable_outputs", host::keep(outputs));
  host::set_optimization_answer("vendorProperty", host::keep(mxCreateDoubleScalar(5)));
  // The first round overwrites the last element of its result with 7; the second must read 1
  // again, which it wouldn't if both rounds shared storage.
  for (int round = 0; round < 2; ++round) {
    call("sf", optimization_query("reusable_outputs"), 1, [&](mxArray** r) {
      ASSERT_NE(r[0], nullptr);
      EXPECT_NE(r[0], outputs);
      EXPECT_EQ(mxGetN(r[0]), 3u);
      EXPECT_EQ(mxGetPr(r[0])[2], 1.0);
      mxGetPr(r[0])[2] = 7;  // the caller's copy
    });
  }
  // outputs is still read here after being handed to the host, so the host must keep this very
  // array alive. The test doesn't destroy it; the fixture resets the host before it counts live
  // arrays.
  EXPECT_EQ(mxGetPr(outputs)[2], 1.0);
  call("sf", optimization_query("vendorProperty"), 1,
       [](mxArray** r) { EXPECT_EQ(mxGetScalar(r[0]), 5.0); });
}

TEST_F(SfAndMessagesTest, PreloadGivesTheModelsOptimizationInformation) {
  // Both name arguments are the same text, so this doesn't show which of them fills the model
  // field.
  const host::MexOutcome o =
      call("sf",
           {text("Private"), text("preload_infomatman_for_rtw_optimization_info"), text("Varnholt"),
            text("Varnholt")},
           1, [](mxArray** r) {
             ASSERT_TRUE(mxIsStruct(r[0]));
             EXPECT_EQ(mxGetNumberOfElements(r[0]), 1u);
             EXPECT_EQ(text_of(mxGetField_700(r[0], 0, "model")), "Varnholt");
           });
  EXPECT_TRUE(o.ok) << o.error;
}

TEST_F(SfAndMessagesTest, MachineParentedDataRegistrationsAreCounted) {
  // The checks are made against this starting value, so they hold whatever count the test begins
  // with.
  const long before = host::machine_parented_data_registrations();
  const char* ptr[] = {"ptr"};
  for (int k = 0; k < 2; ++k) {
    const host::MexOutcome o =
        call("sf",
             {text("RegisterMachineParentedDataDwork"), mxCreateStructMatrix_730(1, 1, 1, ptr),
              mxCreateDoubleMatrix_730(0, 0, mxREAL)},
             0);
    EXPECT_TRUE(o.ok) << o.error;
  }
  EXPECT_EQ(host::machine_parented_data_registrations(), before + 2);
  // Scalars take the place of the struct and of the empty matrix. The call must be refused, and
  // the count below must stay where the two accepted calls left it.
  const host::MexOutcome bad =
      call("sf", {text("RegisterMachineParentedDataDwork"), number(0), number(0)}, 0);
  EXPECT_EQ(bad.identifier, "Varnholt:sf:badArguments");
  EXPECT_EQ(host::machine_parented_data_registrations(), before + 2);
}

TEST_F(SfAndMessagesTest, CallsSfCannotTakeAreMatlabErrors) {
  struct Case {
    std::vector<mxArray*> args;
    const char* identifier;
    const char* message_part;
  };
  // All argument arrays are created here, before the first call, and each is destroyed only when
  // its own case runs. The loop therefore uses EXPECT: leaving early would strand the arrays of
  // the remaining cases and trip the leak check too.
  const Case cases[] = {
      {optimization_query("colour"), "Varnholt:sf:unknownProperty", "unknown property 'colour'"},
      {{text("Private"), text("rtw_optimization_info"), number(0)},
       "Varnholt:sf:badArguments",
       "rtw_optimization_info takes"},
      {{text("Private"), text("rtw_optimization_info"), number(0), number(1), text("s"), number(3)},
       "Varnholt:sf:badArguments",
       "argument 6 (the property name) must be a text"},
      {{text("Private"), text("compile")},
       "Varnholt:sf:unknownCommand",
       "unknown private command 'compile'"},
      {{text("Private")}, "Varnholt:sf:badArguments", "argument 2"},
      {{text("Public")}, "Varnholt:sf:unknownCommand", "unknown command 'Public'"},
      {{text("mxDecode")}, "Varnholt:sf:badArguments", "mxDecode takes one text"},
      {{text("mxDecode"), number(100)}, "Varnholt:sf:badArguments", "encoded text"},
  };
  for (const Case& k : cases) {
    const host::MexOutcome o = call("sf", k.args);
    EXPECT_FALSE(o.ok);
    // The identifier separates the kinds of refusal: an unknown property, an unknown command, and
    // arguments of the wrong number or type.
    EXPECT_EQ(o.identifier, k.identifier) << o.error;
    EXPECT_NE(o.error.find(k.message_part), std::string::npos) << o.error;
  }
}

TEST_F(SfAndMessagesTest, MessagesTakeTheirTextFromTheCatalogue) {
  struct Case {
    std::vector<const char*> args;
    const char* message;
  };
  // The loop-variable text has a hole that the second argument fills. An identifier the catalogue
  // doesn't have is no error: it comes back as its own message, and the extra argument is still
  // recorded.
  const Case cases[] = {
      {{"Coder:MATLAB:svd_matrixWithNaNInf"},
       "SVD of a matrix containing NaN or Inf is not supported."},
      {{"Coder:MATLAB:svd_NoConvergence"}, "SVD did not converge."},
      {{"Coder:toolbox:sqrt_domainError"},
       "Domain error. To compute complex results from real x, use 'sqrt(complex(x))'."},
      {{"Coder:toolbox:int_forloop_overflow", "coder.internal.indexInt"},
       "The loop variable of class coder.internal.indexInt might overflow on the last "
       "iteration of the for loop. This could lead to an infinite loop."},
      {{"Varnholt:unknown:thing", "extra"}, "Varnholt:unknown:thing"},
  };
  for (const Case& k : cases) {
    std::vector<mxArray*> args;
    for (const char* a : k.args) args.push_back(text(a));
    const host::MexOutcome o = call("message", args, 1, [&](mxArray** r) {
      ASSERT_TRUE(mxIsStruct(r[0]));
      EXPECT_EQ(text_of(mxGetField_700(r[0], 0, "identifier")), k.args[0]);
      EXPECT_EQ(text_of(mxGetField_700(r[0], 0, "message")), k.message);
      const mxArray* arguments = mxGetField_700(r[0], 0, "arguments");
      ASSERT_TRUE(mxIsCell(arguments));
      // The identifier isn't among the recorded arguments, so the cell is one shorter than the
      // call and shifted by one: k.args[1] is in cell 0. A message called with its identifier
      // alone gives a cell with no elements.
      ASSERT_EQ(mxGetNumberOfElements(arguments), k.args.size() - 1);
      for (std::size_t i = 1; i < k.args.size(); ++i) {
        EXPECT_EQ(text_of(mxGetCell_700(arguments, i - 1)), k.args[i]);
      }
    });
    EXPECT_TRUE(o.ok) << o.error;
  }
  // A number fills a hole by its shortest exact form.
  call("message", {text("Coder:toolbox:int_forloop_overflow"), number(0.1)}, 1, [](mxArray** r) {
    EXPECT_NE(text_of(mxGetField_700(r[0], 0, "message")).find("class 0.1 might"),
              std::string::npos);
  });
}

TEST_F(SfAndMessagesTest, MessageCallsItCannotTakeAreRefused) {
  struct Case {
    std::vector<mxArray*> args;
    const char* message_part;
  };
  // An unknown identifier is accepted, but an empty one is not. The last two cases use a text with
  // a hole: first nothing is there to fill it, then a cell, which has no text form.
  const Case cases[] = {
      {{}, "argument 1 (the identifier) must be a text"},
      {{number(4)}, "argument 1 (the identifier) must be a text"},
      {{text("")}, "the identifier is empty"},
      {{text("Coder:toolbox:int_forloop_overflow")}, "needs more arguments"},
      {{text("Coder:toolbox:int_forloop_overflow"), mxCreateCellMatrix_700(1, 1)},
       "argument 2 must be a text or a real number"},
  };
  for (const Case& k : cases) {
    const host::MexOutcome o = call("message", k.args);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.identifier, "Varnholt:message:badArguments");
    EXPECT_NE(o.error.find(k.message_part), std::string::npos) << o.error;
  }
}

TEST_F(SfAndMessagesTest, ErrorRaisesTheMessageObjectOrTheText) {
  mxArray* object = nullptr;
  call("message", {text("Coder:MATLAB:svd_NoConvergence")}, 1, [&](mxArray** r) {
    // The result slot is destroyed as soon as this lambda returns, so the object must be copied to
    // be used in the next call. The copy is made inside a MEX call, whose temporary arrays are
    // freed when it ends; making it persistent lets it outlive that.
    object = mxDuplicateArray(r[0]);
    mexMakeArrayPersistent(object);
  });
  // This call destroys object, which must not be used afterwards.
  const host::MexOutcome with_id = call("error", {object}, 0);
  EXPECT_FALSE(with_id.ok);
  EXPECT_EQ(with_id.identifier, "Coder:MATLAB:svd_NoConvergence");
  EXPECT_EQ(with_id.error, "SVD did not converge.");

  const host::MexOutcome plain = call("error", {text("Something broke: %d \\n")}, 0);
  EXPECT_FALSE(plain.ok);
  // A plain text carries no identifier, so the outcome's is empty, while a message object brings
  // its own.
  EXPECT_EQ(plain.identifier, "");
  EXPECT_EQ(plain.error, "Something broke: %d \\n");  // taken as it is, not as a format

  // A struct with only one of the two required fields, to show that being a struct isn't enough to
  // count as a message object.
  const char* only_id[] = {"identifier"};
  struct Case {
    std::vector<mxArray*> args;
    const char* identifier;
    const char* message_part;
  };
  // The empty text has an identifier of its own, emptyMessage: its type and number are right and
  // only its content is refused.
  const Case cases[] = {
      {{}, "Varnholt:error:badArguments", "takes one message object or one text"},
      {{number(1)}, "Varnholt:error:badArguments", "not double"},
      {{text("a"), text("b")}, "Varnholt:error:badArguments", "takes one"},
      {{mxCreateStructMatrix_730(1, 1, 1, only_id)},
       "Varnholt:error:badArguments",
       "no text fields 'identifier' and 'message'"},
      {{text("")}, "Varnholt:error:emptyMessage", "the message is empty"},
  };
  for (const Case& k : cases) {
    const host::MexOutcome o = call("error", k.args, 0);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.identifier, k.identifier) << o.error;
    EXPECT_NE(o.error.find(k.message_part), std::string::npos) << o.error;
  }
}

// The library raises its numerical errors by "message" then "error" through
// the runtime; the trapped step ends with the identifier and the text.
TEST_F(SfAndMessagesTest, TheRuntimesRaiseReachesTheTrapWithIdentifierAndText) {
  // The runtime calls need a surrounding MEX call. Because the trap inside catches the raise, this
  // outer call must end as a success.
  host::MexOutcome outcome = host::call_in_mex_context([] {
    SfrtTrap trap;
    // Removes any earlier error text, so the text compared below can only come from this raise.
    sfrt_clear_error_text();
    const int raised = sfrt_protected_call(
        &trap,
        [](void*) {
          mxArray* message = nullptr;
          // The count is that of the arrays, not of the variadic arguments: each array is preceded
          // by its kSfrtArgArray tag, so two arrays take four arguments.
          sfrt_mex_call("message", 1, &message, 2, kSfrtArgArray,
                        mxCreateString("Coder:toolbox:int_forloop_overflow"), kSfrtArgArray,
                        mxCreateString("coder.internal.indexInt"));
          // The raise leaves the body from here, and sfrt_protected_call returns 1 to the code
          // after it.
          sfrt_mex_call("error", 0, nullptr, 1, kSfrtArgArray, message);
        },
        nullptr);
    EXPECT_EQ(raised, 1);
    // The error text joins the two fields of the message object as "identifier: message", with the
    // hole already filled.
    EXPECT_STREQ(sfrt_error_text(),
                 "Coder:toolbox:int_forloop_overflow: The loop variable of class "
                 "coder.internal.indexInt might overflow on the last iteration of the for loop. "
                 "This could lead to an infinite loop.");
  });
  EXPECT_TRUE(outcome.ok) << outcome.error;
  // The raise cuts the body short, so nothing after it could free the message arrays; even so,
  // none may be left over when the MEX call ends.
  EXPECT_EQ(outcome.leaked_temporaries, 0);
}

}  // namespace
