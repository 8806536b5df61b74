// JSON of MATLAB arrays, in jsonencode's layout, without its losses.
#include "cli/display/value_json.h"

#include <cstdio>
#include <functional>
#include <vector>

#include "cli/display/array_elements.h"
#include "cli/display/value_display.h"

namespace display {

namespace {

// An array whose elements all fit on one line this wide stays on one line.
constexpr std::size_t kOneLineWidth = 100;

using ElementJson = std::function<std::string(std::size_t index, int level)>;

std::string indent(int level) { return std::string(static_cast<std::size_t>(2 * level), ' '); }

// Joins items that are already rendered. The caller renders them at level + 1, because a list that
// breaks over lines puts each item there and its closing bracket at level.
std::string json_list(const std::vector<std::string>& items, int level) {
  if (items.empty()) return "[]";
  std::size_t width = 0;
  bool one_line = true;
  for (const std::string& item : items) {
    // The 2 per item pays for the separators and the two brackets, so width is the exact length of
    // the one-line form without its indentation. 33 one-digit numbers take 99 characters and stay
    // on one line; 34 take 102 and are broken up.
    width += item.size() + 2;
    // An item that already spans lines, such as an object with fields, forces one item per line
    // however short the list is.
    if (item.find('\n') != std::string::npos) one_line = false;
  }
  if (one_line && width <= kOneLineWidth) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i > 0 ? ", " : "") + items[i];
    return out + "]";
  }
  std::string out = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += indent(level + 1) + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
  }
  return out + indent(level) + "]";
}

// Nests the elements one list level per dimension, the first dimension
// outermost: element (i1, i2, ...) sits at column-major index i1 + d1·(i2 + ...).
std::string nest(const std::vector<std::size_t>& dims, std::size_t dim, std::size_t base,
                 std::size_t stride, int level, const ElementJson& element) {
  std::vector<std::string> items;
  for (std::size_t i = 0; i < dims[dim]; ++i) {
    // In a 2x3 matrix the second row starts at base 1 and the next dimension has stride 2, so it
    // picks the column-major indices 1, 3 and 5.
    const std::size_t index = base + i * stride;
    items.push_back(dim + 1 == dims.size()
                        ? element(index, level + 1)
                        : nest(dims, dim + 1, index, stride * dims[dim], level + 1, element));
  }
  return json_list(items, level);
}

// jsonencode's arrangement: a scalar alone (unless `always_list`), a vector as
// a flat list, anything else nested by dimension.
std::string arrange(const mxArray* value, int level, bool always_list, const ElementJson& element) {
  const std::size_t count = mxGetNumberOfElements(value);
  if (count == 0) return "[]";
  // A lone element has no list around it, so it is rendered at level itself, not level + 1. Cells
  // pass always_list and go on to the vector case, so a 1x1 cell becomes a list of one.
  if (count == 1 && !always_list) return element(0, level);
  std::vector<std::size_t> dims = dims_of(value);
  while (dims.size() > 2 && dims.back() == 1) dims.pop_back();
  // Only two-dimensional vectors are flattened. A 1x1x3 array keeps its three dimensions and comes
  // out as [[[a, b, c]]].
  if (dims.size() == 2 && (dims[0] == 1 || dims[1] == 1)) {
    std::vector<std::string> items;
    for (std::size_t k = 0; k < count; ++k) items.push_back(element(k, level + 1));
    return json_list(items, level);
  }
  return nest(dims, 0, 0, 1, level, element);
}

std::string real_json(const mxArray* value, std::size_t index, bool imaginary_part) {
  const std::string text = element_text(value, index, imaginary_part);
  // JSON has no literal for NaN or the infinities, so their text is written as a string.
  if (!element_is_finite(value, index, imaginary_part)) return "\"" + text + "\"";
  return text;
}

std::string number_json(const mxArray* value, std::size_t index) {
  if (mxIsLogical(value)) return element_text(value, index, false) == "1" ? "true" : "false";
  if (!mxIsComplex(value)) return real_json(value, index, false);
  return "{\"re\": " + real_json(value, index, false) +
         ", \"im\": " + real_json(value, index, true) + "}";
}

// Declared ahead because structs and cells recurse: struct_element_json calls value_json for each
// field, and value_json calls it for each struct element.
std::string value_json(const mxArray* value, int level);

std::string struct_element_json(const mxArray* value, std::size_t index, int level) {
  const int fields = mxGetNumberOfFields(value);
  if (fields == 0) return "{}";
  std::string out = "{\n";
  for (int f = 0; f < fields; ++f) {
    out += indent(level + 1) + json_string(mxGetFieldNameByNumber(value, f)) + ": " +
           value_json(mxGetFieldByNumber_700(value, index, f), level + 1) +
           (f + 1 < fields ? ",\n" : "\n");
  }
  return out + indent(level) + "}";
}

std::string char_json(const mxArray* value, int level) {
  const std::vector<std::size_t> dims = dims_of(value);
  // Any empty char array is the empty string, whatever its dimensions, whereas arrange gives []
  // for the other empty arrays.
  if (mxGetNumberOfElements(value) == 0) return "\"\"";
  if (dims.size() == 2 && dims[0] == 1) return json_string(char_row(value, 0));
  // A char matrix is a list of its rows (pages follow one another).
  std::size_t pages = 1;
  for (std::size_t d = 2; d < dims.size(); ++d) pages *= dims[d];
  std::vector<std::string> rows;
  // Pages form the outer loop, so the rows of one page stay together: a 3x5x2 char array gives 6
  // strings, the first three from page 1.
  for (std::size_t p = 0; p < pages; ++p)
    for (std::size_t i = 0; i < dims[0]; ++i) rows.push_back(json_string(char_row(value, i, p)));
  return json_list(rows, level);
}

std::string value_json(const mxArray* value, int level) {
  // The mx API returns a null pointer for a cell or field that was never assigned; MATLAB treats
  // such an element as an empty array, hence [].
  if (value == nullptr) return "[]";
  switch (kind_of(value)) {
    case ValueKind::kNumeric:
    case ValueKind::kLogical:
      // The level is ignored here because a number, even a complex one, is always rendered on a
      // single line.
      return arrange(value, level, false,
                     [value](std::size_t k, int) { return number_json(value, k); });
    case ValueKind::kChar:
      return char_json(value, level);
    case ValueKind::kStruct:
      return arrange(value, level, false, [value](std::size_t k, int element_level) {
        return struct_element_json(value, k, element_level);
      });
    case ValueKind::kCell:
      return arrange(value, level, true, [value](std::size_t k, int element_level) {
        return value_json(mxGetCell_700(value, k), element_level);
      });
    case ValueKind::kOther:
      break;
  }
  return json_string(std::string("<") + mxGetClassName(value) + ">");
}

}  // namespace

std::string json_string(const std::string& text) {
  std::string out = "\"";
  // The bytes are read as unsigned: with a signed char, one above 0x7f would be negative, land in
  // the c < 0x20 branch and be printed as a sign-extended value too long for the buffer.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20 || c >= 0x7f) {
          // The escape is six characters and a terminating NUL, since c is at most 0xff.
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string to_json(const mxArray* value) { return value_json(value, 0); }

}  // namespace display
