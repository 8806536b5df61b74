// Values typed by a user: numbers, lists of numbers and MATLAB-style matrix
// literals ([1 2 3], [1 0;0 1]), read back exactly (17-digit decimals and hex
// floats both give the double they name).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace display {

// The whole text is one number, as sim::read_number reads it for every tool:
// a decimal, a hex float (0x1.8p1), or NaN, Inf, -Inf in any letter case; no
// surrounding blanks. A number too small for a normal double is the subnormal
// (or zero) it rounds to; one too large (1e400) is refused, as the program's
// options refuse it: it names no double, and Inf is written Inf.
bool parse_number(const std::string& text, double* value);

// A decimal too large for a double (1e400), as against the text Inf.
bool out_of_range(const std::string& text);

// Why a text that parse_number refused is no number: "'x' is not a number",
// or out of the range of a double.
std::string not_a_number_message(const std::string& text);

// Splits at blanks and commas; empty pieces are dropped.
std::vector<std::string> split_list(const std::string& text);

// Numbers separated by blanks or by commas; otherwise gives false and names
// the first piece that is not a number, or the empty element between two
// commas ("element 2 is empty").
bool parse_number_list(const std::string& text, std::vector<double>* values, std::string* why);

// A matrix of doubles, elements column-major.
struct Matrix {
  std::size_t rows = 0, columns = 0;
  std::vector<double> elements;
};

// A number, or [ ... ] with rows separated by ';' and elements by blanks or
// commas; every row must have the same length. [] is the 0x0 matrix. A
// decimal out of the range (1e400) is refused: Inf is written Inf.
bool parse_matrix(const std::string& text, Matrix* matrix, std::string* why);

}  // namespace display
