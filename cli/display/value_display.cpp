// MATLAB-style display of MATLAB arrays: the command-window layout of numbers,
// text, structs, struct arrays and cells, with nested values under their names.
#include "cli/display/value_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cli/display/array_elements.h"

namespace display {

namespace {

// Arrays up to this many elements are written out on one line inside a struct,
// a table or a cell; larger ones get a summary and follow under their name.
constexpr std::size_t kInlineElementLimit = 16;

struct Nested {
  std::string name;
  const mxArray* value;
};

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';  // MATLAB doubles a quote inside a quoted text
  }
  return out + "'";
}

// Longer text is returned whole, never cut; the size test also keeps the unsigned subtraction from
// wrapping round.
std::string pad_left(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string pad_right(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::size_t element_count(const mxArray* value) { return mxGetNumberOfElements(value); }

// Only this shape may be written as a bare [] or {}; other empties, such as 0x3, have their size
// spelled out.
bool is_empty_0x0(const mxArray* value) {
  const std::vector<std::size_t> dims = dims_of(value);
  return dims.size() == 2 && dims[0] == 0 && dims[1] == 0;
}

// The value as a literal: [1 2;3 4] (column-major storage, row-wise text).
std::string matrix_literal(const mxArray* value) {
  // Reads the first page only, so the value must be one that fits_inline accepts, with trailing
  // dimensions of 1.
  const std::vector<std::size_t> dims = dims_of(value);
  if (element_count(value) == 1) return number_text(value, 0);
  std::string out = "[";
  for (std::size_t i = 0; i < dims[0]; ++i) {
    if (i > 0) out += ';';
    for (std::size_t j = 0; j < dims[1]; ++j) {
      if (j > 0) out += ' ';
      // Element (i, j) lies at i + j * rows: a 2 by 2 array stored as 1, 3, 2, 4 is written [1 2;3
      // 4].
      out += number_text(value, i + j * dims[0]);
    }
  }
  return out + "]";
}

// Stands in for a value that does not fit on the line: "{3x20 cell}" in braces for a cell, "[100x1
// double]" for the rest.
std::string summary(const mxArray* value) {
  const std::string size = size_text(value);
  switch (kind_of(value)) {
    case ValueKind::kCell:
      return "{" + size + " cell}";
    case ValueKind::kOther:
      return "[" + size + " " + mxGetClassName(value) + "]";
    default:
      return "[" + size + " " + mxGetClassName(value) + "]";
  }
}

// The one-line form of a table cell or field, noting a nested value that has
// to be shown under its own name.
std::string inline_or_nested(const std::string& name, const mxArray* value,
                             std::vector<Nested>* nested) {
  // A field or cell element that was never set comes back as null. It reads as [] and needs no
  // display of its own.
  if (value == nullptr) return "[]";
  // The line still gets the summary from inline_value; the full value is queued and appears once
  // the parent is complete.
  if (!fits_inline(value)) nested->push_back({name, value});
  return inline_value(value);
}

void append_numeric_page(const mxArray* value, std::size_t page, std::string* out) {
  const std::vector<std::size_t> dims = dims_of(value);
  const std::size_t rows = dims[0], columns = dims[1], offset = page * rows * columns;
  std::vector<std::string> texts;
  std::size_t width = 0;
  for (std::size_t k = 0; k < rows * columns; ++k) {
    texts.push_back(number_text(value, offset + k));
    // The widest text of the page sets the width of all its columns, so the texts must be
    // collected before the first row is written. Each page gets a width of its own.
    width = std::max(width, texts.back().size());
  }
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < columns; ++j) *out += "   " + pad_left(texts[i + j * rows], width);
    *out += '\n';
  }
}

// Pages of an N-d array: name(:,:,k) for each k, in column-major page order.
std::vector<std::string> page_suffixes(const mxArray* value) {
  const std::vector<std::size_t> dims = dims_of(value);
  std::size_t pages = 1;
  for (std::size_t d = 2; d < dims.size(); ++d) pages *= dims[d];
  std::vector<std::string> out;
  for (std::size_t p = 0; p < pages; ++p) {
    std::string suffix = "(:,:";
    std::size_t rest = p;
    for (std::size_t d = 2; d < dims.size(); ++d) {
      // Splits the page number into one index per trailing dimension, the first running fastest.
      // With trailing dimensions 2 and 3, page 3 gives 3 % 2 + 1 = 2, then 1 % 3 + 1 = 2, hence
      // "(:,:,2,2)".
      suffix += "," + std::to_string(rest % dims[d] + 1);
      rest /= dims[d];
    }
    out.push_back(suffix + ")");
  }
  return out;
}

void display_numeric(const std::string& name, const mxArray* value, std::string* out) {
  // Double is MATLAB's default class and goes unnamed; other classes get a line of their own under
  // the name.
  const std::string class_line = mxGetClassID(value) == mxDOUBLE_CLASS
                                     ? ""
                                     : std::string("  ") + mxGetClassName(value) + "\n\n";
  // Empties leave here, before the page code, which would have no elements to lay out.
  if (element_count(value) == 0) {
    if (is_empty_0x0(value) && mxGetClassID(value) == mxDOUBLE_CLASS) {
      *out += name + " =\n\n     []\n\n";
    } else {
      *out +=
          name + " =\n\n  " + size_text(value) + " empty " + mxGetClassName(value) + " array\n\n";
    }
    return;
  }
  if (is_matrix(value)) {
    *out += name + " =\n\n" + class_line;
    append_numeric_page(value, 0, out);
    *out += '\n';
    return;
  }
  const std::vector<std::string> suffixes = page_suffixes(value);
  // Suffixes are built in storage order, so number p names the very page that append_numeric_page
  // finds at offset p * rows * columns.
  for (std::size_t p = 0; p < suffixes.size(); ++p) {
    *out += name + suffixes[p] + " =\n\n" + class_line;
    append_numeric_page(value, p, out);
    *out += '\n';
  }
}

void display_char(const std::string& name, const mxArray* value, std::string* out) {
  const std::vector<std::size_t> dims = dims_of(value);
  // A text of one row and no columns is not caught here: it goes on and prints as ''. A 0x0 text
  // is reported as an empty array.
  if (element_count(value) == 0 && !(dims.size() == 2 && dims[0] == 1)) {
    *out += name + " =\n\n  " + size_text(value) + " empty char array\n\n";
    return;
  }
  // A matrix gets a single blank suffix, so the loop below runs once, for page 0, under the plain
  // name.
  const std::vector<std::string> suffixes =
      is_matrix(value) ? std::vector<std::string>{""} : page_suffixes(value);
  for (std::size_t p = 0; p < suffixes.size(); ++p) {
    *out += name + suffixes[p] + " =\n\n";
    for (std::size_t i = 0; i < dims[0]; ++i) *out += "    " + quoted(char_row(value, i, p)) + "\n";
    *out += '\n';
  }
}

// Names come in field order, so a position in this list is also the field number that callers pass
// to mxGetFieldByNumber_700.
std::vector<std::string> field_names(const mxArray* value) {
  std::vector<std::string> names;
  const int n = mxGetNumberOfFields(value);
  for (int f = 0; f < n; ++f) names.push_back(mxGetFieldNameByNumber(value, f));
  return names;
}

void display_scalar_struct(const std::string& name, const mxArray* value, std::string* out,
                           std::vector<Nested>* nested) {
  const std::vector<std::string> names = field_names(value);
  if (names.empty()) {
    *out += name + " = \n\n  struct with no fields.\n\n";
    return;
  }
  // The longest name sets the width; shorter ones are padded on the left, which lines up the
  // colons.
  std::size_t width = 0;
  for (const std::string& f : names) width = std::max(width, f.size());
  *out += name + " = \n\n  struct with fields:\n\n";
  for (int f = 0; f < static_cast<int>(names.size()); ++f) {
    const mxArray* field = mxGetFieldByNumber_700(value, 0, f);
    *out += "    " + pad_left(names[f], width) + ": " +
            inline_or_nested(name + "." + names[f], field, nested) + "\n";
  }
  *out += '\n';
}

// A struct array as a table: one row per element (linear index), one column
// per field.
void display_struct_array(const std::string& name, const mxArray* value, std::string* out,
                          std::vector<Nested>* nested) {
  const std::vector<std::string> names = field_names(value);
  const std::size_t count = element_count(value);
  if (names.empty()) {
    *out += name + " = \n\n  " + size_text(value) + " struct array with no fields.\n\n";
    return;
  }
  *out += name + " = \n\n  " + size_text(value) + " struct array with fields:\n\n";
  // Without elements there are no rows to draw, so the field names alone are listed.
  if (count == 0) {
    for (const std::string& f : names) *out += "    " + f + "\n";
    *out += '\n';
    return;
  }
  // All texts are collected before any row is written, because a column's width is known only
  // after its last element.
  std::vector<std::vector<std::string>> cells(count);
  std::vector<std::size_t> widths;
  for (const std::string& f : names) widths.push_back(f.size());
  // Wide enough for the largest index: 2 for a table of 12 elements, and at least 1 for the "#"
  // heading.
  const std::size_t index_width = std::max<std::size_t>(1, std::to_string(count).size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string element_name = name + "(" + std::to_string(i + 1) + ")";
    for (int f = 0; f < static_cast<int>(names.size()); ++f) {
      const mxArray* field = mxGetFieldByNumber_700(value, i, f);
      cells[i].push_back(inline_or_nested(element_name + "." + names[f], field, nested));
      widths[f] = std::max(widths[f], cells[i].back().size());
    }
  }
  auto row = [&](const std::string& index, const std::vector<std::string>& texts) {
    std::string line = "    " + pad_left(index, index_width);
    for (std::size_t f = 0; f < texts.size(); ++f) {
      // The last column is left unpadded so that rows carry no trailing blanks from it.
      line += "  " + (f + 1 < texts.size() ? pad_right(texts[f], widths[f]) : texts[f]);
    }
    *out += line + "\n";
  };
  row("#", names);
  for (std::size_t i = 0; i < count; ++i) row(std::to_string(i + 1), cells[i]);
  *out += '\n';
}

void display_cell(const std::string& name, const mxArray* value, std::string* out,
                  std::vector<Nested>* nested) {
  const std::size_t count = element_count(value);
  if (count == 0) {
    *out += name + " =\n\n  " + size_text(value) + " empty cell array\n\n";
    return;
  }
  *out += name + " =\n\n  " + size_text(value) + " cell array\n\n";
  // N-d cells are laid out as one column per page of the first two dimensions.
  const std::vector<std::size_t> dims = dims_of(value);
  // The count is not 0 here, so neither is rows, and the division is exact: a 2x2x3 cell has 12 /
  // 2 = 6 columns.
  const std::size_t rows = dims[0], columns = count / rows;
  std::vector<std::string> texts(count);
  std::vector<std::size_t> widths(columns, 0);
  for (std::size_t k = 0; k < count; ++k) {
    // Elements are named by linear index from 1, so row 1, column 2 of a 2 by 2 cell is c{3}. The
    // braces are added here and count towards the column's width.
    texts[k] = "{" +
               inline_or_nested(name + "{" + std::to_string(k + 1) + "}", mxGetCell_700(value, k),
                                nested) +
               "}";
    // Element k falls in column k / rows: with 2 rows, elements 2 and 3 share column 1.
    widths[k / rows] = std::max(widths[k / rows], texts[k].size());
  }
  for (std::size_t i = 0; i < rows; ++i) {
    std::string line = "   ";
    for (std::size_t j = 0; j < columns; ++j)
      line += " " + pad_right(texts[i + j * rows], widths[j]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    *out += line + "\n";
  }
  *out += '\n';
}

void display_one(const std::string& name, const mxArray* value, std::string* out,
                 std::vector<Nested>* nested) {
  if (value == nullptr) {
    *out += name + " =\n\n     []\n\n";
    return;
  }
  switch (kind_of(value)) {
    case ValueKind::kNumeric:
    case ValueKind::kLogical:
      display_numeric(name, value, out);
      return;
    case ValueKind::kChar:
      display_char(name, value, out);
      return;
    case ValueKind::kStruct:
      // Exactly one element gets the list of fields; none or several go to the table, which
      // handles the empty case itself.
      if (element_count(value) == 1) {
        display_scalar_struct(name, value, out, nested);
      } else {
        display_struct_array(name, value, out, nested);
      }
      return;
    case ValueKind::kCell:
      display_cell(name, value, out, nested);
      return;
    case ValueKind::kOther:
      *out += name + " =\n\n  " + summary(value) + "\n\n";
      return;
  }
}

}  // namespace

std::string format_double(double value) {
  // Handled before snprintf, whose spelling of these values is not MATLAB's.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
  char text[32];
  // Seventeen significant digits tell any two doubles apart, so the text reads back exactly. The
  // cost is that 0.1 prints as 0.10000000000000001, while 0.5 stays 0.5.
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string size_text(const mxArray* value) {
  std::string text;
  for (std::size_t d : dims_of(value)) text += (text.empty() ? "" : "x") + std::to_string(d);
  return text;
}

bool fits_inline(const mxArray* value) {
  if (value == nullptr) return true;
  const std::size_t count = element_count(value);
  switch (kind_of(value)) {
    case ValueKind::kNumeric:
    case ValueKind::kLogical:
      // Empties of any shape fit, as their text is short. A 4x4 matrix with its 16 elements just
      // fits; 17 elements, or a second page, do not.
      return count == 0 || (is_matrix(value) && count <= kInlineElementLimit);
    case ValueKind::kChar: {
      const std::vector<std::size_t> dims = dims_of(value);
      // Text must be a single row, but its length has no limit.
      return count == 0 || (dims.size() == 2 && dims[0] == 1);
    }
    case ValueKind::kCell:
      if (count == 0) return true;
      if (!is_matrix(value) || count > kInlineElementLimit) return false;
      for (std::size_t k = 0; k < count; ++k) {
        const mxArray* element = mxGetCell_700(value, k);
        // A cell inside a cell is refused before any recursion, so the check goes one level deep.
        // One element that does not fit, a struct for example, keeps the whole cell off the line.
        if (element != nullptr && (mxIsCell(element) || !fits_inline(element))) return false;
      }
      return true;
    default:
      return false;
  }
}

std::string inline_value(const mxArray* value) {
  if (value == nullptr) return "[]";
  if (!fits_inline(value)) return summary(value);
  const std::size_t count = element_count(value);
  switch (kind_of(value)) {
    case ValueKind::kNumeric:
    case ValueKind::kLogical:
      // A 0x3 double becomes "[0x3 double]", so its shape is not lost.
      if (count == 0) return is_empty_0x0(value) ? "[]" : summary(value);
      return matrix_literal(value);
    case ValueKind::kChar:
      // An empty text of any shape reads as '' here, and char_row is not asked for a row that may
      // not exist.
      return quoted(count == 0 ? "" : char_row(value, 0));
    case ValueKind::kCell: {
      if (count == 0) return is_empty_0x0(value) ? "{}" : summary(value);
      const std::vector<std::size_t> dims = dims_of(value);
      std::string out = "{";
      for (std::size_t i = 0; i < dims[0]; ++i) {
        if (i > 0) out += ';';
        for (std::size_t j = 0; j < dims[1]; ++j) {
          if (j > 0) out += ' ';
          // The fits_inline test above has already checked each element, so none of them turns
          // into a summary for being too large. Unset elements come out as [].
          out += inline_value(mxGetCell_700(value, i + j * dims[0]));
        }
      }
      return out + "}";
    }
    default:
      return summary(value);
  }
}

std::string display_value(const std::string& name, const mxArray* value) {
  std::string out;
  std::vector<Nested> nested;
  display_one(name, value, &out, &nested);
  // Each nested value is displayed in full, its own nested values included, before the next one:
  // s, then s.a, then s.a.b, and only then s.c.
  for (const Nested& n : nested) out += display_value(n.name, n.value);
  return out;
}

}  // namespace display
