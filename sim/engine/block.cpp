// Driving one block instance through mexFunction.
#include "sim/engine/block.h"

#include <cctype>

#include "sim/engine/chart_ports.h"
#include "sim/engine/error.h"

namespace sim {

namespace {

// Runs one block of a chart by calling its library's entry point with a method code and a record
// that lasts as long as the Block. A call can fail in two ways, by a MATLAB error caught in the
// outcome or by an error status left in the record; check() turns both into an Error naming the
// block and the method. set_up() comes first, then outputs and the state calls, and terminate()
// last, made by the destructor if nobody did so before.
struct MethodName {
  int code;
  const char* name;
};
constexpr MethodName kMethodNames[] = {
    {kMethodInitializeConditions, "initialize conditions"},
    {kMethodOutputs, "outputs"},
    {kMethodTerminate, "terminate"},
    {kMethodSetWorkWidths, "set work widths"},
    {kMethodStart, "start"},
    {kMethodGetSimState, "get simulation state"},
    {kMethodSetSimState, "set simulation state"},
};

host::BlockSpec spec_for(int chart, const std::string& path) {
  host::BlockSpec block_spec = chart_block_spec(chart);
  block_spec.path = path;
  block_spec.sample_time = -1.0;  // inherited
  return block_spec;
}

bool is_identifier_part(const std::string& s, size_t begin, size_t end) {
  // The cast matters for bytes above 127: where char is signed they are negative, and isalpha is
  // undefined for such values.
  if (begin >= end || !std::isalpha(static_cast<unsigned char>(s[begin]))) return false;
  for (size_t i = begin; i < end; ++i)
    if (!std::isalnum(static_cast<unsigned char>(s[i])) && s[i] != '_') return false;
  return true;
}

}  // namespace

// "Abc:def: bad value" splits into the identifier "Abc:def" and the message "bad value". "Error:
// bad value" has only one part before the separator, so it stays whole with an empty identifier.
LibraryMessage split_library_message(const std::string& text) {
  // The runtime writes a trapped MATLAB error as "IDENTIFIER: message", and an
  // identifier has at least two parts joined by colons.
  const size_t end = text.find(": ");
  if (end == std::string::npos) return {"", text};
  size_t parts = 0, begin = 0;
  for (;;) {
    const size_t colon = text.find(':', begin);
    // The colon found may be the one that starts the ": " separator; the part then ends at `end`
    // and the loop stops after counting it.
    const size_t part_end = colon < end ? colon : end;
    if (!is_identifier_part(text, begin, part_end)) return {"", text};
    ++parts;
    if (part_end == end) break;
    begin = colon + 1;
  }
  if (parts < 2) return {"", text};
  return {text.substr(0, end), text.substr(end + 2)};
}

const char* method_name(int method_code) {
  for (const MethodName& m : kMethodNames)
    if (m.code == method_code) return m.name;
  return "method";
}

Block::Block(host::MexFunction entry, int chart, const std::string& path)
    : entry_(entry), record_(host::make_block(spec_for(chart, path))) {}

// A failure to terminate is returned as text and not thrown, which lets the destructor make the
// call; the text is dropped here.
Block::~Block() { terminate(); }

void Block::check(const host::MexOutcome& outcome, int method_code) {
  // The caught MATLAB error is looked at first, so it is the one reported if the record holds an
  // error status too. Its identifier comes separately, while that of an error status has to be
  // split from the text.
  if (!outcome.ok)
    throw Error(
        Error::kSimulation,
        "block " + path() + " (" + method_name(method_code) + "): MATLAB error: " + outcome.error,
        outcome.identifier, outcome.error);
  if (record_->has_error_status) {
    const LibraryMessage said = split_library_message(record_->error_status);
    throw Error(Error::kSimulation,
                "block " + path() + " (" + method_name(method_code) + "): " + record_->error_status,
                said.identifier, said.message);
  }
}

void Block::call(int method_code) {
  host::MexOutcome outcome = host::call_method(entry_, record_.get(), method_code);
  check(outcome, method_code);
}

void Block::set_up() {
  // From the first call on the library may hold resources for the block
  // (its instance, a lock), so terminate is owed even if a later call fails.
  needs_terminate_ = true;
  record_->major_time_step = true;
  call(kMethodSetWorkWidths);
  call(kMethodStart);
  call(kMethodInitializeConditions);
}

void Block::outputs(double t, bool major_time_step) {
  SimBlock* b = record_.get();
  b->t = t;
  b->major_time_step = major_time_step;
  call(kMethodOutputs);
  // Reached only if the call succeeded, since call() throws otherwise. Minor steps leave the time
  // of the last output alone, so it stays that of the latest major step.
  if (major_time_step) b->time_of_last_output = t;
}

MxPtr Block::get_state() {
  mxArray* value = nullptr;
  host::MexOutcome outcome = host::call_get_sim_state(entry_, record_.get(), &value);
  // Ownership is taken before check(), which may throw; a value already returned is then still
  // freed.
  MxPtr owned(value);
  check(outcome, kMethodGetSimState);
  if (!owned) throw Error(Error::kSimulation, "block " + path() + " gave no simulation state");
  return owned;
}

void Block::set_state(const mxArray* value) {
  host::MexOutcome outcome = host::call_set_sim_state(entry_, record_.get(), value);
  check(outcome, kMethodSetSimState);
}

std::string Block::terminate() {
  if (!needs_terminate_) return {};
  // Cleared before the call, so a second terminate(), such as the destructor's, does nothing even
  // if this one fails. A block that was never set up returns above without calling the library.
  needs_terminate_ = false;
  // A block that stopped the simulation still holds its error status; the
  // terminate call is judged on its own.
  record_->has_error_status = false;
  record_->error_status.clear();
  host::MexOutcome outcome = host::call_method(entry_, record_.get(), kMethodTerminate);
  if (!outcome.ok) return "block " + path() + " (terminate): MATLAB error: " + outcome.error;
  if (record_->has_error_status)
    return "block " + path() + " (terminate): " + record_->error_status;
  return {};
}

}  // namespace sim
