// A recursive-descent reading of one script statement, evaluated on the fly.
#include "tests/e2e/script_statement.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "host/runtime/mathutil.h"

namespace e2e {

namespace {

// Computes the value of one assignment while reading it, without building a syntax tree. Each
// grammar level calls the next tighter one, from expression through term and unary to primary,
// which comes back to expression for parentheses and arguments. All of them advance the one
// position at_ and pass matrices up as column-major values. An error anywhere throws, and
// evaluate_statement turns it into the text of Assignment::error.
ScriptValue scalar(double v) { return ScriptValue{1, 1, {v}}; }

bool is_scalar(const ScriptValue& v) { return v.rows == 1 && v.columns == 1; }

// Good for one statement: at_ only moves forward and is never reset. The text, variables and
// function are held by reference and must outlive the reader.
class Reader {
 public:
  Reader(const std::string& text, const ScriptVariables& variables, const MatrixFunction& pinv)
      : text_(text), variables_(variables), pinv_(pinv) {}

  Assignment statement() {
    Assignment a;
    a.target = identifier();
    expect('=');
    a.value = expression();
    expect(';');
    skip_blanks();
    if (at_ < text_.size()) fail("text after the statement");
    return a;
  }

 private:
  // expression := term {(+|-) term}, left to right
  ScriptValue expression() {
    // Folding from the left fixes the rounding: 0.1 + 0.2 + 0.3 is (0.1 + 0.2) + 0.3 =
    // 0.6000000000000001, while the other grouping gives 0.6.
    ScriptValue left = term();
    for (;;) {
      skip_blanks();
      const char op = peek();
      if (op != '+' && op != '-') return left;
      ++at_;
      left = elementwise(left, term(), op);
    }
  }
  // term := unary {* unary}, left to right
  ScriptValue term() {
    ScriptValue left = unary();
    for (;;) {
      skip_blanks();
      if (peek() != '*') return left;
      ++at_;
      left = product(left, unary());
    }
  }
  // unary := - unary | primary; MATLAB's unary minus binds before *
  ScriptValue unary() {
    skip_blanks();
    if (peek() == '-') {
      ++at_;
      // Recursion accepts repeated signs such as --x. Negating each element turns 0 into -0, which
      // subtracting from 0 would not.
      ScriptValue v = unary();
      for (double& e : v.elements) e = -e;
      return v;
    }
    return primary();
  }
  ScriptValue primary() {
    skip_blanks();
    const char c = peek();
    if (c == '(') {
      ++at_;
      ScriptValue v = expression();
      expect(')');
      return v;
    }
    if (c == '[') return matrix();
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return number();
    const std::string name = identifier();
    skip_blanks();
    // A name before a parenthesis may be a function or an indexed variable; call decides which.
    if (peek() != '(') return variable(name);
    ++at_;
    ScriptValue argument = expression();
    expect(')');
    return call(name, argument);
  }
  // [a b c; d e f]: elements are numbers or variables, blank separated.
  ScriptValue matrix() {
    expect('[');
    // Starts with one open row, and each semicolon opens another. A semicolon just before the
    // closing bracket therefore leaves an empty row, and [1 2;] is refused for unequal lengths. At
    // the end of the text identifier fails, which ends the loop.
    std::vector<std::vector<double>> rows(1);
    for (;;) {
      skip_blanks();
      const char c = peek();
      if (c == ']') break;
      if (c == ';') {
        ++at_;
        rows.emplace_back();
        continue;
      }
      const ScriptValue element =
          std::isdigit(static_cast<unsigned char>(c)) ? number() : variable(identifier());
      if (!is_scalar(element)) fail("a matrix element that is not a scalar");
      rows.back().push_back(element.elements[0]);
    }
    ++at_;
    ScriptValue m{static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), {}};
    for (const auto& row : rows)
      if (static_cast<int>(row.size()) != m.columns) fail("rows of different lengths");
    // Rows were read one by one but are stored by column: [1 2; 3 4] becomes 1, 3, 2, 4.
    for (int j = 0; j < m.columns; ++j)
      for (int i = 0; i < m.rows; ++i) m.elements.push_back(rows[i][j]);
    return m;
  }
  ScriptValue number() {
    const char* begin = text_.c_str() + at_;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // Reached by a lone point, which primary takes for the start of a number.
    if (end == begin) fail("a number");
    at_ += static_cast<std::size_t>(end - begin);
    return scalar(v);
  }
  ScriptValue variable(const std::string& name) {
    const auto found = variables_.find(name);
    if (found == variables_.end()) fail("no variable " + name);
    return found->second;
  }
  // Function names are tried first, so a variable called sin, cos or pinv can't be indexed.
  ScriptValue call(const std::string& name, const ScriptValue& argument) {
    if (name == "sin" || name == "cos") {
      if (!is_scalar(argument)) fail(name + " of a matrix");
      const double x = argument.elements[0];
      return scalar(name == "sin" ? muDoubleScalarSin(x) : muDoubleScalarCos(x));
    }
    if (name == "pinv") return pinv_(argument);
    // Indexing a vector variable: u(k).
    const ScriptValue v = variable(name);
    if (!is_scalar(argument)) fail("an index that is not a scalar");
    const double k = argument.elements[0];
    // The range is tested before the cast to int. With three elements, 3 reads elements[2], 4 is
    // out of range, and 2.5 fails because it truncates to 2.
    if (k < 1 || k > static_cast<double>(v.elements.size()) || k != static_cast<int>(k))
      fail("index out of range");
    return scalar(v.elements[static_cast<std::size_t>(k) - 1]);
  }

  ScriptValue elementwise(const ScriptValue& a, const ScriptValue& b, char op) {
    const bool sa = is_scalar(a), sb = is_scalar(b);
    if (!sa && !sb && (a.rows != b.rows || a.columns != b.columns)) fail("sizes that do not agree");
    // The result takes the shape of the operand that isn't scalar. Operand order is kept below, so
    // 2 - [1 3] gives [1 -1].
    ScriptValue r = sa ? b : a;
    for (std::size_t k = 0; k < r.elements.size(); ++k) {
      const double x = sa ? a.elements[0] : a.elements[k];
      const double y = sb ? b.elements[0] : b.elements[k];
      r.elements[k] = op == '+' ? x + y : x - y;
    }
    return r;
  }
  ScriptValue product(const ScriptValue& a, const ScriptValue& b) {
    // Must come before the size check, since a scalar multiplies a matrix of any shape.
    if (is_scalar(a) || is_scalar(b)) {
      const bool sa = is_scalar(a);
      ScriptValue r = sa ? b : a;
      const double s = sa ? a.elements[0] : b.elements[0];
      for (double& e : r.elements) e = sa ? s * e : e * s;
      return r;
    }
    if (a.columns != b.rows) fail("a product of sizes that do not agree");
    ScriptValue r{a.rows, b.columns,
                  std::vector<double>(static_cast<std::size_t>(a.rows * b.columns))};
    for (int i = 0; i < a.rows; ++i) {
      for (int j = 0; j < b.columns; ++j) {
        // Starting from +0 shows in the bits: a lone product of -0 sums to +0, while the scalar
        // branch above keeps -0.
        double sum = 0.0;
        for (int k = 0; k < a.columns; ++k) {
          const double term = a.elements[i + a.rows * k] * b.elements[k + b.rows * j];
          sum = sum + term;
        }
        r.elements[i + r.rows * j] = sum;
      }
    }
    return r;
  }

  std::string identifier() {
    skip_blanks();
    const std::size_t begin = at_;
    while (at_ < text_.size() &&
           (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_'))
      ++at_;
    // at_ is already past the name, so the reported column is the one after it: 2x at the start of
    // the text fails at column 3.
    if (begin == at_ || std::isdigit(static_cast<unsigned char>(text_[begin]))) fail("a name");
    return text_.substr(begin, at_ - begin);
  }
  void expect(char c) {
    skip_blanks();
    if (peek() != c) fail(std::string("'") + c + "'");
    ++at_;
  }
  // Skips spaces only; a tab or line break is left in place and fails as an unexpected character.
  void skip_blanks() {
    while (at_ < text_.size() && text_[at_] == ' ') ++at_;
  }
  // The null character at the end matches no token, so callers need no bounds check of their own.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + " at column " + std::to_string(at_ + 1));
  }

  const std::string& text_;
  const ScriptVariables& variables_;
  const MatrixFunction& pinv_;
  std::size_t at_ = 0;
};

}  // namespace

Assignment evaluate_statement(const std::string& text, const ScriptVariables& variables,
                              const MatrixFunction& pinv) {
  // A runtime_error thrown by the caller's pinv is reported the same way. On failure the target
  // stays empty and the value has no elements, so check error first.
  try {
    return Reader(text, variables, pinv).statement();
  } catch (const std::runtime_error& e) {
    Assignment failed;
    failed.error = e.what();
    return failed;
  }
}

}  // namespace e2e
