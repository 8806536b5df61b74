// Reading numbers and matrix literals typed by a user.
#include "cli/display/value_input.h"

#include "sim/engine/number_text.h"
#include "sim/engine/quoted_text.h"

namespace display {

namespace {

// A carriage return counts as a separator, so a line with a Windows ending leaves no stray
// character on its last piece. A newline does not count and would stay inside a piece.
bool is_blank_or_comma(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

std::string trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r'))
    --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// False covers both a text that is no number and a decimal beyond the range; not_a_number_message
// reads the text again to tell the two apart.
bool parse_number(const std::string& text, double* value) {
  return sim::read_number(text, value) == sim::NumberText::kNumber;
}

bool out_of_range(const std::string& text) {
  double ignored = 0;
  return sim::read_number(text, &ignored) == sim::NumberText::kOutOfRange;
}

std::string not_a_number_message(const std::string& text) {
  return out_of_range(text) ? sim::out_of_range_message(text)
                            : sim::quoted(text) + " is not a number";
}

std::vector<std::string> split_list(const std::string& text) {
  std::vector<std::string> pieces;
  std::string current;
  // Neighbouring separators produce no piece, so "1, 2" gives 1 and 2. A caller that must notice
  // an empty element has to cut at the commas first, as parse_number_list does.
  for (char c : text) {
    if (is_blank_or_comma(c)) {
      if (!current.empty()) pieces.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) pieces.push_back(current);
  return pieces;
}

bool parse_number_list(const std::string& text, std::vector<double>* values, std::string* why) {
  values->clear();
  // Commas separate elements: each stretch between two commas (or a comma and
  // an end of the text) holds at least one number.
  std::size_t start = 0;
  const bool has_comma = text.find(',') != std::string::npos;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string part =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::vector<std::string> pieces = split_list(part);
    // Without a comma an empty text is a valid list of no numbers, which parse_matrix relies on
    // for [] and for a trailing semicolon. With commas, "1,,2" fails at element 2, counted from
    // the numbers read so far.
    if (pieces.empty() && has_comma) {
      *why = "element " + std::to_string(values->size() + 1) +
             " is empty (nothing between its commas)";
      return false;
    }
    for (const std::string& piece : pieces) {
      double v = 0;
      if (!parse_number(piece, &v)) {
        *why = not_a_number_message(piece);
        return false;
      }
      values->push_back(v);
    }
    if (comma == std::string::npos) break;
    // After a final comma start equals the length of the text, where substr still gives an empty
    // part, so "1," is refused for its empty element 2.
    start = comma + 1;
  }
  return true;
}

bool parse_matrix(const std::string& text, Matrix* matrix, std::string* why) {
  const std::string body = trimmed(text);
  // A value stored in a variable: a decimal beyond the range is refused
  // rather than stored as an Inf it did not say.
  std::string elements = body;
  for (char& c : elements)
    if (c == '[' || c == ']' || c == ';') c = ' ';
  // This check comes before the scalar and bracket tests so that 1e400, alone or inside brackets,
  // gets the range message instead of a complaint about its form.
  for (const std::string& piece : split_list(elements))
    if (out_of_range(piece)) {
      *why = sim::out_of_range_message(piece);
      return false;
    }
  double scalar = 0;
  if (parse_number(body, &scalar)) {
    *matrix = Matrix{1, 1, {scalar}};
    return true;
  }
  // The size test must come first: front() and back() may not be called on an empty string.
  if (body.size() < 2 || body.front() != '[' || body.back() != ']') {
    *why = sim::quoted(body) + " is neither a number nor a matrix such as [1 2 3] or [1 0;0 1]";
    return false;
  }
  std::vector<std::vector<double>> rows;
  const std::string inner = body.substr(1, body.size() - 2);
  std::size_t start = 0;
  for (;;) {
    const std::size_t semicolon = inner.find(';', start);
    const std::string row_text =
        inner.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
    std::vector<double> row;
    if (!parse_number_list(row_text, &row, why)) return false;
    rows.push_back(row);
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
  // "[]" and "[ ]" are the empty matrix; a trailing ';' adds no row.
  if (rows.size() > 1 && rows.back().empty()) rows.pop_back();
  if (rows.size() == 1 && rows[0].empty()) {
    *matrix = Matrix{};
    return true;
  }
  const std::size_t columns = rows[0].size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // An empty row in the middle is caught here too: [1 2;;3 4] fails because row 2 has 0
    // elements.
    if (rows[i].size() != columns) {
      *why = "row " + std::to_string(i + 1) + " has " + std::to_string(rows[i].size()) +
             " elements, row 1 has " + std::to_string(columns);
      return false;
    }
  }
  // The matrix is written only once every row has passed, so a refused text leaves the caller's
  // matrix as it was. Elements go in column by column: [1 2 3;4 5 6] is stored as 1 4 2 5 3 6.
  matrix->rows = rows.size();
  matrix->columns = columns;
  matrix->elements.assign(rows.size() * columns, 0.0);
  for (std::size_t i = 0; i < rows.size(); ++i)
    for (std::size_t j = 0; j < columns; ++j) matrix->elements[i + j * rows.size()] = rows[i][j];
  return true;
}

}  // namespace display
