// Quoting a user's text in a message, cut to a readable length.
#include "sim/engine/quoted_text.h"

namespace sim {

std::string quoted(const std::string& text) {
  if (text.size() <= kMaxQuotedCharacters) return "'" + text + "'";
  return "'" + text.substr(0, kMaxQuotedCharacters) + "...' (" + std::to_string(text.size()) +
         " characters)";
}

std::string shortened(const std::string& text) {
  return text.size() <= kMaxQuotedCharacters ? text : quoted(text);
}

}  // namespace sim
