// The host side of the stand-in: what a host program (tests, the simulator, the
// tools) uses to create blocks, provide MATLAB functions, call mexFunction the
// way the platform does and watch the debugger. Test hooks (overrides, fault
// injection, counters) are in host/standin/test_hooks.h.
//
// The model library never includes this header.
#pragma once

#include <functional>
#include <string>

#include "host/runtime/block_record.h"
#include "host/runtime/debugger.h"
#include "host/runtime/engine_calls.h"
#include "host/runtime/host_api.h"
#include "host/runtime/mex.h"
#include "host/runtime/mx.h"
#include "host/runtime/sfrt.h"
#include "host/runtime/simblock.h"

VARNHOLT_HOST_API_BEGIN
namespace host {

// ---------------------------------------------------------------------------
// The model library, loaded at run time

class ModelLibrary {
 public:
  ModelLibrary() = default;
  ~ModelLibrary();  // closes unless locked
  ModelLibrary(const ModelLibrary&) = delete;
  ModelLibrary& operator=(const ModelLibrary&) = delete;
  bool open(const std::string& path, std::string* error);
  // A locked library is kept loaded (gives false), as the platform keeps a
  // locked MEX file.
  bool close();
  MexFunction entry() const { return entry_; }
  // The model library beside the host library (where the build and
  // `cmake --install` put it); the environment's VARNHOLT_MODEL_LIBRARY overrides.
  static std::string default_path();

 private:
  void* handle_ = nullptr;
  MexFunction entry_ = nullptr;
};

// ---------------------------------------------------------------------------
// MATLAB errors raised from host code (inside a MATLAB function)

[[noreturn]] void raise_matlab_error(const std::string& identifier, const std::string& text);

// ---------------------------------------------------------------------------
// MATLAB functions provided by the host

typedef std::function<void(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[])> MatlabFunction;

// The registry installs the default functions on its first use.
void register_function(const std::string& name, MatlabFunction fn);
void unregister_function(const std::string& name);
void install_default_functions();  // "sfprivate", "sf", "message", "error"

}  // namespace host
VARNHOLT_HOST_API_END
