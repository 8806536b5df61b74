// Reading and writing the variables of the innermost symbol scope through
// their marshallers, as a debugger held at a line does.
//
// These run from inside an observer callback, which itself runs inside the
// block's trapped outputs callback: a write installs a trap of its own around
// the marshaller, puts the outer trap back on every path, and leaves the error
// text as the outer step had it.
#include <cstring>

#include "host/runtime/debugger_state.h"

namespace {

using namespace host::debugger_internal;
using host::ScopeVariable;

constexpr char kUnknownVariable[] = "There is no variable '%s' in the current scope.";
constexpr char kReadOnlyVariable[] = "'%s' is read-only.";

const ScopeVariable* find_variable(const std::string& name) {
  for (const ScopeVariable& v : host::debugger::scope()) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

// The instance behind the block of the scope's chart instance: the block's
// user data begins like SfrtUserDataView. Null when there is none.
ChartInstance* scope_chart_instance() {
  const host::InstanceRecord* record =
      find_instance_record(host::debugger::scope_chart(), host::debugger::scope_instance());
  if (record == nullptr || record->block == nullptr) return nullptr;
  const auto* view = static_cast<const SfrtUserDataView*>(ssGetUserData(record->block));
  return view != nullptr ? view->instance : nullptr;
}

std::string format_name(const char* format, const std::string& name) {
  std::string text(format);
  text.replace(text.find("%s"), 2, name);
  return text;
}

// One marshaller's write, run as a protected body.
struct WriteCall {
  SfrtWriteMarshaller write;
  ChartInstance* instance;
  mxArray* value;
  const char* name;
  double* address;
};

void write_body(const WriteCall* call) {
  call->write(call->instance, call->value, call->name, call->address);
}

void raise_saved_text(const char* text) { sfrt_raise_error("%s", text); }

// Puts `text` back as the runtime's error text. The runtime sets a non-empty
// text only by raising, so that is done under a throwaway trap.
void restore_error_text(const char* text) {
  sfrt_clear_error_text();
  if (text[0] == '\0') return;
  SfrtTrap trap;
  sfrt_protected_call(&trap, raise_saved_text, text);
}

}  // namespace

namespace host::debugger {

mxArray* read_variable(const std::string& name) {
  const ScopeVariable* v = find_variable(name);
  if (v == nullptr || v->read == nullptr) return nullptr;
  return v->read(scope_chart_instance(), v->address);
}

bool write_variable(const std::string& name, mxArray* value, std::string* error) {
  const ScopeVariable* v = find_variable(name);
  const char* refusal = v == nullptr          ? kUnknownVariable
                        : v->write == nullptr ? kReadOnlyVariable
                                              : nullptr;
  if (refusal != nullptr) {
    mxDestroyArray(value);
    if (error != nullptr) *error = format_name(refusal, name);
    return false;
  }

  // Copies, since the variable record may move if the marshaller grows a scope.
  const std::string variable_name = v->name;
  WriteCall call{v->write, scope_chart_instance(), value, variable_name.c_str(), v->address};

  char saved_text[kSfrtErrorTextSize];
  std::strncpy(saved_text, sfrt_error_text(), sizeof saved_text - 1);
  saved_text[sizeof saved_text - 1] = '\0';

  // The protected call puts the current trap back also when a MATLAB error
  // passes through.
  SfrtTrap trap;
  sfrt_clear_error_text();
  const int failed = sfrt_protected_call(&trap, write_body, &call);
  if (failed != 0) {
    // The marshaller stopped at its import, before it released the array.
    mxDestroyArray(value);
    if (error != nullptr) *error = sfrt_error_text();
  }
  restore_error_text(saved_text);
  return failed == 0;
}

}  // namespace host::debugger
