// Saving and loading the simulation state file.
#include "sim/files/state_file.h"

#include <cmath>
#include <cstring>

#include "sim/engine/error.h"
#include "sim/files/mat_file.h"
#include "sim/files/mx_digest.h"

namespace sim {

// Turns a simulation's state into MATLAB arrays, writes them to a MAT file, and reads such a file
// back with its contents checked. Saving runs in three steps: capture_state copies the state out
// of the simulation, prepare_state writes the copy with a digest, and write_state renames the
// finished file into place. load_state recomputes the digest, compares the model identity, and
// then checks the integrator and the blocks before returning them. The variable names, field names
// and digest order must agree between the two directions.
const char* const kStateFormat = "varnholt simulation state 1";

namespace {

constexpr const char* kModelName = "Varnholt";
// Above 2^53 a double skips integers: 2^53 + 1 rounds to 2^53. A step index below this limit
// survives the trip through a double exactly.
constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53

// --- building values -------------------------------------------------------

MxPtr mx_double_matrix(size_t rows, size_t cols, const double* data) {
  MxPtr a(mxCreateDoubleMatrix_730(rows, cols, mxREAL));
  // `data` must already be in MATLAB's column-major order, since it is copied as it stands. An
  // empty matrix has nothing to copy.
  if (rows * cols != 0) std::memcpy(mxGetPr(a.get()), data, rows * cols * sizeof(double));
  return a;
}

// A 1x1 struct from (name, value) pairs, which it takes over.
MxPtr mx_struct(std::vector<std::pair<const char*, MxPtr>> fields) {
  std::vector<const char*> names;
  for (auto& f : fields) names.push_back(f.first);
  MxPtr s(mxCreateStructMatrix_730(1, 1, static_cast<int>(names.size()), names.data()));
  // The struct owns its field values from here and frees them with itself, so each pointer is
  // released to avoid freeing it twice.
  for (auto& f : fields) mxSetField_730(s.get(), 0, f.first, f.second.release());
  return s;
}

MxPtr identity_value(const ModelIdentity& id) {
  double charts[12];
  // Column-major 3x4: a row per chart, a column per checksum element. Element 2 of chart 1 goes to
  // 1 + 3 * 2 = 7. load_state undoes the same layout.
  for (int c = 0; c < 3; ++c)
    for (int k = 0; k < 4; ++k) charts[c + 3 * k] = id.charts[c][k];
  std::vector<std::pair<const char*, MxPtr>> f;
  f.emplace_back("name", MxPtr(mxCreateString(kModelName)));
  f.emplace_back("checksum", mx_double_matrix(1, 4, id.model.data()));
  f.emplace_back("machine_checksum", mx_double_matrix(1, 4, id.machine.data()));
  f.emplace_back("chart_checksums", mx_double_matrix(3, 4, charts));
  return mx_struct(std::move(f));
}

// --- reading values (already checked for consistency by from_matvar) -------

[[noreturn]] void refuse(const std::string& path, const std::string& why) {
  // Throws, so the helpers below can go on after a failed check without a return value.
  throw Error(Error::kInput, "state file " + path + ": " + why);
}

// Gives a pointer into `s`, which still owns the field: it must not be freed and is valid as long
// as `s` lives. `what` names the struct in the error message.
const mxArray* field(const mxArray* s, const char* name, const std::string& path,
                     const char* what) {
  if (!s || !mxIsStruct(s) || mxGetNumberOfElements(s) != 1)
    refuse(path, std::string(what) + " is not a 1x1 struct");
  const mxArray* f = mxGetField_700(s, 0, name);
  if (!f) refuse(path, std::string(what) + " has no field " + name);
  return f;
}

// Checks class, complexity and shape before handing out the raw data, so callers may index rows *
// cols values without further tests. The pointer belongs to the array.
const double* doubles(const mxArray* a, size_t rows, size_t cols, const std::string& path,
                      const std::string& what) {
  if (!mxIsDouble(a) || mxIsComplex(a) || mxGetNumberOfDimensions(a) != 2 || mxGetM(a) != rows ||
      mxGetN(a) != cols)
    refuse(path, what + " is not a real " + std::to_string(rows) + "x" + std::to_string(cols) +
                     " double array");
  return mxGetPr(a);
}

double finite_scalar(const mxArray* a, const std::string& path, const std::string& what) {
  const double v = *doubles(a, 1, 1, path, what);
  if (!std::isfinite(v)) refuse(path, what + " is not a finite number");
  return v;
}

std::string text(const mxArray* a, const std::string& path, const std::string& what) {
  // An empty text passes whatever its shape; otherwise it must be one row, of at most 4096
  // characters.
  if (!mxIsChar(a) || mxGetNumberOfElements(a) > 4096 ||
      (mxGetNumberOfElements(a) != 0 && mxGetM(a) != 1))
    refuse(path, what + " is not a text");
  // mxArrayToString allocates the C string, so it is copied and then given back with mxFree.
  char* s = mxArrayToString(a);
  if (!s) refuse(path, what + " is not a text");
  std::string out(s);
  mxFree(s);
  return out;
}

// A missing variable and one that from_matvar rejects both end as an input error that names the
// state file.
MxPtr read_variable(MatReader* reader, const char* name, const std::string& path) {
  MatVarPtr var = reader->read(name);
  if (!var) refuse(path, std::string("the variable ") + name + " is missing or cannot be read");
  try {
    return from_matvar(var.get(), name);
  } catch (const Error& e) {
    refuse(path, e.what());
  }
}

}  // namespace

// Touches no file: the snapshot owns its arrays, so prepare_state can write it without the
// simulation.
StateSnapshot capture_state(Simulation* simulation, const ModelIdentity& identity) {
  const IntegratorState in = simulation->integrator_state();
  const RunSettings& s = simulation->settings();
  const double step_index = static_cast<double>(in.step_index);

  MxPtr format(mxCreateString(kStateFormat));
  MxPtr model = identity_value(identity);
  std::vector<std::pair<const char*, MxPtr>> f;
  f.emplace_back("solver", MxPtr(mxCreateString(solver_name(s.solver))));
  f.emplace_back("step", MxPtr(mxCreateDoubleScalar(s.step)));
  f.emplace_back("gain", MxPtr(mxCreateDoubleScalar(s.gain)));
  f.emplace_back("grid_origin", MxPtr(mxCreateDoubleScalar(in.grid_origin)));
  f.emplace_back("step_index", MxPtr(mxCreateDoubleScalar(step_index)));
  f.emplace_back("time", MxPtr(mxCreateDoubleScalar(in.time)));
  f.emplace_back("q", mx_double_matrix(3, 1, in.q.data()));
  MxPtr integrator = mx_struct(std::move(f));

  const char* block_fields[] = {"path", "chart", "state"};
  // One struct element per block, in the loop's order, which load_state expects again.
  MxPtr blocks(mxCreateStructMatrix_730(1, TrackingLoop::kBlockCount, 3, block_fields));
  for (int i = 0; i < TrackingLoop::kBlockCount; ++i) {
    Block& b = simulation->loop().block(i);
    mxSetField_730(blocks.get(), i, "path", mxCreateString(b.path().c_str()));
    mxSetField_730(blocks.get(), i, "chart", mxCreateDoubleScalar(b.chart()));
    // Ownership of the block's state array passes to the struct.
    mxSetField_730(blocks.get(), i, "state", b.get_state().release());
  }

  return {std::move(format), std::move(model), std::move(integrator), std::move(blocks)};
}

// Leaves a finished file that is not yet under its final name. The returned writer holds that
// file, and the caller renames it through file().
std::unique_ptr<MatWriter> prepare_state(const std::string& path, const StateSnapshot& s) {
  // The digest takes in these four values in this order; load_state must add them in the same
  // order or the digests differ.
  MxDigest digest;
  digest.add(s.format.get());
  digest.add(s.model.get());
  digest.add(s.integrator.get());
  digest.add(s.blocks.get());

  auto writer = std::make_unique<MatWriter>(path);
  writer->write(to_matvar("varnholt_state_format", s.format.get()));
  writer->write(to_matvar("model", s.model.get()));
  writer->write(to_matvar("integrator", s.integrator.get()));
  writer->write(to_matvar("blocks", s.blocks.get()));
  // Written as a variable of its own and not part of what it covers.
  writer->write(mat_text("digest", digest.hex()));
  writer->finish();
  return writer;
}

void write_state(const std::string& path, const StateSnapshot& s) {
  prepare_state(path, s)->file().rename_into_place();
}

void save_state(const std::string& path, Simulation* simulation, const ModelIdentity& identity) {
  write_state(path, capture_state(simulation, identity));
}

// Fills a SavedState and changes no simulation. A failed check throws, so the caller never gets a
// partly filled state.
SavedState load_state(const std::string& path, const ModelIdentity& identity) {
  std::unique_ptr<MatReader> reader;
  try {
    reader = std::make_unique<MatReader>(path);
  } catch (const Error& e) {
    // Rethrown as an input error, whatever kind the reader reported.
    throw Error(Error::kInput, std::string("state file ") + e.what());
  }
  MatVarPtr format_var = reader->read("varnholt_state_format");
  if (!format_var) refuse(path, "not a Varnholt simulation state (no varnholt_state_format)");
  std::string format;
  try {
    format = mat_text_of(format_var.get(), "varnholt_state_format");
  } catch (const Error& e) {
    refuse(path, e.what());
  }
  // Checked before the other variables are read, so that a file of another format is reported as
  // such and not as damaged or incomplete.
  if (format != kStateFormat)
    refuse(path, "a state of another format (\"" + format + "\"; this simulator reads \"" +
                     kStateFormat + "\")");

  MxPtr model = read_variable(reader.get(), "model", path);
  MxPtr integrator = read_variable(reader.get(), "integrator", path);
  MxPtr blocks = read_variable(reader.get(), "blocks", path);
  MxPtr digest_value = read_variable(reader.get(), "digest", path);

  // The format was read as a plain string, so it is made into an array again, as capture_state
  // did, to enter the digest in the same form.
  MxPtr format_array(mxCreateString(format.c_str()));
  MxDigest digest;
  digest.add(format_array.get());
  digest.add(model.get());
  digest.add(integrator.get());
  digest.add(blocks.get());
  // Compared before the fields are interpreted, so altered contents are reported as damage and not
  // as some odd value further on.
  if (text(digest_value.get(), path, "digest") != digest.hex())
    refuse(path, "damaged: its contents do not match its digest");

  // The model it belongs to.
  if (text(field(model.get(), "name", path, "model"), path, "model.name") != kModelName)
    refuse(path, "saved for another model");
  ModelIdentity saved;
  const double* c =
      doubles(field(model.get(), "checksum", path, "model"), 1, 4, path, "model.checksum");
  for (int k = 0; k < 4; ++k) saved.model[k] = c[k];
  c = doubles(field(model.get(), "machine_checksum", path, "model"), 1, 4, path,
              "model.machine_checksum");
  for (int k = 0; k < 4; ++k) saved.machine[k] = c[k];
  c = doubles(field(model.get(), "chart_checksums", path, "model"), 3, 4, path,
              "model.chart_checksums");
  for (int ch = 0; ch < 3; ++ch)
    for (int k = 0; k < 4; ++k) saved.charts[ch][k] = c[ch + 3 * k];
  // The state must come from the same model, machine and chart checksums; a difference in one of
  // them refuses the file.
  if (!(saved == identity))
    refuse(path,
           "saved by another version of the Varnholt model (its checksums differ from the "
           "loaded model library's)");

  // The integrator.
  SavedState state;
  const mxArray* in = integrator.get();
  const std::string solver =
      text(field(in, "solver", path, "integrator"), path, "integrator.solver");
  // Besides checking the name, parse_solver stores the solver in the state.
  if (!parse_solver(solver, &state.solver)) refuse(path, "unknown solver \"" + solver + "\"");
  state.step = finite_scalar(field(in, "step", path, "integrator"), path, "integrator.step");
  if (!(state.step > 0)) refuse(path, "integrator.step is not positive");
  state.gain = finite_scalar(field(in, "gain", path, "integrator"), path, "integrator.gain");
  IntegratorState& is = state.integrator;
  is.grid_origin =
      finite_scalar(field(in, "grid_origin", path, "integrator"), path, "integrator.grid_origin");
  const double index =
      finite_scalar(field(in, "step_index", path, "integrator"), path, "integrator.step_index");
  // The range is tested before the cast to an integer, because converting a double that does not
  // fit is undefined in C++. An index of 2.5 or -1 is refused here; NaN and infinity were already
  // refused by finite_scalar.
  if (index < 0 || index >= kMaxExactInteger || index != std::floor(index))
    refuse(path, "integrator.step_index is not a whole number of steps");
  is.step_index = static_cast<long>(index);
  is.time = finite_scalar(field(in, "time", path, "integrator"), path, "integrator.time");
  // Compared exactly, with no tolerance: origin 0, step 0.25 and index 6 need a time of 1.5. A
  // change to how the integrator computes its time must keep this same expression, or saved states
  // could be refused for a rounding difference.
  if (is.time != is.grid_origin + static_cast<double>(is.step_index) * state.step)
    refuse(path, "integrator.time does not lie on its time grid");
  const double* q = doubles(field(in, "q", path, "integrator"), 3, 1, path, "integrator.q");
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(q[i])) refuse(path, "integrator.q holds a value that is not finite");
    is.q[i] = q[i];
  }

  // The blocks, in the loop's order.
  const char* const paths[TrackingLoop::kBlockCount] = {kReferencePath, kForwardKinematicsPath,
                                                        kResolvedRatePath};
  // The chart each block must carry, matched by position with `paths`: blocks(1) must be
  // kReferencePath with chart 3. Both lists must follow the order of the loop's blocks.
  const int charts[TrackingLoop::kBlockCount] = {3, 1, 2};
  const mxArray* b = blocks.get();
  if (!mxIsStruct(b) || mxGetM(b) != 1 || mxGetN(b) != TrackingLoop::kBlockCount ||
      mxGetFieldNumber(b, "path") < 0 || mxGetFieldNumber(b, "chart") < 0 ||
      mxGetFieldNumber(b, "state") < 0)
    refuse(path, "blocks is not a 1x3 struct array with fields path, chart and state");
  for (int i = 0; i < TrackingLoop::kBlockCount; ++i) {
    const std::string label = "blocks(" + std::to_string(i + 1) + ")";
    const mxArray* p = mxGetField_700(b, i, "path");
    const mxArray* ch = mxGetField_700(b, i, "chart");
    const mxArray* st = mxGetField_700(b, i, "state");
    // mxGetField gives null for a field that was never set in this element, even though the struct
    // array has the field.
    if (!p || !ch || !st) refuse(path, label + " is incomplete");
    if (text(p, path, label + ".path") != paths[i] ||
        finite_scalar(ch, path, label + ".chart") != charts[i])
      refuse(path,
             label + " is not the block " + paths[i] + " of chart " + std::to_string(charts[i]));
    // A deep copy, because `blocks` frees its contents when this function returns. Appending in
    // loop order makes block_states[i] the state of block i.
    state.block_states.emplace_back(mxDuplicateArray(st));
  }
  return state;
}

}  // namespace sim
