// Blocks and the calls of mexFunction the way the platform makes them: what
// the engine (and every host program) uses to run the model library. The
// calls go through the MATLAB half's MEX call (host_half.h), so they work
// over either half.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/runtime/block_record.h"
#include "host/runtime/host_api.h"
#include "host/runtime/mx.h"

VARNHOLT_HOST_API_BEGIN
namespace host {

// ---------------------------------------------------------------------------
// Blocks

struct BlockSpec {
  std::string machine = "Varnholt";
  int chart = 1;
  std::string path;                // default "Varnholt/Chart<N>"
  double handle = 0;               // default: a fresh number
  std::vector<int> input_widths;   // one port per entry; none by default
  std::vector<int> output_widths;  // port 0 included (width 1, no data item)
  double sample_time = -1.0;
};

// Creates a block record for the block_spec, with the ports it gives: the host
// knows no chart (the widths of a chart's block come from its facts, through
// sim::chart_block_spec).
// The block array carrying the record is the host's own: it is not counted by
// live_arrays() and is released with the record. The record's handle is
// registered until the record is destroyed.
std::unique_ptr<SimBlock, void (*)(SimBlock*)> make_block(const BlockSpec& block_spec);

// The live block record registered under `handle` (null when none).
SimBlock* find_block_by_handle(double handle);

// ---------------------------------------------------------------------------
// mexFunction, called the way the platform calls it

typedef void (*MexFunction)(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

struct MexOutcome {
  bool ok = true;               // false: a MATLAB error ended the call
  std::string error;            // its text
  std::string identifier;       // its identifier, when it had one
  long leaked_temporaries = 0;  // arrays made during the call, still alive, not owned
};

// Command call: the results in plhs belong to the caller afterwards.
MexOutcome call_command(MexFunction fn, int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);
// Host run-time call of method `code` for the block (result count -1, the
// block in the second result slot, the method code as the fourth argument).
MexOutcome call_method(MexFunction fn, SimBlock* block, double code);
// Methods 144/145 with their values.
MexOutcome call_get_sim_state(MexFunction fn, SimBlock* block, mxArray** state_out);
MexOutcome call_set_sim_state(MexFunction fn, SimBlock* block, const mxArray* state);
// Runs `body` as if it were the body of a mexFunction call: arrays it creates
// are temporaries of the call, and a MATLAB error it raises ends it and is
// reported, with the runtime's trap restored. For testing code that raises.
MexOutcome call_in_mex_context(const std::function<void()>& body);

}  // namespace host
VARNHOLT_HOST_API_END
