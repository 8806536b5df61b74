// Writes the state-file seeds of the state_file fuzz target: the state of a
// short default run saved by the simulator, that file cut short and its
// header alone, each after the target's form byte (0: the bytes of a file).
// Run it again when the state file's format changes:
//   make_state_seed fuzz/corpus/state_file
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sim/engine/error.h"
#include "sim/files/state_file.h"

extern "C" void mexFunction(int nlhs, mxArray* plhs[], int nrhs, const mxArray* prhs[]);

namespace {

class Discard : public sim::SampleSink {
 public:
  void record(const sim::LoopSignals&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_state_seed DIRECTORY\n");
    return 2;
  }
  const std::string dir = argv[1];
  try {
    const sim::ModelIdentity identity = sim::query_model_identity(mexFunction);
    sim::RunSettings settings;
    settings.stop_time = 0.01;
    sim::Simulation simulation(mexFunction, settings);
    simulation.set_up();
    Discard sink;
    simulation.run(&sink);
    const std::string whole = dir + "/whole.tmp.mat";
    sim::save_state(whole, &simulation, identity);
    simulation.terminate();

    std::ifstream in(whole, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(whole);
    const auto seed = [&](const char* name, std::size_t length) {
      std::ofstream out(dir + "/" + name, std::ios::binary);
      out.put('\0');
      out.write(bytes.data(), static_cast<std::streamsize>(length));
    };
    seed("saved_state.mat", bytes.size());
    seed("cut_short.mat", bytes.size() * 2 / 3);
    seed("header_only.mat", 128);
  } catch (const sim::Error& e) {
    std::fprintf(stderr, "make_state_seed: %s\n", e.what());
    return 1;
  }
  return 0;
}
