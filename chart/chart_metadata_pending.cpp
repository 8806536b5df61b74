// Placeholders until the metadata and simulation-state operations are built:
// each refuses with a clear error instead of answering.
#include "chart/chart_metadata.h"
#include "host/sfrt.h"

namespace {
// Every placeholder below ends here: it passes a fixed phrase, and the formatted message leaves
// through the runtime's raise, which does not come back. That is why the pointer-returning
// placeholders need no return statement, and why noreturn must stay true of this helper. The
// parameters are unnamed because none is read.
[[noreturn]] void not_built(const char* what) {
  // The phrase is the subject of the sentence, so "The chart checksum" gives "The chart checksum
  // is not built yet."
  sfrt_raise_error("%s is not built yet.", what);
}
}  // namespace

mxArray* c1_Varnholt_get_sim_state(SimBlock*) { not_built("Saving the simulation state"); }
mxArray* c2_Varnholt_get_sim_state(SimBlock*) { not_built("Saving the simulation state"); }
mxArray* c3_Varnholt_get_sim_state(SimBlock*) { not_built("Saving the simulation state"); }
// The raise comes before the block or the value is touched, so a refused restore changes no state.
void c1_Varnholt_set_sim_state(SimBlock*, const mxArray*) { not_built("Restoring the simulation state"); }
void c2_Varnholt_set_sim_state(SimBlock*, const mxArray*) { not_built("Restoring the simulation state"); }
void c3_Varnholt_set_sim_state(SimBlock*, const mxArray*) { not_built("Restoring the simulation state"); }
mxArray* c1_Varnholt_sim_state_info() { not_built("The simulation-state description"); }
mxArray* c2_Varnholt_sim_state_info() { not_built("The simulation-state description"); }
mxArray* c3_Varnholt_sim_state_info() { not_built("The simulation-state description"); }
// The caller's matrix is left unwritten; its elements must not be read as a checksum after the
// raise.
void c1_Varnholt_check_sum(mxArray*) { not_built("The chart checksum"); }
void c2_Varnholt_check_sum(mxArray*) { not_built("The chart checksum"); }
void c3_Varnholt_check_sum(mxArray*) { not_built("The chart checksum"); }
mxArray* c1_Varnholt_autoinheritance_info() { not_built("The autoinheritance description"); }
mxArray* c2_Varnholt_autoinheritance_info() { not_built("The autoinheritance description"); }
mxArray* c3_Varnholt_autoinheritance_info() { not_built("The autoinheritance description"); }
mxArray* c1_Varnholt_resolved_functions() { not_built("The resolved-function table"); }
mxArray* c2_Varnholt_resolved_functions() { not_built("The resolved-function table"); }
mxArray* c3_Varnholt_resolved_functions() { not_built("The resolved-function table"); }
