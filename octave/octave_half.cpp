// The MATLAB half over Octave's (liboctinterp): what the runtime asks of it
// (host/runtime/host_half.h), the block arrays, and the MATLAB errors the
// functions the library calls raise.
//
// Octave's MEX rules, and how each is met:
// - A MATLAB error (mexErrMsgIdAndTxt, a failing mexCallMATLAB) is a C++
//   exception, octave::execution_exception, which carries the identifier and
//   the message apart; the MEX call and the trapped call catch it. (The
//   trap flag would keep the error from being thrown, and its identifier with
//   it: it is never set.)
// - An error raised by a MEX file's own mexErrMsgIdAndTxt has the running MEX
//   file's name before its message ("varnholt_simulate: …"): the MEX call
//   takes it off, so the error reads as the library wrote it.
// - The functions the library calls (sfprivate, sf, message) are MEX files:
//   they raise through Octave's error() with a message struct, which throws
//   the identifier and text as they are, with no name before them.
// - Arrays not made persistent are freed when the MEX call that made them
//   ends: the block arrays and the lent method arguments live longer than
//   one call, so they are made persistent and freed by their record.
#include <octave/quit.h>

#include <map>
#include <memory>
#include <string>

#include "host/runtime/engine_calls.h"
#include "host/runtime/host_api.h"
#include "host/runtime/host_half.h"
#include "host/runtime/host_session.h"
#include "host/runtime/mex.h"
#include "host/standin/test_hooks.h"

extern "C" {
// Octave's (liboctinterp), declared over our array type.
const char* mexFunctionName(void);
mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity);
}

namespace {

// The block arrays alive and the blocks they carry: an array is a block
// array only while it is here.
std::map<const mxArray*, SimBlock*>& block_arrays() {
  static std::map<const mxArray*, SimBlock*> table;
  return table;
}

mxArray* new_kept_array(mwSize m, mwSize n) {
  mxArray* a = mxCreateDoubleMatrix(m, n, mxREAL);
  mexMakeArrayPersistent(a);
  return a;
}

// The message without the running MEX file's name that Octave puts before
// the errors it raises for it.
std::string without_mex_name(const std::string& message) {
  const char* name = mexFunctionName();
  if (name == nullptr) return message;
  const std::string prefix = std::string(name) + ": ";
  return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : message;
}

void destroy_results(mxArray* results[], int n) {
  for (int i = 0; i < n; ++i) {
    mxDestroyArray(results[i]);
    results[i] = nullptr;
  }
}

}  // namespace

namespace host::half {

MexOutcome run_mex_call(const std::function<void()>& invoke, mxArray* results[], int n) {
  MexOutcome outcome;
  try {
    invoke();
  } catch (const octave::execution_exception& e) {
    outcome.ok = false;
    outcome.identifier = e.identifier();
    outcome.error = without_mex_name(e.message());
    destroy_results(results, n);
  }
  return outcome;
}

bool call_matlab_trapped(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[], const char* name,
                         std::string* identifier, std::string* message) {
  const int slots = nlhs > 0 ? nlhs : 0;
  for (int i = 0; i < slots; ++i) plhs[i] = nullptr;
  try {
    mexCallMATLAB(nlhs, plhs, nrhs, prhs, name);
  } catch (const octave::execution_exception& e) {
    *identifier = e.identifier();
    *message = e.message();
    destroy_results(plhs, slots);
    return false;
  }
  return true;
}

mxArray* new_block_array(SimBlock* block) {
  mxArray* a = new_kept_array(0, 0);
  block_arrays()[a] = block;
  return a;
}

mxArray* new_host_double_array(mwSize m, mwSize n) { return new_kept_array(m, n); }

void release_host_array(mxArray* a) {
  if (a == nullptr) return;
  block_arrays().erase(a);
  mxDestroyArray(a);
}

}  // namespace host::half

VARNHOLT_HOST_API_BEGIN
extern "C" SimBlock* ssBlockFromArray(const mxArray* a) {
  auto it = block_arrays().find(a);
  return it == block_arrays().end() ? nullptr : it->second;
}
VARNHOLT_HOST_API_END

namespace host {

// error(struct('message', text, 'identifier', identifier)): Octave throws them
// as they are.
void raise_matlab_error(const std::string& identifier, const std::string& text) {
  const char* fields[] = {"message", "identifier"};
  mxArray* error = mxCreateStructMatrix_730(1, 1, 2, fields);
  mxSetField_730(error, 0, "message", mxCreateString(text.c_str()));
  mxSetField_730(error, 0, "identifier", mxCreateString(identifier.c_str()));
  mxArray* none[1] = {nullptr};
  mexCallMATLAB(0, none, 1, &error, "error");
  // error() does not come back; should it, the error is raised here.
  mexErrMsgIdAndTxt(identifier.c_str(), "%s", text.c_str());
}

// Octave's sf answers no code-generation query of its own: the library's
// defaults hold.
std::shared_ptr<mxArray> optimization_answer(const std::string&) { return nullptr; }

}  // namespace host
