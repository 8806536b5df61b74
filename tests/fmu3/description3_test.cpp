// The 3.0 FMU as an importer finds it: the archive's entries, every function
// of the interface resolved (and nothing of 2.0), a description that xmllint
// reads and that describes the 2.0 FMU's variables as arrays.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/fmu/importer.h"
#include "tests/fmu3/importer3.h"

namespace {

using fmutest3::loaded_fmu;

TEST(Fmu3Description, TheArchiveHoldsTheDescriptionAndTheBinariesAndEveryFunctionResolves) {
  const fmutest3::LoadedFmu& fmu = loaded_fmu();
  ASSERT_EQ(fmu.error, "");
  // Linux's four first; the other platforms' that cross-builds handed over.
  const std::vector<std::string> expected = fmutest::our_entries(3, fmu.unpacked->entries);
  EXPECT_EQ(std::vector<std::string>(expected.begin(), expected.begin() + 5),
            (std::vector<std::string>{"modelDescription.xml", "binaries/x86_64-linux/Varnholt.so",
                                      "binaries/x86_64-linux/varnholt_fmi3_instance.so",
                                      "binaries/x86_64-linux/libvarnholt_host.so",
                                      "binaries/x86_64-linux/Varnholt_sfun.mexa64"}));
  EXPECT_EQ(fmu.unpacked->entries, expected);
  EXPECT_TRUE(fmu.missing.empty()) << fmu.missing.front();
  EXPECT_EQ(fmu.resolved, 75u);
  EXPECT_STREQ(fmu.api.fmi3GetVersion(), "3.0");
  // The 2.0 face inside the instance library is its own: nothing of it is
  // exported, by the loader or by the instance library.
  void* library = dlopen(fmu.library_path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  for (const char* name : {"fmi2Instantiate", "fmi2DoStep", "fmi2GetTypesPlatform"})
    EXPECT_EQ(dlsym(library, name), nullptr) << name;
  dlclose(library);
}

TEST(Fmu3Description, XmllintReadsTheDescription) {
  const std::string path = loaded_fmu().unpacked->dir() + "/modelDescription.xml";
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
}

TEST(Fmu3Description, TheVariablesAreTheArraysOfThe2FmusScalars) {
  const fmutest3::Description& d = loaded_fmu().description;
  const fmutest::Description& d2 = fmutest::loaded_fmu().description;
  EXPECT_EQ(d.root.at("fmiVersion"), "3.0");
  EXPECT_EQ(d.root.at("instantiationToken"), d2.root.at("guid"));
  EXPECT_NE(d.root.at("description").find("never returns early"), std::string::npos);
  EXPECT_EQ(d.co_simulation.at("modelIdentifier"), "Varnholt");
  EXPECT_EQ(d.model_exchange.at("modelIdentifier"), "Varnholt");
  EXPECT_EQ(d.co_simulation.at("canHandleVariableCommunicationStepSize"), "true");
  EXPECT_EQ(d.co_simulation.at("mightReturnEarlyFromDoStep"), "false");
  for (const auto* interface : {&d.co_simulation, &d.model_exchange}) {
    EXPECT_EQ(interface->at("canGetAndSetFMUState"), "true");
    EXPECT_EQ(interface->at("canSerializeFMUState"), "true");
  }
  EXPECT_EQ(d.units, d2.units);
  EXPECT_EQ(d.log_categories, d2.log_categories);

  struct Expected {
    const char* name;
    const char* element;
    unsigned dimension;
    const char* causality;
    const char* unit;
  };
  const Expected expected[] = {
      {"time", "Float64", 1, "independent", "s"},    {"K", "Float64", 1, "parameter", "1/s"},
      {"q0", "Float64", 3, "parameter", "rad"},      {"h", "Float64", 1, "parameter", "s"},
      {"use_target", "Boolean", 1, "parameter", ""}, {"p_target", "Float64", 3, "input", "m"},
      {"v_target", "Float64", 3, "input", "m/s"},    {"q", "Float64", 3, "output", "rad"},
      {"qd", "Float64", 3, "output", "rad/s"},       {"p", "Float64", 3, "output", "m"},
      {"p_ref", "Float64", 3, "output", "m"},        {"error", "Float64", 1, "output", "m"},
  };
  ASSERT_EQ(d.variables.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const fmutest3::Variable& v = d.variables[i];
    const Expected& e = expected[i];
    SCOPED_TRACE(e.name);
    EXPECT_EQ(v.name, e.name);
    EXPECT_EQ(v.element, e.element);
    EXPECT_EQ(v.dimension, e.dimension);
    EXPECT_EQ(v.causality, e.causality);
    EXPECT_EQ(v.unit, e.unit);
    // The array's value reference is its first element's in the 2.0
    // description, and its elements follow it there.
    for (unsigned k = 0; k < v.dimension; ++k) {
      const std::string element =
          v.dimension == 1 ? v.name : v.name + "[" + std::to_string(k + 1) + "]";
      EXPECT_EQ(d2.vr(element), v.value_reference + k) << element;
    }
    if (v.causality == "parameter" || v.causality == "input") {
      EXPECT_FALSE(v.start.empty());
    } else {
      EXPECT_TRUE(v.start.empty());
    }
  }
  const fmutest3::Variable& qd = d.variable("qd");
  ASSERT_TRUE(qd.has_derivative);
  EXPECT_EQ(qd.derivative, d.variable("q").value_reference);
  EXPECT_EQ(d.variable("q0").start, "0 0 0");

  // Every output, the states and their derivatives among them, is an initial unknown.
  const std::vector<unsigned> outputs{13, 16, 19, 22, 25};
  EXPECT_EQ(d.outputs, outputs);
  EXPECT_EQ(d.derivatives, std::vector<unsigned>{16});
  EXPECT_EQ(d.initial_unknowns, outputs);
}

}  // namespace
