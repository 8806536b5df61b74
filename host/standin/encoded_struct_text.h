// The parser of the encoded value text that "sf" "mxDecode" turns into MATLAB
// values (the charts' simulation-state descriptions are written in it).
//
// Grammar (blanks are spaces and tabs):
//
//   text    := version blank+ value blank-or-newline* END      version must be 100
//   value   := struct | matrix | string | cell
//   struct  := 'S' M 'x' N [ name (',' name)* ] '{' [ group (',' group)* ] '}'
//              exactly M*N groups; they fill the M-by-N array in column-major order
//   name    := "'" identifier "'"                   a MATLAB field name, no repeats
//   group   := '{' slot (',' slot)* [','] '}'       one slot per field, in field order
//   slot    := value | nothing                      nothing leaves the field 0x0 double
//   matrix  := 'M' '[' [ row (';' row)* ] ']'       a real double matrix; rows of equal length
//   row     := number ((blank* ',' blank* | blank+) number)*   blanks around rows allowed
//   number  := ['+'|'-'] ( digits ['.' digits*] | '.' digits ) [('e'|'E') ['+'|'-'] digits]
//            | ['+'|'-'] ( 'Inf' | 'NaN' )
//   string  := 'T' '"' ( any byte but '"' and '\' | '\"' | '\\' )* '"'   a 1-by-n char row
//   cell    := 'C' M 'x' N '{' [ slot (',' slot)* [','] ] '}'   exactly M*N slots, column-major
//
// A group or a cell may end with one extra comma ({M[1],} and {M[1]} are the same one-field
// group); a field's slot that is empty, as in {M[1],,T"a"}, gives a 0x0 double.
// Structs and cells nest at most kEncodedTextMaxDepth deep. Numbers beyond the double range
// become +-Inf, below it +-0.
#pragma once

#include "host/runtime/host_api.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "host/runtime/mx.h"

VARNHOLT_HOST_API_BEGIN
namespace host {

constexpr int kEncodedTextVersion = 100;
constexpr int kEncodedTextMaxDepth = 32;

struct EncodedTextError {
  std::size_t position = 0;  // 1-based character position of the fault
  std::string message;       // what was expected and what was found there
};

// Decodes `text` into a new array owned by the caller; on malformed text gives
// null, with `error` (when given) saying where and why, and keeps nothing.
mxArray* decode_encoded_text(std::string_view text, EncodedTextError* error);

}  // namespace host
VARNHOLT_HOST_API_END
