// The test importer: unpacking, reading the description, loading, instances.
#include "tests/fmu/importer.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdarg.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fmutest {

namespace {

namespace fs = std::filesystem;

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

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

std::vector<Unknown> unknowns(xmlNode* list) {
  std::vector<Unknown> out;
  for (xmlNode* n = list->children; n; n = n->next) {
    if (!named(n, "Unknown")) continue;
    auto a = attributes(n);
    Unknown u;
    u.index = std::stoul(a["index"]);
    u.has_dependencies = a.count("dependencies") != 0;
    u.has_kinds = a.count("dependenciesKind") != 0;
    u.dependencies = words(a["dependencies"]);
    u.kinds = words(a["dependenciesKind"]);
    out.push_back(u);
  }
  return out;
}

ScalarVariable scalar_variable(xmlNode* node, size_t index) {
  auto a = attributes(node);
  ScalarVariable v;
  v.index = index;
  v.name = a["name"];
  v.value_reference = static_cast<unsigned>(std::stoul(a["valueReference"]));
  v.causality = a.count("causality") ? a["causality"] : "local";
  v.variability = a.count("variability") ? a["variability"] : "continuous";
  v.initial = a["initial"];
  v.description = a["description"];
  int children = 0;
  for (xmlNode* t = node->children; t; t = t->next) {
    if (t->type != XML_ELEMENT_NODE) continue;
    ++children;
    v.type = reinterpret_cast<const char*>(t->name);
    auto ta = attributes(t);
    v.unit = ta["unit"];
    v.has_start = ta.count("start") != 0;
    v.start = ta["start"];
    if (ta.count("derivative")) v.derivative = std::stol(ta["derivative"]);
  }
  if (children != 1) v.type = "(" + std::to_string(children) + " type elements)";
  return v;
}

template <class F>
void resolve(void* library, const char* name, F* slot, std::vector<std::string>* missing) {
  *slot = reinterpret_cast<F>(dlsym(library, name));
  if (!*slot) missing->push_back(name);
}

// Resolves every function of Api, by its own name.
void resolve_all(void* library, Api* api, std::vector<std::string>* missing) {
  resolve(library, "fmi2GetTypesPlatform", &api->fmi2GetTypesPlatform, missing);
  resolve(library, "fmi2GetVersion", &api->fmi2GetVersion, missing);
  resolve(library, "fmi2SetDebugLogging", &api->fmi2SetDebugLogging, missing);
  resolve(library, "fmi2Instantiate", &api->fmi2Instantiate, missing);
  resolve(library, "fmi2FreeInstance", &api->fmi2FreeInstance, missing);
  resolve(library, "fmi2SetupExperiment", &api->fmi2SetupExperiment, missing);
  resolve(library, "fmi2EnterInitializationMode", &api->fmi2EnterInitializationMode, missing);
  resolve(library, "fmi2ExitInitializationMode", &api->fmi2ExitInitializationMode, missing);
  resolve(library, "fmi2Terminate", &api->fmi2Terminate, missing);
  resolve(library, "fmi2Reset", &api->fmi2Reset, missing);
  resolve(library, "fmi2GetReal", &api->fmi2GetReal, missing);
  resolve(library, "fmi2GetInteger", &api->fmi2GetInteger, missing);
  resolve(library, "fmi2GetBoolean", &api->fmi2GetBoolean, missing);
  resolve(library, "fmi2GetString", &api->fmi2GetString, missing);
  resolve(library, "fmi2SetReal", &api->fmi2SetReal, missing);
  resolve(library, "fmi2SetInteger", &api->fmi2SetInteger, missing);
  resolve(library, "fmi2SetBoolean", &api->fmi2SetBoolean, missing);
  resolve(library, "fmi2SetString", &api->fmi2SetString, missing);
  resolve(library, "fmi2GetFMUstate", &api->fmi2GetFMUstate, missing);
  resolve(library, "fmi2SetFMUstate", &api->fmi2SetFMUstate, missing);
  resolve(library, "fmi2FreeFMUstate", &api->fmi2FreeFMUstate, missing);
  resolve(library, "fmi2SerializedFMUstateSize", &api->fmi2SerializedFMUstateSize, missing);
  resolve(library, "fmi2SerializeFMUstate", &api->fmi2SerializeFMUstate, missing);
  resolve(library, "fmi2DeSerializeFMUstate", &api->fmi2DeSerializeFMUstate, missing);
  resolve(library, "fmi2GetDirectionalDerivative", &api->fmi2GetDirectionalDerivative, missing);
  resolve(library, "fmi2EnterEventMode", &api->fmi2EnterEventMode, missing);
  resolve(library, "fmi2NewDiscreteStates", &api->fmi2NewDiscreteStates, missing);
  resolve(library, "fmi2EnterContinuousTimeMode", &api->fmi2EnterContinuousTimeMode, missing);
  resolve(library, "fmi2CompletedIntegratorStep", &api->fmi2CompletedIntegratorStep, missing);
  resolve(library, "fmi2SetTime", &api->fmi2SetTime, missing);
  resolve(library, "fmi2SetContinuousStates", &api->fmi2SetContinuousStates, missing);
  resolve(library, "fmi2GetDerivatives", &api->fmi2GetDerivatives, missing);
  resolve(library, "fmi2GetEventIndicators", &api->fmi2GetEventIndicators, missing);
  resolve(library, "fmi2GetContinuousStates", &api->fmi2GetContinuousStates, missing);
  resolve(library, "fmi2GetNominalsOfContinuousStates", &api->fmi2GetNominalsOfContinuousStates, missing);
  resolve(library, "fmi2SetRealInputDerivatives", &api->fmi2SetRealInputDerivatives, missing);
  resolve(library, "fmi2GetRealOutputDerivatives", &api->fmi2GetRealOutputDerivatives, missing);
  resolve(library, "fmi2DoStep", &api->fmi2DoStep, missing);
  resolve(library, "fmi2CancelStep", &api->fmi2CancelStep, missing);
  resolve(library, "fmi2GetStatus", &api->fmi2GetStatus, missing);
  resolve(library, "fmi2GetRealStatus", &api->fmi2GetRealStatus, missing);
  resolve(library, "fmi2GetIntegerStatus", &api->fmi2GetIntegerStatus, missing);
  resolve(library, "fmi2GetBooleanStatus", &api->fmi2GetBooleanStatus, missing);
  resolve(library, "fmi2GetStringStatus", &api->fmi2GetStringStatus, missing);
}

std::string g_fmu_path = VARNHOLT_FMU_PATH;

LoadedFmu* load() {
  auto* f = new LoadedFmu;  // kept for the process, as the loaded library is
  static UnpackedFmu unpacked(g_fmu_path);
  if (!unpacked.error().empty()) {
    f->error = unpacked.error();
    return f;
  }
  f->dir = unpacked.dir();
  f->xml = testsupport::read_file(f->dir + "/modelDescription.xml");
  std::string error;
  f->description = parse_description(f->xml, &error);
  if (!error.empty()) {
    f->error = "modelDescription.xml: " + error;
    return f;
  }
  const std::string id = f->description.co_simulation["modelIdentifier"];
  f->library_path = f->dir + "/binaries/linux64/" + id + ".so";
  void* library = dlopen(f->library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    f->error = std::string("dlopen: ") + dlerror();
    return f;
  }
  resolve_all(library, &f->api, &f->missing);
  return f;
}

}  // namespace

const ScalarVariable& Description::variable(const std::string& name) const {
  for (const ScalarVariable& v : variables)
    if (v.name == name) return v;
  ADD_FAILURE() << "no variable " << name;
  static ScalarVariable none;
  return none;
}

Description parse_description(const std::string& xml, std::string* error) {
  Description d;
  xmlDoc* doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "modelDescription.xml", nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!doc) {
    *error = "not well-formed XML";
    return d;
  }
  xmlNode* root = xmlDocGetRootElement(doc);
  if (!root || !named(root, "fmiModelDescription")) {
    *error = "the root is not fmiModelDescription";
    xmlFreeDoc(doc);
    return d;
  }
  d.root = attributes(root);
  for (xmlNode* n = root->children; n; n = n->next) {
    if (named(n, "CoSimulation")) d.co_simulation = attributes(n);
    if (named(n, "ModelExchange")) d.model_exchange = attributes(n);
    if (named(n, "DefaultExperiment")) d.default_experiment = attributes(n);
    if (named(n, "LogCategories"))
      for (xmlNode* c = n->children; c; c = c->next)
        if (named(c, "Category")) d.log_categories.push_back(attributes(c)["name"]);
    if (named(n, "UnitDefinitions"))
      for (xmlNode* u = n->children; u; u = u->next)
        if (named(u, "Unit")) d.units.push_back(attributes(u)["name"]);
    if (named(n, "ModelVariables")) {
      size_t index = 0;
      for (xmlNode* v = n->children; v; v = v->next)
        if (named(v, "ScalarVariable")) d.variables.push_back(scalar_variable(v, ++index));
    }
    if (named(n, "ModelStructure"))
      for (xmlNode* s = n->children; s; s = s->next) {
        if (named(s, "Outputs")) d.outputs = unknowns(s);
        if (named(s, "Derivatives")) d.derivatives = unknowns(s);
        if (named(s, "InitialUnknowns")) d.initial_unknowns = unknowns(s);
      }
  }
  xmlFreeDoc(doc);
  return d;
}

UnpackedFmu::UnpackedFmu(const std::string& fmu) {
  int code = 0;
  zip_t* archive = zip_open(fmu.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    error_ = "cannot open " + fmu + " (libzip error " + std::to_string(code) + ")";
    return;
  }
  const zip_int64_t n = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < n && error_.empty(); ++i) {
    const std::string name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
    entries.push_back(name);
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos) {
      error_ = "an entry outside the archive's directory: " + name;
      break;
    }
    const fs::path target = fs::path(dir()) / name;
    if (name.back() == '/') {
      fs::create_directories(target);
      continue;
    }
    fs::create_directories(target.parent_path());
    zip_file_t* in = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
    std::ofstream out(target, std::ios::binary);
    char buffer[65536];
    zip_int64_t got;
    while (in && (got = zip_fread(in, buffer, sizeof buffer)) > 0) out.write(buffer, got);
    if (!in || !out) error_ = "cannot unpack " + name;
    if (in) zip_fclose(in);
  }
  zip_discard(archive);
}

void use_fmu(const std::string& path) { g_fmu_path = path; }

const LoadedFmu& loaded_fmu() {
  static LoadedFmu* f = load();
  return *f;
}

// --- instances ----------------------------------------------------------------

void Instance::logger(fmi2ComponentEnvironment env, fmi2String, fmi2Status status,
                      fmi2String category, fmi2String message, ...) {
  char text[4096];
  va_list args;
  va_start(args, message);
  std::vsnprintf(text, sizeof text, message, args);
  va_end(args);
  static_cast<Instance*>(env)->log_.push_back({status, category ? category : "", text});
}

Instance::Instance(fmi2Type type, const std::string& name, const char* guid) : type_(type) {
  callbacks_ = {&Instance::logger, nullptr, nullptr, nullptr, this};
  const LoadedFmu& f = loaded_fmu();
  if (!f.error.empty() || !f.api.fmi2Instantiate) {
    ADD_FAILURE() << "the FMU is not loaded: " << f.error;
    return;
  }
  const std::string own_guid = f.description.root.at("guid");
  const std::string resources = "file://" + f.dir + "/resources";
  c_ = f.api.fmi2Instantiate(name.c_str(), type, guid ? guid : own_guid.c_str(), resources.c_str(),
                             &callbacks_, fmi2False, fmi2False);
}

Instance::~Instance() {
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

fmi2Status Instance::start_with(const std::map<std::string, double>& reals,
                                const std::map<std::string, bool>& booleans, fmi2Boolean stop_defined,
                                double stop_time) {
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
  std::string bytes(size, '\0');
  EXPECT_EQ(api().fmi2SerializeFMUstate(c_, state, bytes.data(), size), fmi2OK) << log_text();
  EXPECT_EQ(api().fmi2FreeFMUstate(c_, &state), fmi2OK);
  EXPECT_EQ(state, nullptr);
  return bytes;
}

fmi2Status Instance::restore(const std::string& bytes) {
  fmi2FMUstate state = nullptr;
  fmi2Status s = api().fmi2DeSerializeFMUstate(c_, bytes.data(), bytes.size(), &state);
  if (s != fmi2OK) return s;
  s = api().fmi2SetFMUstate(c_, state);
  api().fmi2FreeFMUstate(c_, &state);
  return s;
}

std::vector<double> trace_row(Instance* instance) {
  std::vector<fmi2ValueReference> refs;
  for (const char* name : kTraceColumns) refs.push_back(loaded_fmu().description.vr(name));
  std::vector<double> row(kTraceWidth);
  EXPECT_EQ(instance->api().fmi2GetReal(instance->c(), refs.data(), refs.size(), row.data()), fmi2OK)
      << instance->log_text();
  return row;
}

}  // namespace fmutest
