// The archive, its description and its binary, as an importer sees them:
// what is in the zip, the FMI 2.0 rules a description must obey, the 44
// functions and nothing else exported, and every library it needs either a
// system library or shipped in the FMU and loaded from there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/fmu/importer.h"
#include "tests/support/programs.h"

namespace {

using fmutest::Description;
using fmutest::ScalarVariable;

// A load error is recorded as a failure here, but the caller still gets the FMU: a gtest ASSERT
// can't be used in a function that returns a value.
const fmutest::LoadedFmu& fmu() {
  const fmutest::LoadedFmu& f = fmutest::loaded_fmu();
  EXPECT_EQ(f.error, "");
  return f;
}

TEST(Description, TheArchiveHoldsTheDescriptionAndTheBinariesAndXmllintAcceptsIt) {
  fmutest::UnpackedFmu unpacked(VARNHOLT_FMU_PATH);
  ASSERT_EQ(unpacked.error(), "");
  // Linux's four, and Windows' four when a cross-build handed them over.
  const std::vector<std::string> linux_only = {
      "modelDescription.xml", "binaries/linux64/Varnholt.so",
      "binaries/linux64/varnholt_fmi2_instance.so", "binaries/linux64/libvarnholt_host.so",
      "binaries/linux64/Varnholt_sfun.mexa64"};
  const std::vector<std::string> expected = fmutest::our_entries(2, unpacked.entries);
  // our_entries builds its list from the entries found, so its first five are also held against
  // the literal names above. It must return at least five, or the iterator range runs past its
  // end.
  EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 5), linux_only);
  EXPECT_EQ(unpacked.entries, expected);
  // No schema is passed, so xmllint checks only that the XML is well formed. It prints nothing for
  // such a file, hence the empty error output below.
  const testsupport::ProgramRun lint =
      testsupport::run_argv({"xmllint", "--noout", unpacked.dir() + "/modelDescription.xml"});
  EXPECT_EQ(lint.exit_code, 0) << lint.err;
  EXPECT_EQ(lint.err, "");
}

TEST(Description, ItObeysTheRulesOfFmi2) {
  const Description& d = fmu().description;
  EXPECT_EQ(d.root.at("fmiVersion"), "2.0");
  EXPECT_EQ(d.root.at("modelName"), "Varnholt");
  EXPECT_EQ(d.root.at("variableNamingConvention"), "structured");
  EXPECT_EQ(d.root.at("numberOfEventIndicators"), "0");
  ASSERT_EQ(d.root.at("guid").size(), 38u);
  for (const auto* interface : {&d.co_simulation, &d.model_exchange}) {
    EXPECT_EQ(interface->at("modelIdentifier"), "Varnholt");
    EXPECT_EQ(interface->at("canGetAndSetFMUstate"), "true");
    EXPECT_EQ(interface->at("canSerializeFMUstate"), "true");
    // It never calls the importer's allocateMemory or freeMemory.
    EXPECT_EQ(interface->at("canNotUseMemoryManagementFunctions"), "true");
  }
  // The categories it sends, by the reference FMUs' names (logging_test
  // checks that it sends no others).
  EXPECT_EQ(d.log_categories,
            (std::vector<std::string>{"logStatusError", "logCalls", "logEvents"}));
  EXPECT_EQ(d.co_simulation.at("canHandleVariableCommunicationStepSize"), "true");
  EXPECT_EQ(std::stod(d.default_experiment.at("startTime")), 0.0);
  // The comparison is exact: the text in the description needs enough digits to read back to the
  // same double as 2 * M_PI, and 6.283 would fail.
  EXPECT_EQ(std::stod(d.default_experiment.at("stopTime")), 2 * M_PI);
  EXPECT_EQ(std::stod(d.default_experiment.at("stepSize")), 0.01);

  // Value references are unique within a type, not across types: Real 3 and Boolean 3 may stand
  // side by side, but a second Real 3 makes insert return false.
  std::set<std::pair<std::string, unsigned>> references;
  std::set<std::string> names;
  std::vector<size_t> outputs, states, derivatives, calculated;
  for (const ScalarVariable& v : d.variables) {
    EXPECT_TRUE(references.insert({v.type, v.value_reference}).second)
        << v.name << ": value reference taken";
    EXPECT_TRUE(names.insert(v.name).second) << v.name << " twice";
    // An input needs a start value even when it gives no initial attribute. A variable that meets
    // neither this condition nor the next may go either way.
    const bool needs_start =
        v.initial == "exact" || v.initial == "approx" || v.causality == "input";
    const bool no_start = v.initial == "calculated" || v.causality == "independent";
    if (needs_start) {
      EXPECT_TRUE(v.has_start) << v.name << " needs a start value";
    }
    if (no_start) {
      EXPECT_FALSE(v.has_start) << v.name << " must not have a start value";
    }
    if (!v.unit.empty()) {
      EXPECT_NE(std::find(d.units.begin(), d.units.end(), v.unit), d.units.end())
          << v.name << ": unit " << v.unit;
    }
    if (v.causality == "output") outputs.push_back(v.index);
    if (v.causality == "output" && (v.initial == "calculated" || v.initial == "approx"))
      calculated.push_back(v.index);
    // derivative holds the one-based index of the state, with 0 for a variable that is no
    // derivative. A value of 5 therefore means variables[4], and the ASSERT keeps an index past
    // the end from being read.
    if (v.derivative != 0) {
      derivatives.push_back(v.index);
      states.push_back(static_cast<size_t>(v.derivative));
      ASSERT_LE(static_cast<size_t>(v.derivative), d.variables.size());
      const ScalarVariable& state = d.variables[static_cast<size_t>(v.derivative) - 1];
      EXPECT_EQ(state.type, "Real") << v.name;
      EXPECT_EQ(state.variability, "continuous") << v.name;
    }
  }
  // Besides collecting the indices, this checks that each unknown lists as many dependency kinds
  // as dependencies, since the two are paired by position.
  auto indices = [](const std::vector<fmutest::Unknown>& list) {
    std::vector<size_t> out;
    for (const auto& u : list) {
      out.push_back(u.index);
      EXPECT_EQ(u.dependencies.size(), u.kinds.size()) << "index " << u.index;
    }
    return out;
  };
  // The expected lists were filled while walking the variables in order, so equality proves that
  // nothing is missing or extra and also that the order is right.
  EXPECT_EQ(indices(d.outputs), outputs) << "every output, in index order";
  EXPECT_EQ(indices(d.derivatives), derivatives) << "every derivative, in state order";
  // derivatives is in index order. With the states ascending too, that order is also the state
  // order: derivatives 10, 11, 12 of states 7, 8, 9 pass, while 8, 7, 9 would not.
  EXPECT_TRUE(std::is_sorted(states.begin(), states.end()));
  // Initial unknowns: calculated outputs, derivatives and states, in index order.
  std::set<size_t> initial(calculated.begin(), calculated.end());
  // The set sorts the indices and merges duplicates. qd[1] is both an output and the derivative of
  // q[1], yet it may be listed only once. A state whose initial is exact is known from its start
  // value, so it is left out.
  initial.insert(derivatives.begin(), derivatives.end());
  for (size_t s : states)
    if (d.variables[s - 1].initial != "exact") initial.insert(s);
  EXPECT_EQ(indices(d.initial_unknowns), std::vector<size_t>(initial.begin(), initial.end()));
}

// Start values are compared as text, so h must be written 0.001; 1e-3 would fail although it is
// the same number.
TEST(Description, TheVariablesAreTheModelsWithTheirUnitsAndStartValues) {
  const struct {
    const char* name;
    const char* causality;
    const char* type;
    const char* unit;
    const char* start;  // null: none
  } expected[] = {
      {"K", "parameter", "Real", "1/s", "20"},
      {"q0[1]", "parameter", "Real", "rad", "0"},
      {"q0[3]", "parameter", "Real", "rad", "0"},
      {"h", "parameter", "Real", "s", "0.001"},
      {"use_target", "parameter", "Boolean", "", "false"},
      {"p_target[2]", "input", "Real", "m", "0"},
      {"v_target[3]", "input", "Real", "m/s", "0"},
      {"q[2]", "output", "Real", "rad", nullptr},
      {"qd[1]", "output", "Real", "rad/s", nullptr},
      {"p[3]", "output", "Real", "m", nullptr},
      {"p_ref[1]", "output", "Real", "m", nullptr},
      {"error", "output", "Real", "m", nullptr},
  };
  const Description& d = fmu().description;
  for (const auto& e : expected) {
    const ScalarVariable& v = d.variable(e.name);
    EXPECT_EQ(v.causality, e.causality) << e.name;
    EXPECT_EQ(v.type, e.type) << e.name;
    EXPECT_EQ(v.unit, e.unit) << e.name;
    EXPECT_EQ(v.has_start, e.start != nullptr) << e.name;
    // Comparing a std::string with a null pointer is undefined, so rows without a start value stop
    // at the has_start check.
    if (e.start) {
      EXPECT_EQ(v.start, e.start) << e.name;
    }
  }
  // der(q[i]) is qd[i].
  for (int i = 1; i <= 3; ++i)
    EXPECT_EQ(d.variable("qd[" + std::to_string(i) + "]").derivative,
              static_cast<long>(d.variable("q[" + std::to_string(i) + "]").index));
}

std::vector<std::string> lines_of_program(const std::vector<std::string>& argv) {
  const testsupport::ProgramRun run = testsupport::run_argv(argv);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return testsupport::lines_of(run.out);
}

// A library every Linux system has (the C and C++ runtimes), or, in a
// sanitizer build, the sanitizers' runtimes.
bool system_library(const std::string& name) {
  static const char* const kSystem[] = {"libc.so.",     "libm.so.",    "libstdc++.so.",
                                        "libgcc_s.so.", "libdl.so.",   "libpthread.so.",
                                        "ld-linux",     "libasan.so.", "libubsan.so."};
  // rfind from position 0 matches only a prefix. libc.so.6 passes through "libc.so.", while
  // libcrypto.so.3 does not. "ld-linux" has no ".so." because the loader's name goes on with the
  // architecture.
  for (const char* s : kSystem)
    if (name.rfind(s, 0) == 0) return true;
  return false;
}

TEST(Binaries, VarnholtSoExportsThe44FunctionsOnlyAndNeedsOnlySystemLibrariesOrItsOwn) {
  const fmutest::LoadedFmu& f = fmu();
  // The message is evaluated only when the check fails, so missing[0] is read only when there is
  // such an element.
  EXPECT_TRUE(f.missing.empty()) << f.missing.size() << " functions missing, the first "
                                 << f.missing[0];
  EXPECT_STREQ(f.api.fmi2GetVersion(), "2.0");
  EXPECT_STREQ(f.api.fmi2GetTypesPlatform(), "default");

  std::vector<std::string> exported;
  // nm prints address, kind and name. Undefined symbols have no address and would shift the
  // columns; --defined-only keeps them out.
  for (const std::string& line : lines_of_program({"nm", "-D", "--defined-only", f.library_path})) {
    std::istringstream fields(line);
    std::string address, kind, name;
    fields >> address >> kind >> name;
    exported.push_back(name);
  }
  // The missing list above shows that the expected functions are there; the count shows that no
  // further one is, not even one whose name starts with fmi2.
  EXPECT_EQ(exported.size(), 44u);
  for (const std::string& name : exported)
    EXPECT_EQ(name.rfind("fmi2", 0), 0u) << name << " is exported";

  // The loader needs nothing of ours; what it loads, the host at most, found
  // beside itself.
  const std::string binaries = f.dir + "/binaries/linux64/";
  for (const char* file : {"Varnholt.so", "varnholt_fmi2_instance.so", "libvarnholt_host.so",
                           "Varnholt_sfun.mexa64"}) {
    for (const std::string& line : lines_of_program({"readelf", "-d", binaries + file})) {
      // The searched text is 17 characters long, so the name starts at open + 17 and ends before
      // the closing bracket: "Shared library: [libm.so.6]" gives libm.so.6. Lines about other
      // dynamic entries are skipped.
      const size_t open = line.find("Shared library: ["), close = line.rfind(']');
      if (open == std::string::npos) continue;
      const std::string needed = line.substr(open + 17, close - open - 17);
      const bool ours_allowed = std::string(file) != "Varnholt.so";
      EXPECT_TRUE(system_library(needed) || (ours_allowed && needed == "libvarnholt_host.so"))
          << file << " needs " << needed;
    }
  }
  // A file with no search path at all leaves origin false and fails. The brackets are part of the
  // searched text, so $ORIGIN must be the whole path: [$ORIGIN:/opt/lib] would not do.
  for (const char* file : {"varnholt_fmi2_instance.so", "Varnholt_sfun.mexa64"}) {
    bool origin = false;
    for (const std::string& line : lines_of_program({"readelf", "-d", binaries + file}))
      if (line.find("(RUNPATH)") != std::string::npos || line.find("(RPATH)") != std::string::npos)
        origin = line.find("[$ORIGIN]") != std::string::npos;
    EXPECT_TRUE(origin) << file << " finds the host library beside itself";
  }
}

// Every file of the process mapped from a path ending in /`file`: what the
// loader holds in any of its namespaces (the dynamic loader's own list shows
// only the caller's).
std::set<std::string> mapped_paths_of(const std::string& file) {
  // A library has several mappings, one line each, which the set folds into one path. Lines
  // without a slash, such as the heap's, have no file behind them.
  std::ifstream maps("/proc/self/maps");
  std::set<std::string> paths;
  // The leading slash makes the whole file name match: /x/my_libvarnholt_host.so is not taken for
  // libvarnholt_host.so.
  const std::string name = "/" + file;
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash == std::string::npos) continue;
    const std::string path = line.substr(slash);
    if (path.size() >= name.size() &&
        path.compare(path.size() - name.size(), name.size(), name) == 0)
      paths.insert(path);
  }
  return paths;
}

// The instance has to stay alive while the maps are read, since the libraries loaded for it are
// what is looked up.
TEST(Binaries, TheHostAndTheModelLibraryAreLoadedFromTheUnpackedFmu) {
  fmutest::Instance instance(fmi2CoSimulation);  // loads the model library
  ASSERT_NE(instance.c(), nullptr) << instance.log_text();
  const std::string binaries = fmu().dir + "/binaries/linux64/";
  for (const char* file :
       {"varnholt_fmi2_instance.so", "libvarnholt_host.so", "Varnholt_sfun.mexa64"}) {
    const std::set<std::string> paths = mapped_paths_of(file);
    // Comparing whole sets catches both a library that was not loaded, which gives an empty set,
    // and a second copy mapped from another directory.
    EXPECT_EQ(paths, std::set<std::string>{binaries + file}) << file;
  }
}

}  // namespace
