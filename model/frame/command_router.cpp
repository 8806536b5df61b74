// The command router and its handlers for the MATLAB tools' command calls.
#include "model/frame/command_router.h"

#include <cstddef>
#include <cstring>

#include "host/runtime/mex.h"
#include "host/runtime/sfrt.h"
#include "model/machine/machine.h"
#include "model/machine/metadata_answers.h"

namespace {

constexpr char kUnsuccessfulCommand[] = "Unsuccessful command.";
// Buffer sizes: a text is cut to the size less one, so only exact names match.
constexpr std::size_t kShortCommandSize = 20;
constexpr std::size_t kModelCommandSize = 64;
constexpr std::size_t kModelNameSize = 128;

// Copies argument `text` into the buffer, cut and always terminated.
template <std::size_t N>
void copy_argument(const mxArray* text, char (&buffer)[N]) {
  buffer[0] = '\0';
  mxGetString_730(text, buffer, N);
  buffer[N - 1] = '\0';
}

bool is_text(const mxArray* a) { return a != nullptr && mxIsChar(a); }

// The first argument is the text `command`, read through a buffer of N bytes.
template <std::size_t N>
bool names_command(int nrhs, const mxArray* prhs[], const char* command) {
  if (nrhs < 1 || !is_text(prhs[0])) return false;
  char buffer[N];
  copy_argument(prhs[0], buffer);
  return std::strcmp(buffer, command) == 0;
}

// The two handlers that check the model name: at least `min_args` arguments,
// the command text first and the text "Varnholt" second.
bool names_model_command(int nrhs, const mxArray* prhs[], int min_args, const char* command) {
  if (nrhs < min_args || !is_text(prhs[0]) || !is_text(prhs[1])) return false;
  if (!names_command<kModelCommandSize>(nrhs, prhs, command)) return false;
  char model[kModelNameSize];
  copy_argument(prhs[1], model);
  return std::strcmp(model, kMachineName) == 0;
}

}  // namespace

unsigned command_router(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  using Handler = unsigned (*)(int, mxArray*[], int, const mxArray*[]);
  const Handler handlers[] = {sfrt_debug_api_command, handle_check_sum_command,
                              handle_unlock_command, handle_autoinheritance_command,
                              handle_resolved_functions_command};
  for (Handler handler : handlers) {
    if (handler(nlhs, plhs, nrhs, prhs) != 0) return 1;
  }
  mexErrMsgTxt(kUnsuccessfulCommand);
}

unsigned handle_check_sum_command(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]) {
  if (!names_command<kShortCommandSize>(nrhs, prhs, "sf_get_check_sum")) return 0;
  if (plhs == nullptr) return 0;  // nowhere to answer
  plhs[0] = mxCreateDoubleMatrix_730(1, 4, mxREAL);
  if (Varnholt_check_sum_answer(nlhs, plhs, nrhs, prhs) != 0) return 1;
  // Declined: the matrix is nobody's answer, so it does not outlive the call.
  mxDestroyArray(plhs[0]);
  plhs[0] = nullptr;
  return 0;
}

unsigned handle_unlock_command(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, const mxArray* prhs[]) {
  if (!names_command<kShortCommandSize>(nrhs, prhs, "sf_mex_unlock")) return 0;
  while (mexIsLocked()) mexUnlock();
  return 1;
}

unsigned handle_autoinheritance_command(int nlhs, mxArray* plhs[], int nrhs,
                                        const mxArray* prhs[]) {
  if (!names_model_command(nrhs, prhs, 4, "get_autoinheritance_info")) return 0;
  // (command, chart number, interface checksum)
  const mxArray* args[3] = {prhs[0], prhs[2], prhs[3]};
  return Varnholt_autoinheritance_answer(nlhs, plhs, 3, args);
}

unsigned handle_resolved_functions_command(int nlhs, mxArray* plhs[], int nrhs,
                                           const mxArray* prhs[]) {
  if (!names_model_command(nrhs, prhs, 3, "get_eml_resolved_functions_info")) return 0;
  // (command, chart number)
  const mxArray* args[2] = {prhs[0], prhs[2]};
  return Varnholt_resolved_functions_answer(nlhs, plhs, 2, args);
}
