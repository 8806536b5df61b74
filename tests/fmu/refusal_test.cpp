// What the FMU refuses: each refusal gives fmi2Error (or no instance) with a
// log message that names the call, crashes nothing, and leaves a running
// instance able to go on; a block's error reaches the importer with the
// library's identifier and message.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zip.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "tests/fmu/importer.h"
#include "tests/fmu/me_rk4.h"
#include "tests/support/programs.h"

namespace {

using fmutest::Instance;

// Brings FMU instances to a point, or gives them arguments, where a call must fail, then checks
// the returned status together with what the instance logged. Tables of lambdas go through
// expect_refused, which empties the log before each call; a valid call after the table then shows
// that the same instance still works. Two tests create a CapturedOutput before their first
// instance and release it as their last check, so text printed past the logger fails them. The
// last test edits a copy of the FMU archive and hands it to a child process.
const fmutest::Description& description() { return fmutest::loaded_fmu().description; }

// Everything the FMU says goes through the importer's logger: what the
// process writes to its standard output and error meanwhile is caught here.
class CapturedOutput {
 public:
  // Points descriptors 1 and 2 at temporary files and keeps duplicates of the originals for
  // release(). The flush comes first so that text already buffered goes to the real streams and is
  // not counted as the FMU's.
  CapturedOutput() {
    std::fflush(nullptr);
    for (int fd : {1, 2}) {
      saved_[fd - 1] = dup(fd);
      std::FILE* f = std::tmpfile();
      files_[fd - 1] = f;
      // The swap is made on the descriptor, not on stdout or stderr, so writes that bypass stdio
      // are caught as well.
      dup2(fileno(f), fd);
    }
  }
  // Gives back the streams and what was written to them.
  std::string release() {
    // Buffered text has to reach the temporary files before the descriptors are switched back, or
    // it would come out on the real streams and be absent from the result.
    std::fflush(nullptr);
    std::string text;
    for (int fd : {1, 2}) {
      dup2(saved_[fd - 1], fd);
      close(saved_[fd - 1]);
      // The redirected descriptor shares its file offset with files_, so after writes the position
      // is at the end and reading must start again from the top. Standard output's text comes
      // first in the result, then standard error's, whatever order they were written in.
      std::rewind(files_[fd - 1]);
      for (int ch; (ch = std::fgetc(files_[fd - 1])) != EOF;) text.push_back(static_cast<char>(ch));
      std::fclose(files_[fd - 1]);
    }
    return text;
  }

 private:
  int saved_[2];
  std::FILE* files_[2];
};

TEST(Refusals, InstantiateRefusesAWrongGuidAWrongFmuTypeAndNoName) {
  // `logged` is the piece of the message that tells which argument was refused. 7 lies outside
  // fmi2Type, whose values are 0 for model exchange and 1 for co-simulation.
  const struct {
    const char* what;
    fmi2Type type;
    const char* name;
    const char* guid;
    const char* logged;
  } cases[] = {
      {"wrong GUID", fmi2CoSimulation, "a", "{00000000-0000-0000-0000-000000000000}", "GUID"},
      {"wrong fmuType", static_cast<fmi2Type>(7), "a", nullptr, "fmuType 7"},
      {"empty name", fmi2ModelExchange, "", nullptr, "name"},
  };
  for (const auto& c : cases) {
    Instance fmu(c.type, c.name, c.guid);
    EXPECT_EQ(fmu.c(), nullptr) << c.what;
    EXPECT_NE(fmu.log_text().find("fmi2Instantiate"), std::string::npos) << c.what;
    EXPECT_NE(fmu.log_text().find(c.logged), std::string::npos) << c.what << ": " << fmu.log_text();
    // A refusal logs exactly one message. ASSERT rather than EXPECT, because the next line reads
    // log()[0] and needs an entry there.
    ASSERT_EQ(fmu.log().size(), 1u) << c.what;
    EXPECT_EQ(fmu.log()[0].status, fmi2Error) << c.what;
  }
}

struct Refused {
  const char* what;
  // The lambdas may capture locals of the test by reference, such as a value reference, so a table
  // must be used while those locals are alive.
  std::function<fmi2Status(Instance&)> call;
  const char* logged;  // the call's name or the reason, in the log
};

// Every call of the table on an instance in the given state gives fmi2Error
// and logs; the instance still works afterwards (the next call of `then`).
void expect_refused(Instance& fmu, const std::vector<Refused>& calls) {
  for (const Refused& r : calls) {
    // Without this, a message left by an earlier row could satisfy the search below.
    fmu.clear_log();
    EXPECT_EQ(r.call(fmu), fmi2Error) << r.what;
    EXPECT_NE(fmu.log_text().find(r.logged), std::string::npos) << r.what << ": " << fmu.log_text();
    // back() needs an entry. A failure here ends this helper and skips the remaining rows, but the
    // calling test goes on.
    ASSERT_FALSE(fmu.log().empty()) << r.what;
    EXPECT_EQ(fmu.log().back().status, fmi2Error) << r.what;
  }
}

// Callers want only the status: v is dropped, so it does not matter that a refused call may leave
// it unset.
fmi2Status get_real(Instance& fmu, fmi2ValueReference ref) {
  double v;
  return fmu.api().fmi2GetReal(fmu.c(), &ref, 1, &v);
}

// Whether a call is out of order depends on how far the instance has come, so the tables stand
// between the calls that move it on: `cs` before and after start(), then `me` in event mode and in
// continuous-time mode. Moving a table past one of those calls changes what its rows test.
TEST(Refusals, CallsOutOfOrderAreRefusedAndNameThemselves) {
  Instance cs(fmi2CoSimulation);
  ASSERT_NE(cs.c(), nullptr);
  expect_refused(
      cs, {
              {"a step before initialization",
               [](Instance& f) { return f.api().fmi2DoStep(f.c(), 0, 0.01, 1); }, "fmi2DoStep"},
              {"leaving an initialization never entered",
               [](Instance& f) { return f.api().fmi2ExitInitializationMode(f.c()); },
               "fmi2ExitInitializationMode"},
              {"outputs before initialization", [](Instance& f) { return get_real(f, 13); },
               "fmi2GetReal"},
              {"terminating an instance never initialized",
               [](Instance& f) { return f.api().fmi2Terminate(f.c()); }, "fmi2Terminate"},
          });
  // Also shows that the refused calls above did not spoil the instance: it can still be
  // initialized.
  ASSERT_EQ(cs.start(), fmi2OK) << cs.log_text();
  const fmi2ValueReference gain = description().vr("K");
  const double k = 3;
  expect_refused(cs,
                 {
                     {"setup after initialization",
                      [](Instance& f) { return f.api().fmi2SetupExperiment(f.c(), 0, 0, 0, 0, 0); },
                      "fmi2SetupExperiment"},
                     {"a fixed parameter after initialization",
                      [&](Instance& f) { return f.api().fmi2SetReal(f.c(), &gain, 1, &k); },
                      "K is a fixed parameter"},
                     {"a model-exchange call",
                      [](Instance& f) {
                        double dx[3];
                        return f.api().fmi2GetDerivatives(f.c(), dx, 3);
                      },
                      "fmi2GetDerivatives: refused: it belongs to model exchange"},
                     {"event mode", [](Instance& f) { return f.api().fmi2EnterEventMode(f.c()); },
                      "fmi2EnterEventMode"},
                 });
  // Starting at 0 is right only if the refused calls left the time alone.
  EXPECT_EQ(cs.api().fmi2DoStep(cs.c(), 0, 0.01, fmi2True), fmi2OK) << cs.log_text();

  Instance me(fmi2ModelExchange);
  // In FMI 2.0 a model-exchange instance is in event mode once initialization ends, which the
  // completed-step row relies on. After enter_continuous_time below, fmi2NewDiscreteStates is the
  // call out of place instead.
  ASSERT_EQ(me.start(), fmi2OK) << me.log_text();
  expect_refused(me, {
                         {"a co-simulation step",
                          [](Instance& f) { return f.api().fmi2DoStep(f.c(), 0, 0.01, 1); },
                          "fmi2DoStep: refused: it belongs to co-simulation"},
                         {"a completed step in event mode",
                          [](Instance& f) {
                            fmi2Boolean a, b;
                            return f.api().fmi2CompletedIntegratorStep(f.c(), 1, &a, &b);
                          },
                          "fmi2CompletedIntegratorStep"},
                     });
  ASSERT_EQ(fmutest::enter_continuous_time(&me), fmi2OK) << me.log_text();
  expect_refused(me, {
                         {"discrete states outside event mode",
                          [](Instance& f) {
                            fmi2EventInfo e;
                            return f.api().fmi2NewDiscreteStates(f.c(), &e);
                          },
                          "fmi2NewDiscreteStates"},
                         {"four states",
                          [](Instance& f) {
                            // The array is as long as the count passed, so the only thing wrong is
                            // the mismatch with the model's three states.
                            double x[4] = {};
                            return f.api().fmi2SetContinuousStates(f.c(), x, 4);
                          },
                          "3 continuous states"},
                         {"event indicators",
                          [](Instance& f) {
                            double z[1];
                            return f.api().fmi2GetEventIndicators(f.c(), z, 1);
                          },
                          "no event indicators"},
                     });
  double dx[3];
  EXPECT_EQ(me.api().fmi2GetDerivatives(me.c(), dx, 3), fmi2OK) << me.log_text();
}

TEST(Refusals, UnknownValueReferencesBadStepsAndCapabilitiesNotOffered) {
  CapturedOutput printed;
  Instance fmu(fmi2CoSimulation);
  ASSERT_EQ(fmu.start(), fmi2OK) << fmu.log_text();
  // q[1] serves two kinds of row: it is a Real, so fmi2GetBoolean fails on its type, and an
  // output, so fmi2SetReal fails although the type fits.
  const fmi2ValueReference unknown = 999, q1 = description().vr("q[1]"),
                           use_target = description().vr("use_target");
  const double one = 1;
  expect_refused(
      fmu,
      {
          {"GetReal of an unknown reference", [&](Instance& f) { return get_real(f, unknown); },
           "value reference 999"},
          {"SetReal of an unknown reference",
           [&](Instance& f) { return f.api().fmi2SetReal(f.c(), &unknown, 1, &one); },
           "value reference 999"},
          {"GetBoolean of a Real",
           [&](Instance& f) {
             fmi2Boolean b;
             return f.api().fmi2GetBoolean(f.c(), &q1, 1, &b);
           },
           "not a Boolean"},
          {"GetReal of a Boolean", [&](Instance& f) { return get_real(f, use_target); },
           "not a Real"},
          {"setting an output",
           [&](Instance& f) { return f.api().fmi2SetReal(f.c(), &q1, 1, &one); },
           "q[1] is an output"},
          {"an Integer",
           [&](Instance& f) {
             fmi2Integer i;
             // Reference 999 is unknown too, but the row expects the broader reason, that there
             // are no Integer variables at all.
             return f.api().fmi2GetInteger(f.c(), &unknown, 1, &i);
           },
           "no Integer variables"},
          {"a step from t = NaN",
           [](Instance& f) { return f.api().fmi2DoStep(f.c(), NAN, 0.01, 1); },
           "not a finite number"},
          {"a step from the wrong time",
           [](Instance& f) { return f.api().fmi2DoStep(f.c(), 0.5, 0.01, 1); },
           "the FMU is at t = 0"},
          {"a step past the stop time",
           [](Instance& f) { return f.api().fmi2DoStep(f.c(), 0, 7.0, 1); }, "past the stop time"},
          {"a negative step", [](Instance& f) { return f.api().fmi2DoStep(f.c(), 0, -0.01, 1); },
           "not a positive"},
          {"directional derivatives",
           [](Instance& f) {
             return f.api().fmi2GetDirectionalDerivative(f.c(), nullptr, 0, nullptr, 0, nullptr,
                                                         nullptr);
           },
           "providesDirectionalDerivative is false"},
          {"input derivatives",
           [](Instance& f) {
             return f.api().fmi2SetRealInputDerivatives(f.c(), nullptr, 0, nullptr, nullptr);
           },
           "canInterpolateInputs is false"},
          {"cancelling a step", [](Instance& f) { return f.api().fmi2CancelStep(f.c()); },
           "fmi2CancelStep"},
          {"an asynchronous status",
           [](Instance& f) {
             fmi2Status s;
             return f.api().fmi2GetStatus(f.c(), fmi2DoStepStatus, &s);
           },
           "no step is ever pending"},
      });
  // Refused steps left the instance where it was.
  EXPECT_EQ(fmu.api().fmi2DoStep(fmu.c(), 0, 0.01, fmi2True), fmi2OK) << fmu.log_text();
  // The one accepted step goes from 0 to 0.01, so the exact comparison shows that none of the
  // refused step sizes was added to the time.
  EXPECT_EQ(fmu.real("time"), 0.01);

  // Needs an instance of its own: h is set during start(), and `fmu` is already past
  // initialization.
  Instance bad(fmi2CoSimulation);
  EXPECT_EQ(bad.start({{"h", 0.0}}), fmi2Error);
  EXPECT_NE(bad.log_text().find("h must be greater than zero"), std::string::npos)
      << bad.log_text();
  EXPECT_EQ(printed.release(), "") << "the FMU printed";
}

TEST(Refusals, ABlockErrorReachesTheImporterWithTheLibrarysIdentifierAndMessage) {
  // A NaN angle: the resolved-rate block refuses the Jacobian's SVD.
  const char* const identifier = "Coder:MATLAB:svd_matrixWithNaNInf";
  CapturedOutput printed;
  // The same block failure surfaces in a different call for each type: in the step for
  // co-simulation, in the derivatives for model exchange.
  for (fmi2Type type : {fmi2CoSimulation, fmi2ModelExchange}) {
    Instance fmu(type);
    // Initialization accepts the NaN; the error arises only when the blocks are evaluated below.
    ASSERT_EQ(fmu.start({{"q0[1]", std::nan("")}}), fmi2OK) << fmu.log_text();
    fmi2Status s;
    const char* call;
    if (type == fmi2CoSimulation) {
      s = fmu.api().fmi2DoStep(fmu.c(), 0, 0.01, fmi2True);
      call = "fmi2DoStep";
    } else {
      ASSERT_EQ(fmutest::enter_continuous_time(&fmu), fmi2OK);
      double dx[3];
      s = fmu.api().fmi2GetDerivatives(fmu.c(), dx, 3);
      call = "fmi2GetDerivatives";
    }
    EXPECT_EQ(s, fmi2Error);
    const std::string log = fmu.log_text();
    EXPECT_NE(log.find(call), std::string::npos) << log;
    EXPECT_NE(log.find(identifier), std::string::npos) << log;
    EXPECT_NE(log.find("SVD of a matrix containing NaN or Inf is not supported."),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Varnholt/Resolved rate"), std::string::npos) << log;
    // The instance is in error: it steps no more, but can be reset and freed.
    fmu.clear_log();
    EXPECT_EQ(fmu.api().fmi2Terminate(fmu.c()), fmi2Error);
    EXPECT_NE(fmu.log_text().find("error"), std::string::npos) << fmu.log_text();
    // Reset is the way out of the error state: the start() after it, now without the NaN, has to
    // succeed on the same instance.
    EXPECT_EQ(fmu.api().fmi2Reset(fmu.c()), fmi2OK);
    EXPECT_EQ(fmu.start(), fmi2OK) << fmu.log_text();
  }
  EXPECT_EQ(printed.release(), "") << "the FMU printed";
}

TEST(Refusals, AnFmuWithoutItsModelLibraryIsRefusedAtInstantiateNamingWhatItLookedFor) {
  // The build's FMU without binaries/linux64/Varnholt_sfun.mexa64, driven by
  // another process (this one has the whole FMU loaded already).
  testsupport::ScratchDir dir;
  const std::string broken = dir / "Broken.fmu";
  // The deletion below rewrites the archive in place, so it is done on a copy and the build's FMU
  // stays whole for the other tests.
  std::filesystem::copy_file(VARNHOLT_FMU_PATH, broken);
  int code = 0;
  zip_t* archive = zip_open(broken.c_str(), 0, &code);
  ASSERT_NE(archive, nullptr);
  const zip_int64_t entry = zip_name_locate(archive, "binaries/linux64/Varnholt_sfun.mexa64", 0);
  // zip_name_locate gives -1 for a name it cannot find, which the cast to unsigned below would
  // turn into a huge index.
  ASSERT_GE(entry, 0);
  ASSERT_EQ(zip_delete(archive, static_cast<zip_uint64_t>(entry)), 0);
  // zip_delete only marks the entry; closing writes the changed archive, so this must come before
  // the child process opens it.
  ASSERT_EQ(zip_close(archive), 0);

  const testsupport::ProgramRun run =
      testsupport::run_argv({VARNHOLT_FMU_CYCLE_PATH, "cs", "1", "--fmu", broken});
  EXPECT_EQ(run.exit_code, 1);
  // The message is checked in two pieces, leaving open the directory that stands between them.
  EXPECT_NE(run.err.find("fmi2Instantiate: cannot load the model library "), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("/binaries/linux64/Varnholt_sfun.mexa64"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
}

}  // namespace
