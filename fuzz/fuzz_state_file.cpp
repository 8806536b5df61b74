// Fuzz target: the simulator's loader of saved simulation states. A state
// file is outside input: whatever bytes it holds, loading must give a state
// or refuse the file with an input error, and leave nothing behind. A state
// that loads is handed to a set-up simulation, as a resumed run does.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "fuzz/fuzz_checks.h"
#include "sim/error.h"
#include "sim/state_file.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

// The input as a file the loader can open by name, without touching the disk.
class MemoryFile {
 public:
  MemoryFile(const uint8_t* data, std::size_t size) {
    fd_ = memfd_create("varnholt-state", 0);
    fuzz::require(fd_ >= 0, "memfd_create failed");
    std::size_t done = 0;
    while (done < size) {
      ssize_t n = write(fd_, data + done, size - done);
      fuzz::require(n > 0, "writing the memory file failed");
      done += static_cast<std::size_t>(n);
    }
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { close(fd_); }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const sim::ModelIdentity identity = [] {
    host::reset_host_state();
    return sim::query_model_identity(mexFunction);
  }();
  fuzz::Counters before;
  {
    MemoryFile file(data, size);
    try {
      sim::SavedState state = sim::load_state(file.path(), identity);
      sim::RunSettings settings = sim::resume_settings(state, state.integrator.time);
      sim::Simulation simulation(mexFunction, settings);
      simulation.set_up();
      try {
        sim::restore_blocks(&simulation, state);
        simulation.sample();
      } catch (const sim::Error& e) {
        fuzz::require(e.kind() == sim::Error::kSimulation || e.kind() == sim::Error::kInput,
                      "restoring a loaded state failed with an I/O error");
      }
      simulation.terminate();
    } catch (const sim::Error& e) {
      fuzz::require(e.kind() == sim::Error::kInput, "a damaged file gave a non-input error",
                    e.kind());
    }
  }
  fuzz::require(host::lock_count() == 0, "a simulation left the library locked",
                host::lock_count());
  before.expect_unchanged();
  return 0;
}
