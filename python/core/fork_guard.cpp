// A fork while another thread is in the engine would leave the child's engine
// lock locked for ever (the thread that holds it is not in the child) and the
// library's process-wide state halfway through a call. So the forking thread
// takes the engine lock itself before the fork, waiting for a call in progress
// to end, and lets go of it after, in the parent and in the child alike: the
// child's engine is whole, and free.
//
// It waits with the GIL held, as the engine's rule allows (a holder of the
// lock never waits for the GIL): let go of, the GIL would have to be taken
// back with the lock held, and a thread waiting for the lock with the GIL
// (a Simulation's destructor) would never let go of it.
#include "python/core/fork_guard.h"

#include "python/core/engine.h"

namespace pyvarnholt {

void bind_fork_guard(py::module_& m) {
  m.def("_engine_before_fork", [] { engine_lock().lock(); });
  m.def("_engine_after_fork", [] { engine_lock().unlock(); });
}

}  // namespace pyvarnholt
