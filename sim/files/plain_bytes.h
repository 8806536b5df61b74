// Plain bytes: little-endian unsigned integers and IEEE doubles appended to a
// byte string, and a reader that checks every read against the bytes left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace sim {

void put_uint(std::string* out, uint64_t value, int width);  // width 1, 2, 4 or 8 bytes
void put_double(std::string* out, double value);

class ByteReader {
 public:
  // `what` names the bytes in failures ("not a saved value").
  ByteReader(const std::string& bytes, size_t pos, const char* what)
      : bytes_(bytes), pos_(pos), what_(what) {}
  size_t pos() const { return pos_; }
  size_t left() const { return bytes_.size() - pos_; }
  uint64_t uint(int width);
  double real();
  const char* take(size_t n);  // the next n bytes, in place
  // Throws Error(kInput): "<what>: <why> at byte <pos>".
  [[noreturn]] void fail(const std::string& why) const;

 private:
  const std::string& bytes_;
  size_t pos_;
  const char* what_;
};

}  // namespace sim
