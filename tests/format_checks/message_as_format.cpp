// Compiled, never run, by format_check.cmake: case 0 passes every message as the
// argument of "%s" and must compile; each other case passes a message as the
// format of one printf-style call of the host and must be refused.
#include "host/runtime/mex.h"
#include "host/runtime/sfrt.h"

void report(SimBlock* block, const char* message) {
#if MESSAGE_AS_FORMAT == 0
  mexPrintf("%s", message);
  sfrt_set_error_status_formatted(block, "%s", message);
  sfrt_raise_error("%s", message);
  mexErrMsgIdAndTxt("Varnholt:check:format", "%s", message);
#elif MESSAGE_AS_FORMAT == 1
  (void)block;
  mexErrMsgIdAndTxt("Varnholt:check:format", message);
#elif MESSAGE_AS_FORMAT == 2
  (void)block;
  mexPrintf(message);
#elif MESSAGE_AS_FORMAT == 3
  (void)block;
  sfrt_raise_error(message);
#elif MESSAGE_AS_FORMAT == 4
  sfrt_set_error_status_formatted(block, message);
#endif
}
