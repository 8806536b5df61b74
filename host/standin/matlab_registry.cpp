// The MATLAB functions the host provides, the overrides and faults tests put in
// their place, and the stored answers of the optimization-information query.
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "host/runtime/host_session.h"
#include "host/standin/standin_internal.h"
#include "host/standin/test_hooks.h"

namespace {

constexpr const char* kUndefinedFunction = "Undefined function '%s'.";
constexpr const char* kInjectedFault = "Injected fault in call %ld of %s";

std::map<std::string, host::MatlabFunction>& functions() {
  static std::map<std::string, host::MatlabFunction> table;
  return table;
}

// The defaults are installed on first use, so a host program gets "sfprivate",
// "sf", "message" and "error" without asking.
bool g_defaults_installed = false;
void ensure_defaults() {
  if (g_defaults_installed) return;
  g_defaults_installed = true;
  host::install_default_functions();
}

struct OverrideKey {
  std::string name, subcommand;
  bool operator<(const OverrideKey& o) const {
    return std::tie(name, subcommand) < std::tie(o.name, o.subcommand);
  }
};
std::map<OverrideKey, host::Override>& overrides() {
  static std::map<OverrideKey, host::Override> table;
  return table;
}

std::map<std::string, std::shared_ptr<mxArray>>& optimization_answers() {
  static std::map<std::string, std::shared_ptr<mxArray>> table;
  return table;
}

struct FaultState {
  long calls = 0;
  long target = 0;  // 0: disarmed
  host::faults::Kind kind = host::faults::kFail;
  bool persistent = false;
  bool fired = false;
};
FaultState g_faults;

std::string text_argument(int nrhs, mxArray* prhs[], int i) {
  if (i >= nrhs || prhs == nullptr || !mxIsChar(prhs[i])) return {};
  char* t = mxArrayToString(prhs[i]);
  std::string s = t;
  mxFree(t);
  return s;
}

// The override for this call: one for its sub-command first, then one for
// any call of the function.
const host::Override* find_override(const char* name, int nrhs, mxArray* prhs[]) {
  auto& table = overrides();
  if (table.empty()) return nullptr;
  std::string sub = text_argument(nrhs, prhs, 0);
  if (std::strcmp(name, "sf") == 0 && sub == "Private") sub = text_argument(nrhs, prhs, 1);
  if (!sub.empty()) {
    auto it = table.find({name, sub});
    if (it != table.end()) return &it->second;
  }
  auto any = table.find({name, ""});
  return any == table.end() ? nullptr : &any->second;
}

int result_slots(int nlhs) { return nlhs < 1 ? 1 : nlhs; }

// Gives true when an armed fault took this call over.
bool apply_fault(int nlhs, mxArray* plhs[], const char* name) {
  long n = ++g_faults.calls;
  if (g_faults.target == 0) return false;
  bool hit = n == g_faults.target || (g_faults.persistent && n > g_faults.target);
  if (!hit) return false;
  g_faults.fired = true;
  host::faults::on_fault();
  switch (g_faults.kind) {
    case host::faults::kFail: {
      char text[512];
      std::snprintf(text, sizeof text, kInjectedFault, n, name);
      host::internal::throw_matlab_error("", text);
    }
    case host::faults::kNothing:
      return true;
    case host::faults::kWrongValue:
      for (int i = 0; i < result_slots(nlhs); ++i) {
        plhs[i] = mxCreateNumericMatrix_730(2, 2, mxLOGICAL_CLASS, mxREAL);
      }
      return true;
  }
  return true;
}

}  // namespace

namespace host {

void register_function(const std::string& name, MatlabFunction fn) {
  ensure_defaults();
  functions()[name] = std::move(fn);
}

void unregister_function(const std::string& name) {
  ensure_defaults();
  functions().erase(name);
}

void set_override(const std::string& name, const std::string& subcommand, Override o) {
  overrides()[{name, subcommand}] = std::move(o);
}

void clear_overrides() { overrides().clear(); }

void set_optimization_answer(const std::string& property, std::shared_ptr<mxArray> value) {
  optimization_answers()[property] = std::move(value);
}

std::shared_ptr<mxArray> optimization_answer(const std::string& property) {
  auto it = optimization_answers().find(property);
  return it == optimization_answers().end() ? nullptr : it->second;
}

void clear_optimization_answers() { optimization_answers().clear(); }

std::shared_ptr<mxArray> keep(mxArray* a) {
  if (a == nullptr) return nullptr;
  mexMakeArrayPersistent(a);
  return std::shared_ptr<mxArray>(a, [](mxArray* p) { mxDestroyArray(p); });
}

}  // namespace host

namespace host::internal {
void reset_registry() {
  functions().clear();
  g_defaults_installed = true;
  install_default_functions();
  clear_overrides();
  clear_optimization_answers();
  faults::disarm();
}
}  // namespace host::internal

namespace host {
namespace faults {
void arm(long n, Kind kind, bool persistent) {
  g_faults = FaultState{};
  g_faults.target = n < 1 ? 0 : n;
  g_faults.kind = kind;
  g_faults.persistent = persistent;
}
void disarm() { g_faults = FaultState{}; }
long calls() { return g_faults.calls; }
bool fired() { return g_faults.fired; }
__attribute__((noinline)) void on_fault() { asm volatile(""); }
}  // namespace faults

}  // namespace host

namespace host::internal {

void run_matlab_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name) {
  if (name == nullptr) name = "";
  if (apply_fault(nlhs, plhs, name)) return;
  if (const Override* o = find_override(name, nrhs, prhs)) {
    switch (o->kind) {
      case Override::kFail:
        throw_matlab_error("", o->message.c_str());
      case Override::kNothing:
        return;
      case Override::kValue:
        if (o->value) plhs[0] = mxDuplicateArray(o->value.get());
        return;
    }
  }
  ensure_defaults();
  auto it = functions().find(name);
  if (it == functions().end()) {
    char text[512];
    std::snprintf(text, sizeof text, kUndefinedFunction, name);
    throw_matlab_error("", text);
  }
  MatlabFunction fn = it->second;  // a copy: the function may re-register itself
  fn(nlhs, plhs, nrhs, prhs);
}

}  // namespace host::internal
