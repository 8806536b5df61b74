// The 3.0 test importer: unpacking, reading the description, loading, instances.
#include "tests/fmu3/importer3.h"

#include <gtest/gtest.h>

#include "tests/fmu/importer_core.h"

namespace fmutest3 {

namespace {

using fmutest::XmlElement;

Variable variable_of(const XmlElement& node) {
  Variable v;
  v.element = node.name;
  v.name = node.attribute("name");
  v.causality = node.attribute("causality");
  v.variability = node.attribute("variability");
  v.initial = node.attribute("initial");
  v.unit = node.attribute("unit");
  v.start = node.attribute("start");
  v.value_reference = static_cast<unsigned>(std::stoul(node.attribute("valueReference")));
  if (node.attributes.count("derivative")) {
    v.has_derivative = true;
    v.derivative = static_cast<unsigned>(std::stoul(node.attribute("derivative")));
  }
  for (const XmlElement& d : node.children)
    if (d.name == "Dimension")
      v.dimension = static_cast<unsigned>(std::stoul(d.attribute("start")));
  return v;
}

Description parse(const std::string& xml, std::string* error) {
  Description d;
  XmlElement root;
  if (!fmutest::read_xml(xml, &root, error)) {
    *error = "modelDescription.xml: " + *error;
    return d;
  }
  d.root = root.attributes;
  for (const XmlElement& n : root.children) {
    if (n.name == "CoSimulation") d.co_simulation = n.attributes;
    if (n.name == "ModelExchange") d.model_exchange = n.attributes;
    if (n.name == "UnitDefinitions")
      for (const XmlElement& u : n.children)
        if (u.name == "Unit") d.units.push_back(u.attribute("name"));
    if (n.name == "LogCategories")
      for (const XmlElement& c : n.children)
        if (c.name == "Category") d.log_categories.push_back(c.attribute("name"));
    if (n.name == "ModelVariables")
      for (const XmlElement& v : n.children) d.variables.push_back(variable_of(v));
    if (n.name == "ModelStructure")
      for (const XmlElement& u : n.children) {
        const unsigned ref = static_cast<unsigned>(std::stoul(u.attribute("valueReference")));
        if (u.name == "Output") d.outputs.push_back(ref);
        if (u.name == "ContinuousStateDerivative") d.derivatives.push_back(ref);
        if (u.name == "InitialUnknown") d.initial_unknowns.push_back(ref);
      }
  }
  return d;
}

std::string g_fmu_path = VARNHOLT_FMU3_PATH;

LoadedFmu* load() {
  auto* fmu = new LoadedFmu;
  fmu->unpacked = std::make_unique<fmutest::UnpackedFmu>(g_fmu_path);
  if (!fmu->unpacked->error().empty()) {
    fmu->error = fmu->unpacked->error();
    return fmu;
  }
  const std::string dir = fmu->unpacked->dir();
  fmu->xml = fmutest::file_text(dir + "/modelDescription.xml");
  fmu->description = parse(fmu->xml, &fmu->error);
  fmu->library_path = fmutest::fmu_library_path(dir, 3, "Varnholt");
  static fmutest::FmuLibrary library;
  if (!library.open(fmu->library_path)) {
    fmu->error = library.error();
    return fmu;
  }
  FMUTEST_RESOLVE_ALL(FMUTEST3_FUNCTIONS, library, fmu->api, fmu->missing);
#define FMUTEST3_COUNT(name) +1
  constexpr size_t kListed = 0 FMUTEST3_FUNCTIONS(FMUTEST3_COUNT);
#undef FMUTEST3_COUNT
  fmu->resolved = kListed - fmu->missing.size();
  return fmu;
}

}  // namespace

void use_fmu(const std::string& path) { g_fmu_path = path; }

const Variable& Description::variable(const std::string& name) const {
  for (const Variable& v : variables)
    if (v.name == name) return v;
  ADD_FAILURE() << "no variable " << name;
  static const Variable none;
  return none;
}

const LoadedFmu& loaded_fmu() {
  static const LoadedFmu* fmu = load();  // kept for the process, as importers keep a library
  return *fmu;
}

Instance::Instance(Interface type, bool logging_on, const char* token) {
  const LoadedFmu& fmu = loaded_fmu();
  if (!fmu.error.empty() || !fmu.missing.empty()) {
    ADD_FAILURE() << "the FMU did not load: " << fmu.error;
    return;
  }
  const std::string own = fmu.description.root.at("instantiationToken");
  const std::string resources = "file://" + fmu.unpacked->dir() + "/resources/";
  if (type == Interface::kCoSimulation)
    c_ = fmu.api.fmi3InstantiateCoSimulation("importer", token ? token : own.c_str(),
                                             resources.c_str(), false, logging_on, false, false,
                                             nullptr, 0, this, &Instance::logger, nullptr);
  else
    c_ = fmu.api.fmi3InstantiateModelExchange("importer", token ? token : own.c_str(),
                                              resources.c_str(), false, logging_on, this,
                                              &Instance::logger);
}

Instance::~Instance() {
  if (c_) api().fmi3FreeInstance(c_);
}

void Instance::logger(fmi3InstanceEnvironment env, fmi3Status status, fmi3String category,
                      fmi3String message) {
  static_cast<Instance*>(env)->log_.push_back(
      {status, category ? category : "", message ? message : ""});
}

std::string Instance::log_text() const {
  std::string out;
  for (const LogEntry& e : log_) out += "[" + e.category + "] " + e.message + "\n";
  return out;
}

fmi3Status Instance::start(const std::map<std::string, std::vector<double>>& values, double stop) {
  fmi3Status s = api().fmi3EnterInitializationMode(c_, false, 0.0, 0.0, true, stop);
  for (const auto& [name, v] : values) {
    const fmi3ValueReference ref = loaded_fmu().description.variable(name).value_reference;
    if (s == fmi3OK) s = api().fmi3SetFloat64(c_, &ref, 1, v.data(), v.size());
  }
  if (s == fmi3OK) s = api().fmi3ExitInitializationMode(c_);
  return s;
}

std::string Instance::serialized_state() {
  fmi3FMUState state = nullptr;
  size_t size = 0;
  EXPECT_EQ(api().fmi3GetFMUState(c_, &state), fmi3OK) << log_text();
  EXPECT_EQ(api().fmi3SerializedFMUStateSize(c_, state, &size), fmi3OK) << log_text();
  std::string bytes(size, '\0');
  EXPECT_EQ(api().fmi3SerializeFMUState(c_, state, reinterpret_cast<fmi3Byte*>(bytes.data()), size),
            fmi3OK);
  EXPECT_EQ(api().fmi3FreeFMUState(c_, &state), fmi3OK);
  return bytes;
}

fmi3Status Instance::restore(const std::string& bytes) {
  fmi3FMUState state = nullptr;
  fmi3Status s = api().fmi3DeserializeFMUState(c_, reinterpret_cast<const fmi3Byte*>(bytes.data()),
                                               bytes.size(), &state);
  if (s == fmi3OK) s = api().fmi3SetFMUState(c_, state);
  if (state) api().fmi3FreeFMUState(c_, &state);
  return s;
}

std::vector<double> trace_row(Instance* instance) {
  const Description& d = loaded_fmu().description;
  std::vector<fmi3ValueReference> refs;
  for (const char* name : {"time", "q", "qd", "p", "p_ref", "error"})
    refs.push_back(d.variable(name).value_reference);
  std::vector<double> row(fmutest::kTraceWidth);
  EXPECT_EQ(instance->api().fmi3GetFloat64(instance->c(), refs.data(), refs.size(), row.data(),
                                           row.size()),
            fmi3OK)
      << instance->log_text();
  return row;
}

}  // namespace fmutest3
