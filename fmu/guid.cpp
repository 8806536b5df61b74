// Deriving the GUID from the model's checksums and the variable table.
#include "fmu/guid.h"

#include <cstdio>
#include <cstring>

#include "fmu/variables.h"
#include "sim/files/mx_digest.h"
#include "sim/files/plain_bytes.h"

namespace fmu {

namespace {
// Raised when the meaning of the FMU's variables or state changes while the
// table's text stays the same.
constexpr unsigned kInterfaceRevision = 1;
// The second half of the GUID hashes the same bytes from another basis.
constexpr uint64_t kSecondBasis = 0x6c62272e07bb0142ull;
}  // namespace

std::string fmu_guid(const sim::ModelIdentity& id) {
  std::string bytes;
  sim::put_uint(&bytes, kInterfaceRevision, 4);
  for (double w : id.model) sim::put_double(&bytes, w);
  for (double w : id.machine) sim::put_double(&bytes, w);
  for (const auto& chart : id.charts)
    for (double w : chart) sim::put_double(&bytes, w);
  for (const Variable& v : kVariables) {
    bytes.append(v.name);
    sim::put_uint(&bytes, static_cast<uint64_t>(v.type), 1);
    sim::put_uint(&bytes, static_cast<uint64_t>(v.causality), 1);
    sim::put_uint(&bytes, static_cast<uint64_t>(v.variability), 1);
    sim::put_double(&bytes, v.start);
    if (v.unit) bytes.append(v.unit);
    sim::put_uint(&bytes, static_cast<uint64_t>(v.derivative_of + 1), 4);
  }
  const uint64_t a = sim::fnv1a(bytes.data(), bytes.size());
  const uint64_t b = sim::fnv1a(bytes.data(), bytes.size(), kSecondBasis);
  char text[40];
  std::snprintf(text, sizeof text, "{%08x-%04x-%04x-%04x-%012llx}", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xffff), static_cast<unsigned>(a & 0xffff),
                static_cast<unsigned>(b >> 48),
                static_cast<unsigned long long>(b & 0xffffffffffffull));
  return text;
}

}  // namespace fmu
