// Writing and reading an instance's state as plain bytes.
#include "fmu/state_bytes.h"

#include <cmath>
#include <cstring>

#include "sim/engine/error.h"
#include "sim/files/mx_bytes.h"
#include "sim/files/mx_digest.h"
#include "sim/files/plain_bytes.h"

namespace fmu {

namespace {

// Turns a Snapshot into one checked block of bytes and back. encode_snapshot lets payload_of write
// the fields, then puts a header with GUID, length and checksum before them. decode_snapshot goes
// the other way: the size limit first, then the header, and only then snapshot_of, which rebuilds
// the fields. payload_of, snapshot_of and kFixedPayload share one field order, so a change to one
// needs the same change in the other two and a new kFormatVersion.
constexpr char kMagic[8] = {'V', 'H', 'L', 'T', 'F', 'M', 'U', 'S'};
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kMaxGuidLength = 256;
constexpr const char* kWhat = "not a state of this FMU";

// The shape of the model's block states, with room to spare: each is a 1-by-1
// struct (of 5 or 7 fields) whose fields hold numbers or text of at most 8
// elements, nothing nested. Bytes that claim more are refused before the
// reader creates anything, so a crafted state costs no more than a real one.
constexpr sim::MxLimits kBlockStateLimits = {/*depth=*/1, /*elements=*/16, /*fields=*/16};

// The longest state those limits let through, part by part as the payload
// is written; anything longer is refused before it is even copied.
constexpr uint64_t kMaxRank = 32;
constexpr uint64_t kMaxValueHeader = 1 + 1 + 4 + 8 * kMaxRank;  // class, complexity, dimensions
constexpr uint64_t kMaxLeaf = kMaxValueHeader + 2 * 8 * kBlockStateLimits.elements;
// Worked out: a value header is 1 + 1 + 4 + 8 * 32 = 262 bytes, a leaf 262 + 2 * 8 * 16 = 518, a
// block 262 + 4 + 16 * (4 + 63 + 518) = 9626.
constexpr uint64_t kMaxBlockState =
    kMaxValueHeader + 4 + kBlockStateLimits.fields * (4 + 63 + kMaxLeaf);
// The terms stand in the order payload_of writes them, without the block states: 238 bytes up to
// and including the running flag, 98 after it, 336 in all.
constexpr uint64_t kFixedPayload = 1 + 1 + 8 * kVariableCount + 1 + 1 + 8 + 8 + 1 + 8 + 1 + 1 + 8 +
                                   8 + 3 * 8 + 8 + 8 + 8 + 1 + 8 + 3 * 8;
constexpr uint64_t kMaxHeader = sizeof kMagic + 4 + 4 + kMaxGuidLength + 8 + 8;

using sim::put_double;
using sim::put_uint;

void put_vec3(std::string* out, const sim::Vec3& v) {
  for (double x : v) put_double(out, x);
}

sim::Vec3 read_vec3(sim::ByteReader* in) {
  sim::Vec3 v;
  for (double& x : v) x = in->real();
  return v;
}

// Takes one byte and accepts just 0 and 1, so a shifted or garbled payload is refused here instead
// of being read as true.
bool read_flag(sim::ByteReader* in) {
  const uint64_t v = in->uint(1);
  if (v > 1) in->fail("a flag that is neither 0 nor 1");
  return v == 1;
}

std::string payload_of(const Snapshot& s) {
  std::string out;
  put_uint(&out, static_cast<uint64_t>(s.type), 1);
  put_uint(&out, static_cast<uint64_t>(s.mode), 1);
  for (double v : s.reals) put_double(&out, v);
  put_uint(&out, s.use_target ? 1 : 0, 1);
  const Experiment& e = s.experiment;
  put_uint(&out, e.tolerance_defined ? 1 : 0, 1);
  put_double(&out, e.tolerance);
  put_double(&out, e.start);
  put_uint(&out, e.stop_defined ? 1 : 0, 1);
  put_double(&out, e.stop);
  put_uint(&out, s.running ? 1 : 0, 1);
  // Without running blocks the payload ends after these 238 bytes; snapshot_of reads the same flag
  // to know whether more follows.
  if (!s.running) return out;
  const sim::SavedState& g = s.engine;
  put_uint(&out, static_cast<uint64_t>(g.solver), 1);
  put_double(&out, g.step);
  put_double(&out, g.gain);
  put_vec3(&out, g.integrator.q);
  put_double(&out, g.integrator.grid_origin);
  // A negative index would become a huge unsigned number here, which snapshot_of refuses as beyond
  // kMaxSteps.
  put_uint(&out, static_cast<uint64_t>(g.integrator.step_index), 8);
  put_double(&out, g.integrator.time);
  put_uint(&out, g.block_states.size(), 1);
  for (const sim::MxPtr& b : g.block_states) sim::append_mx_bytes(b.get(), &out);
  put_double(&out, s.me_time);
  put_vec3(&out, s.me_q);
  return out;
}

// Reads the fields in payload_of's order. Enum values are compared as raw numbers before the cast,
// so an unknown one does not get into the Snapshot. When the running flag is 0, the engine and the
// me_ fields keep their defaults.
Snapshot snapshot_of(const std::string& payload) {
  sim::ByteReader in(payload, 0, kWhat);
  Snapshot s;
  const uint64_t type = in.uint(1);
  if (type != fmi2ModelExchange && type != fmi2CoSimulation) in.fail("an unknown interface");
  s.type = static_cast<fmi2Type>(type);
  const uint64_t mode = in.uint(1);
  // Relies on kError being the largest Mode: one added after it would be refused here.
  if (mode > static_cast<uint64_t>(Mode::kError)) in.fail("an unknown mode");
  s.mode = static_cast<Mode>(mode);
  for (double& v : s.reals) v = in.real();
  s.use_target = read_flag(&in);
  Experiment& e = s.experiment;
  e.tolerance_defined = read_flag(&in);
  e.tolerance = in.real();
  e.start = in.real();
  e.stop_defined = read_flag(&in);
  e.stop = in.real();
  s.running = read_flag(&in);
  if (s.running) {
    sim::SavedState& g = s.engine;
    const uint64_t solver = in.uint(1);
    if (solver != static_cast<uint64_t>(sim::Solver::kRk4)) in.fail("an unknown solver");
    g.solver = sim::Solver::kRk4;
    g.step = in.real();
    g.gain = in.real();
    g.integrator.q = read_vec3(&in);
    g.integrator.grid_origin = in.real();
    const uint64_t index = in.uint(8);
    // Checked while still unsigned, so the cast to long below cannot change the value.
    if (index > static_cast<uint64_t>(sim::kMaxSteps))
      in.fail("a step index beyond the longest run");
    g.integrator.step_index = static_cast<long>(index);
    g.integrator.time = in.real();
    // Written as !(step > 0) rather than step <= 0 so that a NaN step is refused too.
    if (!(g.step > 0) || !std::isfinite(g.step) || !std::isfinite(g.integrator.time) ||
        !std::isfinite(g.integrator.grid_origin))
      in.fail("an integrator time or step that is not a finite number");
    const uint64_t blocks = in.uint(1);
    if (blocks != sim::TrackingLoop::kBlockCount) in.fail("another number of blocks");
    for (uint64_t i = 0; i < blocks; ++i) {
      // read_mx_bytes works on the payload with a position of its own; taking the difference
      // afterwards moves the reader past the same bytes. Without that, the next block would be
      // read from the start of this one.
      size_t pos = in.pos();
      sim::MxPtr v = sim::read_mx_bytes(payload, &pos, kBlockStateLimits);
      in.take(pos - in.pos());
      if (!v) in.fail("a block without a state");
      g.block_states.push_back(std::move(v));
    }
    s.me_time = in.real();
    s.me_q = read_vec3(&in);
  }
  // A payload must be used up exactly: surplus bytes mean that writer and reader disagree about
  // the layout.
  if (in.left() != 0) in.fail("bytes after the end");
  return s;
}

}  // namespace

// The sum of the longest header, the fixed fields and one largest state for each block, so 288 +
// 336 + 9626 per block.
const size_t kMaxStateBytes =
    kMaxHeader + kFixedPayload + sim::TrackingLoop::kBlockCount * kMaxBlockState;

void refuse_oversized_state(size_t size) {
  if (size > kMaxStateBytes)
    throw Refusal("the state is " + std::to_string(size) +
                  " bytes; a state of this FMU has at most " + std::to_string(kMaxStateBytes));
}

// The length and checksum cover the payload alone; the header fields are compared one by one on
// reading. The GUID may have at most kMaxGuidLength bytes, or decode_snapshot refuses the result.
std::string encode_snapshot(const Snapshot& snapshot, const std::string& guid) {
  const std::string payload = payload_of(snapshot);
  std::string out(kMagic, sizeof kMagic);
  put_uint(&out, kFormatVersion, 4);
  put_uint(&out, guid.size(), 4);
  out += guid;
  put_uint(&out, payload.size(), 8);
  put_uint(&out, sim::fnv1a(payload.data(), payload.size()), 8);
  out += payload;
  return out;
}

Snapshot decode_snapshot(const std::string& bytes, const std::string& guid) {
  refuse_oversized_state(bytes.size());
  try {
    sim::ByteReader in(bytes, 0, kWhat);
    // The size is tested first, so input shorter than the magic word gets this message and take is
    // not asked for bytes that are not there.
    if (bytes.size() < sizeof kMagic ||
        std::memcmp(in.take(sizeof kMagic), kMagic, sizeof kMagic) != 0)
      throw Refusal("the bytes are not an FMU state of the Varnholt model (no magic word)");
    const uint64_t version = in.uint(4);
    if (version != kFormatVersion)
      throw Refusal("the state is of format version " + std::to_string(version) +
                    "; this FMU reads " + std::to_string(kFormatVersion));
    const uint64_t guid_length = in.uint(4);
    // Bounds the length before it is used to take and copy the text.
    if (guid_length > kMaxGuidLength) in.fail("a GUID too long");
    const std::string saved_guid(in.take(guid_length), guid_length);
    if (saved_guid != guid)
      throw Refusal("the state was saved by the FMU of GUID " + saved_guid + ", not by this one (" +
                    guid + ")");
    const uint64_t length = in.uint(8);
    const uint64_t checksum = in.uint(8);
    // Both directions count: a cut-off state has fewer bytes left than the header says, one with
    // something appended has more.
    if (length != in.left())
      throw Refusal("the state is " + std::to_string(in.left()) +
                    " bytes after its header; its header says " + std::to_string(length) +
                    " (truncated or lengthened)");
    const std::string payload(in.take(length), length);
    // Comes before the payload is parsed, so changed bytes are reported as damage and not as some
    // odd field value.
    if (sim::fnv1a(payload.data(), payload.size()) != checksum)
      throw Refusal("the state is damaged: its checksum does not match");
    return snapshot_of(payload);
  } catch (const sim::Error& e) {
    // Failures of the reader and of the block decoding arrive as sim::Error; callers get them as a
    // Refusal with the same text.
    throw Refusal(e.what());
  }
}

}  // namespace fmu
