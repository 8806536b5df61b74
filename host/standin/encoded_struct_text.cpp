// The parser of the encoded value text (grammar in encoded_struct_text.h).
//
// The text comes from outside: every read is bounded by the text's length,
// nesting is bounded by kEncodedTextMaxDepth, and no array is sized before the
// text has shown it can fill it. A fault unwinds as a ParseFault; the arrays
// built so far are held by owning handles and go with it.
#include "host/standin/encoded_struct_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace host {

namespace {

// Runs when a ParseFault unwinds through an ArrayPtr. Destroying a struct or cell also destroys
// the values already stored in it, so a child must be given up with release() once its parent has
// it, or it would be freed twice.
struct ArrayDeleter {
  void operator()(mxArray* a) const { mxDestroyArray(a); }
};
using ArrayPtr = std::unique_ptr<mxArray, ArrayDeleter>;

// Thrown only by fail_at and caught only in decode_encoded_text, which turns the position into the
// caller's 1-based one.
struct ParseFault {
  std::size_t position;  // 0-based
  std::string message;
};

constexpr std::size_t kMaxFieldNameLength = 63;

// These tests compare characters directly, so they don't depend on the locale and, unlike the
// <cctype> functions, are defined for bytes above 0x7f when char is signed.
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A recursive-descent parser with one cursor. Each parse_ method for a value starts with pos_ on
// the value's first character and leaves it just past the last one, consuming no blanks around it.
// An object parses one text once, since nothing rewinds pos_ to the beginning.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  ArrayPtr parse_text() {
    // Kept so that an unsupported version is reported where the number starts; by then pos_ is
    // already past it.
    const std::size_t version_at = pos_;
    const std::size_t version = parse_count("the version number");
    if (version != kEncodedTextVersion) {
      fail_at(version_at, "unsupported version " + std::to_string(version) + " (expected " +
                              std::to_string(kEncodedTextVersion) + ")");
    }
    if (!is_blank(peek())) expected("a blank after the version number");
    while (is_blank(peek())) ++pos_;
    // The outermost value can't be left out: only a field or a cell slot may be empty.
    ArrayPtr value = parse_value(/*allow_empty=*/false, 0);
    while (is_blank(peek()) || peek() == '\n' || peek() == '\r') ++pos_;
    if (!at_end()) expected("the end of the text");
    return value;
  }

 private:
  // ---- reading ----
  bool at_end() const { return pos_ >= text_.size(); }
  // At the end this gives '\0', which is no blank, digit or token, so the scanning loops stop
  // there without a length test of their own. A real NUL byte looks the same, so code that must
  // tell the two apart asks at_end().
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  std::size_t remaining() const { return text_.size() - pos_; }

  std::string found() const {
    if (at_end()) return "the end of the text";
    const unsigned char c = static_cast<unsigned char>(text_[pos_]);
    if (c >= 0x20 && c < 0x7f) return std::string("'") + char(c) + "'";
    char code[16];
    std::snprintf(code, sizeof code, "0x%02X", c);
    return std::string("the character code ") + code;
  }
  [[noreturn]] void fail_at(std::size_t position, std::string message) const {
    throw ParseFault{position, std::move(message)};
  }
  [[noreturn]] void expected(const std::string& what) const {
    fail_at(pos_, "expected " + what + ", found " + found());
  }
  void expect(char c, const std::string& what) {
    if (peek() != c || at_end()) expected(what);
    ++pos_;
  }

  // An unsigned decimal count (dimensions, the version), at most 10^9.
  std::size_t parse_count(const char* what) {
    if (!is_digit(peek())) expected(what);
    const std::size_t start = pos_;
    std::size_t value = 0;
    while (is_digit(peek())) {
      value = value * 10 + std::size_t(peek() - '0');
      ++pos_;
      // Tested after each digit, so a long run of digits stops here before the value can grow far.
      // The fault points at the first digit.
      if (value > 1000000000) fail_at(start, std::string(what) + " is too large");
    }
    return value;
  }

  // M 'x' N, with the element count bounded by what the rest of the text can hold.
  std::size_t parse_shape(const char* kind, std::size_t* m, std::size_t* n,
                          std::size_t chars_per_element) {
    const std::size_t start = pos_;
    *m = parse_count("the row count of a struct or cell");
    expect('x', "'x' between the row and column counts");
    *n = parse_count("the column count of a struct or cell");
    // Tests by division because the product itself could wrap round to a small count. A zero row
    // count is let through first, as it would divide by zero.
    if (*m != 0 && *n > std::numeric_limits<std::size_t>::max() / *m) {
      fail_at(start, std::string("the ") + kind + " size is too large");
    }
    const std::size_t count = *m * *n;
    // Refuses a huge size before anything is allocated for it. The + 1 is there because the last
    // element has no comma after it: for C1x3{,,} the rest is {,,}, 4 characters, which allows 5
    // slots, while C1000x1000{} has 2 left, allows 3 and is refused.
    if (count > remaining() / chars_per_element + 1) {
      fail_at(start, std::string("the text is too short for a ") + std::to_string(*m) + "x" +
                         std::to_string(*n) + " " + kind);
    }
    return count;
  }

  // ---- values ----
  ArrayPtr parse_value(bool allow_empty, int depth) {
    switch (peek()) {
      case 'S':
        return parse_struct(depth);
      case 'C':
        return parse_cell(depth);
      case 'M':
        return parse_matrix();
      case 'T':
        return parse_string();
      default:
        break;
    }
    // The comma or brace is left unread: it belongs to the enclosing group or cell, which uses it
    // to separate or close its slots.
    if (allow_empty && !at_end() && (peek() == ',' || peek() == '}')) {
      return ArrayPtr(mxCreateDoubleMatrix_730(0, 0, mxREAL));
    }
    expected(allow_empty ? "a value (S, C, M or T), ',' or '}'" : "a value (S, C, M or T)");
  }

  // Bounds the recursion, and so the stack a text can use. The outermost struct or cell has depth
  // 0, so 32 may be nested and the 33rd is refused at its letter. Matrices and texts don't recurse
  // and don't call this.
  void enter(int depth) const {
    if (depth >= kEncodedTextMaxDepth) {
      fail_at(pos_, "structs and cells nested deeper than " + std::to_string(kEncodedTextMaxDepth) +
                        " levels");
    }
  }

  ArrayPtr parse_struct(int depth) {
    enter(depth);
    ++pos_;  // 'S'
    std::size_t m = 0, n = 0;
    // Every element needs at least its braces "{}" and a separating comma.
    const std::size_t count = parse_shape("struct array", &m, &n, 3);

    std::vector<std::string> names;
    // Without a quote here the struct array has no fields, and each of its elements is written {}.
    if (peek() == '\'') {
      names.push_back(parse_field_name(names));
      while (peek() == ',') {
        ++pos_;
        names.push_back(parse_field_name(names));
      }
    }
    // These point into the strings of names, so they are gathered only once the list is complete:
    // a later push_back could move the strings and leave the pointers dangling.
    std::vector<const char*> name_pointers;
    for (const std::string& name : names) name_pointers.push_back(name.c_str());
    ArrayPtr result(mxCreateStructMatrix_730(m, n, int(names.size()), name_pointers.data()));
    if (!result) fail_at(pos_, "the struct array could not be created");

    expect('{', "'{' before the elements of the struct array");
    for (std::size_t e = 0; e < count; ++e) {
      if (e > 0) {
        expect(',', "',' and element " + std::to_string(e + 1) + " of " + std::to_string(count));
      }
      parse_group(result.get(), e, names, depth);
    }
    if (peek() != '}') {
      expected("'}' after the " + std::to_string(count) + " elements of the " + std::to_string(m) +
               "x" + std::to_string(n) + " struct array");
    }
    ++pos_;
    return result;
  }

  std::string parse_field_name(const std::vector<std::string>& earlier) {
    const std::size_t start = pos_;
    expect('\'', "a field name in single quotes");
    std::string name;
    while (!at_end() && peek() != '\'') name += text_[pos_++];
    if (at_end()) fail_at(start, "unterminated field name");
    // The order matters: name[0] is read only after the name is known not to be empty.
    bool valid = !name.empty() && name.size() <= kMaxFieldNameLength && is_letter(name[0]);
    for (char c : name) valid = valid && (is_letter(c) || is_digit(c) || c == '_');
    if (!valid) fail_at(start + 1, "'" + name + "' is not a valid field name");
    for (const std::string& other : earlier) {
      if (other == name) fail_at(start + 1, "the field name '" + name + "' is repeated");
    }
    ++pos_;  // closing quote
    return name;
  }

  // One element: a value per field, in field order.
  void parse_group(mxArray* s, std::size_t element, const std::vector<std::string>& names,
                   int depth) {
    expect('{', "'{' opening element " + std::to_string(element + 1));
    for (std::size_t f = 0; f < names.size(); ++f) {
      if (f > 0) {
        expect(',', "',' before the value of field '" + names[f] + "' in element " +
                        std::to_string(element + 1));
      }
      ArrayPtr value = parse_value(/*allow_empty=*/true, depth + 1);
      // release() passes ownership to the struct, which from here on frees the value with itself.
      mxSetFieldByNumber_700(s, element, int(f), value.release());
    }
    // The loop has taken the separators between fields, so a comma here is an extra one. With one
    // field, {M[1],} ends in such a comma; with two fields the same text has its comma read as the
    // separator, and the second field is empty.
    if (peek() == ',') ++pos_;  // a trailing comma
    expect('}', "'}' closing element " + std::to_string(element + 1) + " (it has " +
                    std::to_string(names.size()) + " fields)");
  }

  ArrayPtr parse_cell(int depth) {
    enter(depth);
    ++pos_;  // 'C'
    std::size_t m = 0, n = 0;
    // An empty slot takes no characters, but slots are separated by commas.
    const std::size_t count = parse_shape("cell array", &m, &n, 1);
    ArrayPtr result(mxCreateCellMatrix_700(m, n));
    if (!result) fail_at(pos_, "the cell array could not be created");
    expect('{', "'{' before the contents of the cell array");
    for (std::size_t e = 0; e < count; ++e) {
      if (e > 0) {
        expect(',', "',' and cell " + std::to_string(e + 1) + " of " + std::to_string(count));
      }
      ArrayPtr value = parse_value(/*allow_empty=*/true, depth + 1);
      mxSetCell_700(result.get(), e, value.release());
    }
    // A cell array without slots has nothing for a comma to follow, so C0x0{,} is refused.
    if (count > 0 && peek() == ',') ++pos_;  // a trailing comma
    if (peek() != '}') {
      expected("'}' after the " + std::to_string(count) + " cells of the " + std::to_string(m) +
               "x" + std::to_string(n) + " cell array");
    }
    ++pos_;
    return result;
  }

  ArrayPtr parse_matrix() {
    ++pos_;  // 'M'
    expect('[', "'[' after M");
    std::vector<double> values;  // row by row
    std::size_t rows = 0, columns = 0, in_row = 0;
    while (is_blank(peek())) ++pos_;
    if (peek() != ']') {
      for (;;) {
        const std::size_t row_at = pos_;
        values.push_back(parse_number());
        ++in_row;
        while (is_blank(peek())) ++pos_;
        if (peek() == ',') {
          ++pos_;
          while (is_blank(peek())) ++pos_;
          continue;
        }
        if (peek() == ';' || peek() == ']') {
          // The first row to end fixes the column count that every later row must match.
          if (rows == 0) columns = in_row;
          if (in_row != columns) {
            fail_at(row_at, "row " + std::to_string(rows + 1) + " has " + std::to_string(in_row) +
                                " values, the first row " + std::to_string(columns));
          }
          ++rows;
          in_row = 0;
          if (peek() == ']') break;
          ++pos_;  // ';'
          while (is_blank(peek())) ++pos_;
          continue;
        }
        // Neither a comma nor the end of a row follows, so only blanks can have separated this
        // number from the next. Thus 1 -2 is two values, while 1-2 is refused because no blank
        // comes before the sign.
        if (at_end() ||
            !(is_digit(peek()) || peek() == '+' || peek() == '-' || peek() == '.' ||
              peek() == 'I' || peek() == 'N') ||
            !is_blank(text_[pos_ - 1])) {
          expected("a blank, ',', ';' or ']' after a number");
        }
      }
    }
    ++pos_;  // ']'
    ArrayPtr result(mxCreateDoubleMatrix_730(rows, columns, mxREAL));
    double* data = mxGetPr(result.get());
    for (std::size_t r = 0; r < rows; ++r) {
      // The text goes row by row, MATLAB's storage column by column: M[1 2;3 4] is read as 1, 2,
      // 3, 4 and stored as 1, 3, 2, 4. For M[] both counts are 0 and nothing is written.
      for (std::size_t c = 0; c < columns; ++c) data[r + rows * c] = values[r * columns + c];
    }
    return result;
  }

  // The sign is taken off here and applied at the end, because std::from_chars accepts no leading
  // plus. Negating the finished value also keeps the sign of -0 and of a number that underflows.
  double parse_number() {
    const std::size_t start = pos_;
    bool negative = false;
    if (peek() == '+' || peek() == '-') {
      negative = peek() == '-';
      ++pos_;
    }
    if (text_.substr(pos_, 3) == "Inf" || text_.substr(pos_, 3) == "NaN") {
      const bool inf = text_[pos_] == 'I';
      pos_ += 3;
      const double v =
          inf ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
      return negative ? -v : v;
    }
    const std::size_t mantissa_at = pos_;
    std::size_t integer_digits = 0, fraction_digits = 0;
    while (is_digit(peek())) ++pos_, ++integer_digits;
    const std::size_t integer_end = pos_;
    if (peek() == '.') {
      ++pos_;
      while (is_digit(peek())) ++pos_, ++fraction_digits;
    }
    if (integer_digits + fraction_digits == 0) {
      // Goes back over a sign or a lone point, so that the fault shows where the number should
      // have begun.
      pos_ = start;
      expected("a number");
    }
    long exponent = 0;
    if (peek() == 'e' || peek() == 'E') {
      ++pos_;
      bool exponent_negative = false;
      if (peek() == '+' || peek() == '-') {
        exponent_negative = peek() == '-';
        ++pos_;
      }
      if (!is_digit(peek())) expected("the digits of an exponent");
      while (is_digit(peek())) {
        // Stops growing at six digits so that it can't overflow: 1e1234567 is held as 123456. Only
        // overflows() uses this value; std::from_chars reads the exponent from the text itself.
        if (exponent < 100000) exponent = exponent * 10 + (peek() - '0');
        ++pos_;
      }
      if (exponent_negative) exponent = -exponent;
    }
    double value = 0;
    const char* first = text_.data() + mantissa_at;
    const char* last = text_.data() + pos_;
    const auto [end, status] = std::from_chars(first, last, value, std::chars_format::general);
    // std::from_chars reports too large and too small alike and leaves value unchanged, so the
    // digits must tell which it was.
    if (status == std::errc::result_out_of_range) {
      value = overflows(mantissa_at, integer_end, exponent)
                  ? std::numeric_limits<double>::infinity()
                  : 0.0;
    } else if (status != std::errc() || end != last) {
      fail_at(start, "malformed number");
    }
    return negative ? -value : value;
  }

  // Whether an out-of-range decimal is too large (rather than too small): the
  // decimal order of its first significant digit, plus the exponent, is positive.
  bool overflows(std::size_t mantissa_at, std::size_t integer_end, long exponent) const {
    long order = 0;
    std::size_t k = mantissa_at;
    while (k < integer_end && text_[k] == '0') ++k;
    if (k < integer_end) {
      order = long(integer_end - k) - 1;
    } else {
      std::size_t f = integer_end + 1;  // after the point
      long zeros = 0;
      while (f < text_.size() && text_[f] == '0') ++f, ++zeros;
      order = -(zeros + 1);
    }
    // Doubles run out near 1e308 and 1e-324, so for an out-of-range number the sign of the order
    // is enough. 1e400 gives 0 + 400, too large; 0.001e-400 gives -3 - 400, too small.
    return order + exponent > 0;
  }

  // A backslash is dropped and the quote or backslash after it kept, so T"a\"b" holds three
  // characters. Any other byte, a newline included, is taken as it stands. A missing closing quote
  // is reported at the T, where the text began.
  ArrayPtr parse_string() {
    const std::size_t start = pos_;
    ++pos_;  // 'T'
    expect('"', "'\"' opening a text");
    std::string value;
    for (;;) {
      if (at_end()) fail_at(start, "unterminated text");
      const char c = text_[pos_++];
      if (c == '"') break;
      if (c == '\\') {
        if (at_end()) fail_at(start, "unterminated text");
        const char escaped = text_[pos_];
        if (escaped != '"' && escaped != '\\') {
          fail_at(pos_ - 1, "unknown escape '\\" + std::string(1, escaped) +
                                "' in a text (only \\\" and \\\\)");
        }
        ++pos_;
        value += escaped;
        continue;
      }
      value += c;
    }
    const mwSize dims[2] = {1, value.size()};
    ArrayPtr result(mxCreateCharArray_730(2, dims));
    if (!value.empty()) std::memcpy(mxGetData(result.get()), value.data(), value.size());
    return result;
  }

  // A view, not a copy: the caller's characters must stay in place while the parser runs.
  std::string_view text_;
  // Never passes text_.size(), since it advances only over characters known to be there;
  // remaining() and substr() rely on that.
  std::size_t pos_ = 0;
};

}  // namespace

// Only a ParseFault becomes a null result; another exception, such as std::bad_alloc, goes on to
// the caller. On success error is left untouched, so the returned pointer, not error, tells
// whether the text was good.
mxArray* decode_encoded_text(std::string_view text, EncodedTextError* error) {
  try {
    return Parser(text).parse_text().release();
  } catch (const ParseFault& fault) {
    if (error != nullptr) {
      error->position = fault.position + 1;
      error->message = fault.message;
    }
    return nullptr;
  }
}

}  // namespace host
