// A text of the user's quoted in a message: at most its first 80 characters,
// so that a huge input is not echoed back whole.
#pragma once

#include <string>

namespace sim {

constexpr std::size_t kMaxQuotedCharacters = 80;

// 'text', or 'first 80 characters...' (N characters) when longer.
std::string quoted(const std::string& text);
// The text as it is when short; quoted() and cut when longer.
std::string shortened(const std::string& text);

}  // namespace sim
