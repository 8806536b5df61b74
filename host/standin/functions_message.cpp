// The host's MATLAB functions "message" and "error": message objects from a
// small catalogue of our own, and raising MATLAB errors from them.
//
// A message object is a 1x1 struct with the fields "identifier", "message"
// (the catalogue text with each %s filled, in order, by the arguments after
// the identifier; an identifier the catalogue lacks gives the identifier itself
// as its text) and "arguments" (a 1xK cell holding copies of those arguments).
#include <string>

#include "host/standin/default_functions.h"
#include "host/standin/functions_support.h"

namespace host {

namespace {

using functions::ArrayPtr;
using functions::give_result;
using functions::number_text;
using functions::refuse_arguments;
using functions::text_argument;
using functions::text_value;

constexpr char kMessage[] = "message";
constexpr char kError[] = "error";
constexpr char kEmptyMessageId[] = "Varnholt:error:emptyMessage";

struct CatalogueEntry {
  const char* identifier;
  const char* text;
};
constexpr CatalogueEntry kCatalogue[] = {
    {"Coder:MATLAB:svd_matrixWithNaNInf",
     "SVD of a matrix containing NaN or Inf is not supported."},
    {"Coder:MATLAB:svd_NoConvergence", "SVD did not converge."},
    {"Coder:toolbox:sqrt_domainError",
     "Domain error. To compute complex results from real x, use 'sqrt(complex(x))'."},
    {"Coder:toolbox:int_forloop_overflow",
     "The loop variable of class %s might overflow on the last iteration of the for loop. "
     "This could lead to an infinite loop."},
};

const char* catalogue_text(const std::string& identifier) {
  for (const CatalogueEntry& e : kCatalogue) {
    if (identifier == e.identifier) return e.text;
  }
  return nullptr;
}

// An argument as the text it fills a hole with: a text as it is, a real
// scalar number by its shortest exact form.
std::string hole_text(const mxArray* a, int position) {
  if (std::optional<std::string> text = text_value(a)) return *text;
  if (a != nullptr && (mxIsNumeric(a) || mxIsLogical(a)) && !mxIsComplex(a) &&
      mxGetNumberOfElements(a) == 1) {
    return number_text(mxGetScalar(a));
  }
  refuse_arguments(kMessage,
                   "argument " + std::to_string(position) + " must be a text or a real number.");
}

std::string fill_holes(const std::string& identifier, const char* format, int nrhs,
                       mxArray* prhs[]) {
  std::string text;
  int next = 1;
  for (const char* p = format; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      if (next >= nrhs) {
        refuse_arguments(kMessage, "the message '" + identifier + "' needs more arguments.");
      }
      text += hole_text(prhs[next], next + 1);
      ++next;
      ++p;
      continue;
    }
    text += *p;
  }
  for (int k = next; k < nrhs; ++k) hole_text(prhs[k], k + 1);  // every argument is usable
  return text;
}

}  // namespace

// "message", identifier, arguments... -> message object
void message_function(int nlhs, mxArray* plhs[], int nrhs, mxArray* prhs[]) {
  const std::string identifier = text_argument(nrhs, prhs, 0, kMessage, "the identifier");
  if (identifier.empty()) refuse_arguments(kMessage, "the identifier is empty.");
  const char* format = catalogue_text(identifier);
  const std::string text =
      format != nullptr ? fill_holes(identifier, format, nrhs, prhs) : identifier;

  const char* fields[] = {"identifier", "message", "arguments"};
  ArrayPtr object(mxCreateStructMatrix_730(1, 1, 3, fields));
  mxSetField_730(object.get(), 0, "identifier", mxCreateString(identifier.c_str()));
  mxSetField_730(object.get(), 0, "message", mxCreateString(text.c_str()));
  const int argument_count = nrhs > 1 ? nrhs - 1 : 0;
  mxArray* arguments = mxCreateCellMatrix_700(1, mwSize(argument_count));
  for (int k = 0; k < argument_count; ++k) {
    mxSetCell_700(arguments, mwIndex(k), mxDuplicateArray(prhs[k + 1]));
  }
  mxSetField_730(object.get(), 0, "arguments", arguments);
  give_result(nlhs, plhs, 0, std::move(object));
}

// "error", message object | text: raises the MATLAB error. An empty message is
// refused rather than ignored: whoever calls "error" relies on it not returning.
void error_function(int /*nlhs*/, mxArray* /*plhs*/[], int nrhs, mxArray* prhs[]) {
  if (nrhs != 1 || prhs == nullptr || prhs[0] == nullptr) {
    refuse_arguments(kError, "takes one message object or one text.");
  }
  const mxArray* a = prhs[0];
  std::string identifier, text;
  if (std::optional<std::string> plain = text_value(a)) {
    text = *plain;
  } else if (mxIsStruct(a) && mxGetNumberOfElements(a) == 1) {
    std::optional<std::string> id = text_value(mxGetField_700(a, 0, "identifier"));
    std::optional<std::string> message = text_value(mxGetField_700(a, 0, "message"));
    if (!id || !message) {
      refuse_arguments(kError,
                       "the message object has no text fields 'identifier' and "
                       "'message'.");
    }
    identifier = *id;
    text = *message;
  } else {
    refuse_arguments(kError, "takes one message object or one text, not " +
                                 std::string(mxGetClassName(a)) + ".");
  }
  if (text.empty()) raise_matlab_error(kEmptyMessageId, "error: the message is empty.");
  raise_matlab_error(identifier, text);
}

}  // namespace host
