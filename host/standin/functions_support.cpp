// Helpers shared by the MATLAB functions the host provides.
#include "host/standin/functions_support.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace host::functions {

namespace {
// "Varnholt:<function>:badArguments"
constexpr char kBadArgumentsPrefix[] = "Varnholt:";
constexpr char kBadArgumentsSuffix[] = ":badArguments";
}  // namespace

std::optional<std::string> text_value(const mxArray* a) {
  if (a == nullptr || !mxIsChar(a)) return std::nullopt;
  const std::size_t n = mxGetNumberOfElements(a);
  const void* data = mxGetData(a);
  if (n == 0 || data == nullptr) return std::string();
  std::string text(n, '\0');
  if (mxGetElementSize(a) == 1) {
    std::memcpy(text.data(), data, n);
  } else {  // wide characters: the library's texts are plain ASCII
    const auto* wide = static_cast<const uint16_t*>(data);
    for (std::size_t k = 0; k < n; ++k) text[k] = static_cast<char>(wide[k]);
  }
  return text;
}

void refuse_arguments(const char* function, const std::string& what) {
  raise_matlab_error(std::string(kBadArgumentsPrefix) + function + kBadArgumentsSuffix,
                     std::string(function) + ": " + what);
}

std::string text_argument(int nrhs, mxArray* prhs[], int i, const char* function,
                          const char* what) {
  std::optional<std::string> text;
  if (i < nrhs && prhs != nullptr) text = text_value(prhs[i]);
  if (!text)
    refuse_arguments(function, std::string("argument ") + std::to_string(i + 1) + " (" + what +
                                   ") must be a text.");
  return *text;
}

double number_argument(int nrhs, mxArray* prhs[], int i, const char* function, const char* what) {
  const mxArray* a = i < nrhs && prhs != nullptr ? prhs[i] : nullptr;
  if (a == nullptr || !(mxIsNumeric(a) || mxIsLogical(a)) || mxIsComplex(a) ||
      mxGetNumberOfElements(a) != 1) {
    refuse_arguments(function, std::string("argument ") + std::to_string(i + 1) + " (" + what +
                                   ") must be a real number.");
  }
  return mxGetScalar(a);
}

void give_result(int nlhs, mxArray* plhs[], int i, ArrayPtr value) {
  const int slots = nlhs < 1 ? 1 : nlhs;
  if (i < slots && plhs != nullptr) plhs[i] = value.release();
}

std::string number_text(double value) {
  if (value != value) return "NaN";
  if (value == HUGE_VAL) return "Inf";
  if (value == -HUGE_VAL) return "-Inf";
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

}  // namespace host::functions
