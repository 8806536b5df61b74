// The words of a debugger command line: blanks separate them, and a word that
// holds blanks (a file name) is written in double or single quotes.
#pragma once

#include <string>
#include <vector>

namespace debug {

// Splits `line` at blanks and tabs; quotes ("a b" or 'a b') group what they
// enclose into one word and are removed, so that "" is an empty word. False,
// with a reason, for a quote that is not closed.
bool command_words(const std::string& line, std::vector<std::string>* words, std::string* why);

}  // namespace debug
