// Fuzz target: the simulator's loader of saved simulation states. A state
// file is outside input: whatever bytes it holds, loading must give a state
// or refuse the file with an input error, and leave nothing behind. A state
// that loads is handed to a set-up simulation, as a resumed run does.
//
// The first byte chooses the input's form: the bytes of a file as they are
// (libmatio's reading and the conversion of what it gives), or edits to a
// valid state's values written back with a correct digest, so that the
// loader's checks of the model, the integrator and the block states are
// reached too.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "fuzz/fuzz_checks.h"
#include "fuzz/fuzz_input.h"
#include "host/standin/test_hooks.h"
#include "sim/engine/error.h"
#include "sim/files/mat_file.h"
#include "sim/files/mx_digest.h"
#include "sim/files/state_file.h"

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

// The variables of a valid state file, as the loader reads them.
constexpr int kVariables = 4;
const char* const kVariableNames[kVariables] = {"varnholt_state_format", "model", "integrator",
                                                "blocks"};

struct ValidState {
  std::string dir;  // scratch directory, removed when the program ends
  sim::MxPtr values[kVariables];
  ~ValidState() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

ValidState* make_valid_state(const sim::ModelIdentity& identity) {
  auto* v = new ValidState;
  const std::filesystem::path shm("/dev/shm");
  v->dir = (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
           ("varnholt-fuzz-" + std::to_string(getpid()));
  std::filesystem::create_directories(v->dir);
  const std::string seed = v->dir + "/seed.mat";
  sim::RunSettings settings;
  settings.stop_time = 0.004;
  sim::Simulation simulation(mexFunction, settings);
  simulation.set_up();
  while (true) {
    simulation.sample();
    if (simulation.at_last_sample()) break;
    simulation.advance();
  }
  sim::save_state(seed, &simulation, identity);
  simulation.terminate();
  sim::MatReader reader(seed);
  for (int i = 0; i < kVariables; ++i) {
    sim::MatVarPtr var = reader.read(kVariableNames[i]);
    v->values[i] = sim::from_matvar(var.get(), kVariableNames[i]);
  }
  return v;
}

// One edit: a field of a struct element (or a cell) somewhere in the value is
// replaced by an array made from the bytes, or one of its numbers changed.
void edit(fuzz::Input& in, mxArray* value) {
  mxArray* a = value;
  for (int depth = 0; depth < 3 && a != nullptr; ++depth) {
    const std::size_t n = mxGetNumberOfElements(a);
    if (mxIsStruct(a) && n > 0 && mxGetNumberOfFields(a) > 0) {
      const std::size_t i = in.small(n - 1);
      const int f =
          static_cast<int>(in.small(static_cast<std::size_t>(mxGetNumberOfFields(a)) - 1));
      mxArray* field = mxGetFieldByNumber_700(a, i, f);
      if ((in.byte() & 3) == 0 || field == nullptr) {
        mxSetFieldByNumber_700(a, i, f, fuzz::make_array(in, 2));
        mxDestroyArray(field);  // the setter leaves the replaced value to its caller
        return;
      }
      a = field;
    } else if (mxIsCell(a) && n > 0) {
      const std::size_t i = in.small(n - 1);
      mxArray* cell = mxGetCell_700(a, i);
      if ((in.byte() & 3) == 0 || cell == nullptr) {
        mxSetCell_700(a, i, fuzz::make_array(in, 2));
        mxDestroyArray(cell);
        return;
      }
      a = cell;
    } else {
      break;
    }
  }
  if (a != nullptr && mxIsDouble(a) && !mxIsComplex(a) && mxGetNumberOfElements(a) > 0) {
    mxGetPr(a)[in.small(mxGetNumberOfElements(a) - 1)] = in.number();
  }
}

// Writes the edited values, with their digest, as a state file at `path`;
// false when a value cannot go into a MAT file.
bool write_edited(fuzz::Input& in, const ValidState& valid, const std::string& path) {
  sim::MxPtr values[kVariables];
  for (int i = 0; i < kVariables; ++i) values[i].reset(mxDuplicateArray(valid.values[i].get()));
  const std::size_t edits = 1 + in.small(3);
  for (std::size_t e = 0; e < edits; ++e) edit(in, values[1 + in.byte() % (kVariables - 1)].get());
  sim::MxDigest digest;
  for (const sim::MxPtr& v : values) digest.add(v.get());
  try {
    sim::MatWriter writer(path);
    for (int i = 0; i < kVariables; ++i)
      writer.write(sim::to_matvar(kVariableNames[i], values[i].get()));
    writer.write(sim::mat_text("digest", digest.hex()));
    writer.commit();
  } catch (const sim::Error&) {
    return false;
  }
  return true;
}

// Loads the state at `path` and, when it loads, resumes a simulation from it.
void load_and_resume(const std::string& path, const sim::ModelIdentity& identity) {
  try {
    sim::SavedState state = sim::load_state(path, identity);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const sim::ModelIdentity identity = [] {
    host::reset_host_state();
    return sim::query_model_identity(mexFunction);
  }();
  static const std::unique_ptr<ValidState> valid(make_valid_state(identity));
  if (size == 0) return 0;
  fuzz::Counters before;
  if ((data[0] & 1) == 0) {
    MemoryFile file(data + 1, size - 1);
    load_and_resume(file.path(), identity);
  } else {
    fuzz::Input in(data + 1, size - 1);
    const std::string path = valid->dir + "/edited.mat";
    if (write_edited(in, *valid, path)) load_and_resume(path, identity);
  }
  fuzz::require(host::lock_count() == 0, "a simulation left the library locked",
                host::lock_count());
  before.expect_unchanged();
  return 0;
}
