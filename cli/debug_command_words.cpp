// Splitting a debugger command line into its words.
#include "cli/debug_command_words.h"

namespace debug {

// Scans the line once, building a word until a blank or the line's end closes it; a quoted stretch
// joins whatever touches it, so ab"c d" is the single word abc d.
bool command_words(const std::string& line, std::vector<std::string>* words, std::string* why) {
  words->clear();
  std::string word;
  bool in_word = false;  // a quoted empty word is a word too
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (in_word) words->push_back(word);
      word.clear();
      in_word = false;
    } else if (c == '"' || c == '\'') {
      // The search is for the same quote character, so the other kind can stand inside: 'a"b'
      // gives a"b.
      const std::size_t close = line.find(c, i + 1);
      if (close == std::string::npos) {
        *why = std::string("the quote ") + c + " at column " + std::to_string(i + 1) +
               " is not closed";
        return false;
      }
      word.append(line, i + 1, close - i - 1);
      in_word = true;
      i = close;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words->push_back(word);
  return true;
}

}  // namespace debug
