// The 3.0 test importer: unpacking, reading the description, loading, instances.
#include "tests/fmu3/importer3.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>

namespace fmutest3 {

namespace {

std::map<std::string, std::string> attributes(xmlNode* node) {
  std::map<std::string, std::string> out;
  for (xmlAttr* a = node->properties; a; a = a->next) {
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<xmlNode*>(a));
    out[reinterpret_cast<const char*>(a->name)] = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
  }
  return out;
}

bool named(xmlNode* node, const char* name) {
  return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

Variable variable_of(xmlNode* node) {
  auto a = attributes(node);
  Variable v;
  v.element = reinterpret_cast<const char*>(node->name);
  v.name = a["name"];
  v.causality = a["causality"];
  v.variability = a["variability"];
  v.initial = a["initial"];
  v.unit = a["unit"];
  v.start = a["start"];
  v.value_reference = static_cast<unsigned>(std::stoul(a["valueReference"]));
  if (a.count("derivative")) {
    v.has_derivative = true;
    v.derivative = static_cast<unsigned>(std::stoul(a["derivative"]));
  }
  for (xmlNode* d = node->children; d; d = d->next)
    if (named(d, "Dimension")) v.dimension = static_cast<unsigned>(std::stoul(attributes(d)["start"]));
  return v;
}

Description parse(const std::string& xml, std::string* error) {
  Description d;
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "modelDescription.xml", nullptr,
                              XML_PARSE_NONET);
  if (!doc) {
    *error = "modelDescription.xml is not well-formed XML";
    return d;
  }
  xmlNode* root = xmlDocGetRootElement(doc);
  d.root = attributes(root);
  for (xmlNode* n = root->children; n; n = n->next) {
    if (named(n, "CoSimulation")) d.co_simulation = attributes(n);
    if (named(n, "ModelExchange")) d.model_exchange = attributes(n);
    if (named(n, "UnitDefinitions"))
      for (xmlNode* u = n->children; u; u = u->next)
        if (named(u, "Unit")) d.units.push_back(attributes(u)["name"]);
    if (named(n, "LogCategories"))
      for (xmlNode* c = n->children; c; c = c->next)
        if (named(c, "Category")) d.log_categories.push_back(attributes(c)["name"]);
    if (named(n, "ModelVariables"))
      for (xmlNode* v = n->children; v; v = v->next)
        if (v->type == XML_ELEMENT_NODE) d.variables.push_back(variable_of(v));
    if (named(n, "ModelStructure"))
      for (xmlNode* u = n->children; u; u = u->next) {
        if (u->type != XML_ELEMENT_NODE) continue;
        const unsigned ref = static_cast<unsigned>(std::stoul(attributes(u)["valueReference"]));
        if (named(u, "Output")) d.outputs.push_back(ref);
        if (named(u, "ContinuousStateDerivative")) d.derivatives.push_back(ref);
        if (named(u, "InitialUnknown")) d.initial_unknowns.push_back(ref);
      }
  }
  xmlFreeDoc(doc);
  return d;
}

LoadedFmu* load() {
  auto* fmu = new LoadedFmu;
  fmu->unpacked = std::make_unique<fmutest::UnpackedFmu>(VARNHOLT_FMU3_PATH);
  if (!fmu->unpacked->error().empty()) {
    fmu->error = fmu->unpacked->error();
    return fmu;
  }
  const std::string dir = fmu->unpacked->dir();
  fmu->xml = testsupport::read_file(dir + "/modelDescription.xml");
  fmu->description = parse(fmu->xml, &fmu->error);
  fmu->library_path = dir + "/binaries/x86_64-linux/Varnholt.so";
  void* library = dlopen(fmu->library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fmu->error = std::string("dlopen: ") + dlerror();
    return fmu;
  }
#define FMUTEST3_RESOLVE(name)                                                        \
  fmu->api.name = reinterpret_cast<decltype(fmu->api.name)>(dlsym(library, #name));  \
  if (fmu->api.name)                                                                  \
    ++fmu->resolved;                                                                  \
  else                                                                                \
    fmu->missing.push_back(#name);
  FMUTEST3_FUNCTIONS(FMUTEST3_RESOLVE)
#undef FMUTEST3_RESOLVE
  return fmu;
}

}  // namespace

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
    c_ = fmu.api.fmi3InstantiateCoSimulation("importer", token ? token : own.c_str(), resources.c_str(), false,
                                             logging_on, false, false, nullptr, 0, this, &Instance::logger,
                                             nullptr);
  else
    c_ = fmu.api.fmi3InstantiateModelExchange("importer", token ? token : own.c_str(), resources.c_str(), false,
                                              logging_on, this, &Instance::logger);
}

Instance::~Instance() {
  if (c_) api().fmi3FreeInstance(c_);
}

void Instance::logger(fmi3InstanceEnvironment env, fmi3Status status, fmi3String category, fmi3String message) {
  static_cast<Instance*>(env)->log_.push_back({status, category ? category : "", message ? message : ""});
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
  EXPECT_EQ(api().fmi3SerializeFMUState(c_, state, reinterpret_cast<fmi3Byte*>(bytes.data()), size), fmi3OK);
  EXPECT_EQ(api().fmi3FreeFMUState(c_, &state), fmi3OK);
  return bytes;
}

fmi3Status Instance::restore(const std::string& bytes) {
  fmi3FMUState state = nullptr;
  fmi3Status s =
      api().fmi3DeserializeFMUState(c_, reinterpret_cast<const fmi3Byte*>(bytes.data()), bytes.size(), &state);
  if (s == fmi3OK) s = api().fmi3SetFMUState(c_, state);
  if (state) api().fmi3FreeFMUState(c_, &state);
  return s;
}

std::vector<double> trace_row(Instance* instance) {
  const Description& d = loaded_fmu().description;
  std::vector<fmi3ValueReference> refs;
  for (const char* name : {"time", "q", "qd", "p", "p_ref", "error"}) refs.push_back(d.variable(name).value_reference);
  std::vector<double> row(fmutest::kTraceWidth);
  EXPECT_EQ(instance->api().fmi3GetFloat64(instance->c(), refs.data(), refs.size(), row.data(), row.size()), fmi3OK)
      << instance->log_text();
  return row;
}

}  // namespace fmutest3
