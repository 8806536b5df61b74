// The test importer: reading the description, loading, instances.
#include "tests/fmu/importer.h"

#include <gtest/gtest.h>
#include <stdarg.h>

#include <cstdio>
#include <sstream>

namespace fmutest {

namespace {

// Stream extraction skips any run of whitespace, so "1 2  5" gives three entries and an empty or
// blank attribute gives an empty vector, not one empty word.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::vector<Unknown> unknowns(const XmlElement& list) {
  std::vector<Unknown> out;
  for (const XmlElement& n : list.children) {
    if (n.name != "Unknown") continue;
    Unknown u;
    // A missing or non-numeric index makes std::stoul throw, since attribute() gives an empty
    // string for an absent key.
    u.index = std::stoul(n.attribute("index"));
    // Presence is recorded apart from the words because both cases leave the list empty: in FMI an
    // absent dependencies attribute means the unknown may depend on everything, an empty one that
    // it depends on nothing.
    u.has_dependencies = n.attributes.count("dependencies") != 0;
    u.has_kinds = n.attributes.count("dependenciesKind") != 0;
    u.dependencies = words(n.attribute("dependencies"));
    u.kinds = words(n.attribute("dependenciesKind"));
    out.push_back(u);
  }
  return out;
}

ScalarVariable scalar_variable(const XmlElement& node, size_t index) {
  ScalarVariable v;
  v.index = index;
  v.name = node.attribute("name");
  v.value_reference = static_cast<unsigned>(std::stoul(node.attribute("valueReference")));
  // FMI 2.0 lets a variable omit causality and variability; the standard's defaults are filled in
  // here so that callers can compare the strings directly.
  v.causality = node.attributes.count("causality") ? node.attribute("causality") : "local";
  v.variability =
      node.attributes.count("variability") ? node.attribute("variability") : "continuous";
  v.initial = node.attribute("initial");
  v.description = node.attribute("description");
  for (const XmlElement& t : node.children) {
    v.type = t.name;
    v.unit = t.attribute("unit");
    v.has_start = t.attributes.count("start") != 0;
    v.start = t.attribute("start");
    // Stays 0 when the attribute is absent, which cannot be mistaken for a state because variable
    // indices start at 1.
    if (t.attributes.count("derivative")) v.derivative = std::stol(t.attribute("derivative"));
  }
  // The loop lets the last child win, so any count but one replaces the type with text such as "(2
  // type elements)", which equals no FMI type name and shows up in a comparison.
  if (node.children.size() != 1)
    v.type = "(" + std::to_string(node.children.size()) + " type elements)";
  return v;
}

// Read once, when load() runs; changing it later has no effect on the FMU already loaded.
std::string g_fmu_path = VARNHOLT_FMU_PATH;

// Each stage needs the one before: the folder gives the XML, the XML the model identifier, and
// that the library path. An early return leaves every slot of the Api null, which the Instance
// constructor checks for.
LoadedFmu* load() {
  auto* f = new LoadedFmu;  // kept for the process, as the loaded library is
  // Static so that the unpacked folder stays in place until the process exits; a local object
  // would remove it on return, while instances still need its resources.
  static UnpackedFmu unpacked(g_fmu_path);
  if (!unpacked.error().empty()) {
    f->error = unpacked.error();
    return f;
  }
  f->dir = unpacked.dir();
  f->xml = file_text(f->dir + "/modelDescription.xml");
  std::string error;
  f->description = parse_description(f->xml, &error);
  if (!error.empty()) {
    f->error = "modelDescription.xml: " + error;
    return f;
  }
  // The name comes from the CoSimulation element even for model exchange instances, as one library
  // serves both. On x86-64 Linux the path is <dir>/binaries/linux64/<modelIdentifier>.so.
  f->library_path = fmu_library_path(f->dir, 2, f->description.co_simulation["modelIdentifier"]);
  static FmuLibrary library;
  if (!library.open(f->library_path)) {
    f->error = library.error();
    return f;
  }
  // A function that is not found does not set the error: its slot stays null and its name goes to
  // the missing list, which a caller has to look at itself.
  FMUTEST_RESOLVE_ALL(FMUTEST2_FUNCTIONS, library, f->api, f->missing);
  return f;
}

}  // namespace

const ScalarVariable& Description::variable(const std::string& name) const {
  for (const ScalarVariable& v : variables)
    if (v.name == name) return v;
  ADD_FAILURE() << "no variable " << name;
  // ADD_FAILURE does not stop the test, so callers still need a valid reference; vr() then gives
  // value reference 0, the default.
  static ScalarVariable none;
  return none;
}

// The error string is written only on failure and never cleared here, so the caller must pass an
// empty one to tell success by it, as load() does.
Description parse_description(const std::string& xml, std::string* error) {
  Description d;
  XmlElement root;
  if (!read_xml(xml, &root, error)) return d;
  if (root.name != "fmiModelDescription") {
    *error = "the root is not fmiModelDescription";
    return d;
  }
  d.root = root.attributes;
  for (const XmlElement& n : root.children) {
    if (n.name == "CoSimulation") d.co_simulation = n.attributes;
    if (n.name == "ModelExchange") d.model_exchange = n.attributes;
    if (n.name == "DefaultExperiment") d.default_experiment = n.attributes;
    if (n.name == "LogCategories")
      for (const XmlElement& c : n.children)
        if (c.name == "Category") d.log_categories.push_back(c.attribute("name"));
    if (n.name == "UnitDefinitions")
      for (const XmlElement& u : n.children)
        if (u.name == "Unit") d.units.push_back(u.attribute("name"));
    if (n.name == "ModelVariables") {
      // Counts ScalarVariable elements only, from 1, which is the numbering that the derivative
      // attribute and the indices in ModelStructure refer to.
      size_t index = 0;
      for (const XmlElement& v : n.children)
        if (v.name == "ScalarVariable") d.variables.push_back(scalar_variable(v, ++index));
    }
    if (n.name == "ModelStructure")
      for (const XmlElement& s : n.children) {
        if (s.name == "Outputs") d.outputs = unknowns(s);
        if (s.name == "Derivatives") d.derivatives = unknowns(s);
        if (s.name == "InitialUnknowns") d.initial_unknowns = unknowns(s);
      }
  }
  return d;
}

void use_fmu(const std::string& path) { g_fmu_path = path; }

const LoadedFmu& loaded_fmu() {
  // Initialized once, even with several threads calling at the same time. A failed load is kept as
  // well, and each later call returns the same error without a retry.
  static LoadedFmu* f = load();
  return *f;
}

// --- instances ----------------------------------------------------------------

void Instance::logger(fmi2ComponentEnvironment env, fmi2String, fmi2Status status,
                      fmi2String category, fmi2String message, ...) {
  // vsnprintf cuts a longer message to 4095 characters and still terminates it.
  char text[4096];
  va_list args;
  va_start(args, message);
  std::vsnprintf(text, sizeof text, message, args);
  va_end(args);
  // The environment pointer is the Instance that the constructor put in callbacks_. The append
  // takes no lock, so one instance's messages must not arrive from two threads at once.
  static_cast<Instance*>(env)->log_.push_back({status, category ? category : "", text});
}

Instance::Instance(fmi2Type type, const std::string& name, const char* guid, bool logging_on)
    : type_(type) {
  // The FMU is handed a pointer to this member, so it has to live, at the same address, as long as
  // the instance; that is one reason copying is deleted. The allocation and step-finished
  // callbacks are left null.
  callbacks_ = {&Instance::logger, nullptr, nullptr, nullptr, this};
  const LoadedFmu& f = loaded_fmu();
  // Returning here leaves c_ null; users check c() before calling anything, and the destructor
  // then skips the free.
  if (!f.error.empty() || !f.api.fmi2Instantiate) {
    ADD_FAILURE() << "the FMU is not loaded: " << f.error;
    return;
  }
  const std::string own_guid = f.description.root.at("guid");
  const std::string resources = "file://" + f.dir + "/resources";
  c_ = f.api.fmi2Instantiate(name.c_str(), type, guid ? guid : own_guid.c_str(), resources.c_str(),
                             &callbacks_, fmi2False, logging_on ? fmi2True : fmi2False);
}

Instance::~Instance() {
  // Runs before the members are destroyed, so messages logged while freeing still reach a live
  // log_ and callbacks_.
  if (c_) api().fmi2FreeInstance(c_);
}

std::string Instance::log_text() const {
  std::string out;
  for (const LogEntry& e : log_) out += e.message + "\n";
  return out;
}

fmi2Status Instance::start(const std::map<std::string, double>& reals,
                           const std::map<std::string, bool>& booleans, double stop_time) {
  return start_with(reals, booleans, fmi2True, stop_time);
}

fmi2Status Instance::start_without_stop_time(const std::map<std::string, double>& reals) {
  return start_with(reals, {}, fmi2False, 0);
}

// Values are set between entering and leaving initialization mode, where FMI allows parameters to
// change. Any status but fmi2OK, a warning included, ends the sequence at once and leaves the
// instance in the mode it had reached.
fmi2Status Instance::start_with(const std::map<std::string, double>& reals,
                                const std::map<std::string, bool>& booleans,
                                fmi2Boolean stop_defined, double stop_time) {
  const Description& d = loaded_fmu().description;
  fmi2Status s = api().fmi2SetupExperiment(c_, fmi2False, 0, 0, stop_defined, stop_time);
  if (s != fmi2OK) return s;
  if ((s = api().fmi2EnterInitializationMode(c_)) != fmi2OK) return s;
  for (const auto& [name, value] : reals) {
    const fmi2ValueReference ref = d.vr(name);
    if ((s = api().fmi2SetReal(c_, &ref, 1, &value)) != fmi2OK) return s;
  }
  for (const auto& [name, value] : booleans) {
    const fmi2ValueReference ref = d.vr(name);
    const fmi2Boolean b = value ? fmi2True : fmi2False;
    if ((s = api().fmi2SetBoolean(c_, &ref, 1, &b)) != fmi2OK) return s;
  }
  return api().fmi2ExitInitializationMode(c_);
}

double Instance::real(const std::string& name) {
  const fmi2ValueReference ref = loaded_fmu().description.vr(name);
  double v = 0;
  EXPECT_EQ(api().fmi2GetReal(c_, &ref, 1, &v), fmi2OK) << name << "\n" << log_text();
  return v;
}

fmi2Status Instance::set_real(const std::string& name, double value) {
  const fmi2ValueReference ref = loaded_fmu().description.vr(name);
  return api().fmi2SetReal(c_, &ref, 1, &value);
}

std::string Instance::serialized_state() {
  fmi2FMUstate state = nullptr;
  EXPECT_EQ(api().fmi2GetFMUstate(c_, &state), fmi2OK) << log_text();
  size_t size = 0;
  EXPECT_EQ(api().fmi2SerializedFMUstateSize(c_, state, &size), fmi2OK) << log_text();
  // The buffer has to be exactly the size just asked for from this same state, so the state is
  // held until its bytes are written.
  std::string bytes(size, '\0');
  EXPECT_EQ(api().fmi2SerializeFMUstate(c_, state, bytes.data(), size), fmi2OK) << log_text();
  EXPECT_EQ(api().fmi2FreeFMUstate(c_, &state), fmi2OK);
  // FMI requires the free call to reset the caller's pointer to null.
  EXPECT_EQ(state, nullptr);
  return bytes;
}

fmi2Status Instance::restore(const std::string& bytes) {
  fmi2FMUstate state = nullptr;
  fmi2Status s = api().fmi2DeSerializeFMUstate(c_, bytes.data(), bytes.size(), &state);
  if (s != fmi2OK) return s;
  s = api().fmi2SetFMUstate(c_, state);
  // The temporary state is freed whether or not setting it worked; the status returned is that of
  // the set, and the free's is dropped.
  api().fmi2FreeFMUstate(c_, &state);
  return s;
}

std::vector<double> trace_row(Instance* instance) {
  std::vector<fmi2ValueReference> refs;
  for (const char* name : kTraceColumns) refs.push_back(loaded_fmu().description.vr(name));
  // One fmi2GetReal call reads all 14 columns, so a row's values belong to the same moment. The
  // buffer's width and the references both come from kTraceColumns and therefore agree.
  std::vector<double> row(kTraceWidth);
  EXPECT_EQ(instance->api().fmi2GetReal(instance->c(), refs.data(), refs.size(), row.data()),
            fmi2OK)
      << instance->log_text();
  return row;
}

}  // namespace fmutest
