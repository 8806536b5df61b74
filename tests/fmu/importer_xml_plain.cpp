// The description read where the importer has no libxml2 (the Windows
// cross-build): elements and their attributes, the five predefined entities
// and numeric character references; comments, the declaration and text are
// skipped. Enough for a description our own exporter wrote, which libxml2
// has checked on Linux.
#include <cstdlib>

#include "tests/fmu/importer_core.h"

namespace fmutest {

namespace {

// A recursive-descent reader over one string: at_ is the shared position, and every helper tests
// or advances it. document() skips what precedes the root and reads that one element; element()
// reads a tag, its attributes and then its children by calling itself, until the matching end tag.
// A false from any depth ends the whole read, and at_ then shows about where it stopped. What
// follows the root is not looked at.
class Reader {
 public:
  explicit Reader(const std::string& text) : s_(text) {}

  bool document(XmlElement* root, std::string* error) {
    skip_misc();
    if (!element(root)) return fail("not well-formed XML at byte " + std::to_string(at_), error);
    return true;
  }

 private:
  bool fail(const std::string& why, std::string* error) {
    *error = why;
    return false;
  }
  bool starts(const char* p) const {
    // At the end of the text the compared piece is empty, so this is false without a separate
    // bounds check.
    return s_.compare(at_, std::char_traits<char>::length(p), p) == 0;
  }
  void skip_space() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
      ++at_;
  }
  bool skip_past(const char* end) {
    const std::size_t found = s_.find(end, at_);
    if (found == std::string::npos) return false;
    at_ = found + std::char_traits<char>::length(end);
    return true;
  }
  // Declarations, comments and text between elements.
  void skip_misc() {
    for (;;) {
      while (at_ < s_.size() && s_[at_] != '<') ++at_;
      if (starts("<?")) {
        if (!skip_past("?>")) return;
      } else if (starts("<!--")) {
        if (!skip_past("-->")) return;
      } else {
        return;
      }
    }
  }
  std::string name() {
    const std::size_t from = at_;
    while (at_ < s_.size() && s_[at_] != '=' && s_[at_] != '>' && s_[at_] != '/' &&
           s_[at_] != ' ' && s_[at_] != '\t' && s_[at_] != '\n' && s_[at_] != '\r')
      ++at_;
    return s_.substr(from, at_ - from);
  }
  static std::string decoded(const std::string& raw) {
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '&') {
        out += raw[i];
        continue;
      }
      // For "a&lt;b", i is 1 and end is 4, so entity is "lt"; i then moves to the ';' and the loop
      // goes on at 'b'. Without a ';' the rest of the value counts as the entity and decoding
      // ends.
      const std::size_t end = raw.find(';', i);
      const std::string entity = raw.substr(i + 1, end - i - 1);
      if (entity == "amp") out += '&';
      else if (entity == "lt") out += '<';
      else if (entity == "gt") out += '>';
      else if (entity == "quot") out += '"';
      else if (entity == "apos") out += '\'';
      else if (!entity.empty() && entity[0] == '#') {
        // "#x41" is read in base 16 after two characters, "#65" in base 10 after one; both give
        // 'A'.
        const long code = entity[1] == 'x' ? std::strtol(entity.c_str() + 2, nullptr, 16)
                                           : std::strtol(entity.c_str() + 1, nullptr, 10);
        if (code < 0x80) out += static_cast<char>(code);  // ours are ASCII
      }
      i = end == std::string::npos ? raw.size() : end;
    }
    return out;
  }
  bool element(XmlElement* e) {
    if (!starts("<")) return false;
    ++at_;
    e->name = name();
    if (e->name.empty()) return false;
    for (;;) {
      skip_space();
      if (starts("/>")) {
        at_ += 2;
        return true;
      }
      if (starts(">")) break;
      const std::string key = name();
      skip_space();
      if (key.empty() || !starts("=")) return false;
      ++at_;
      skip_space();
      if (at_ >= s_.size() || (s_[at_] != '"' && s_[at_] != '\'')) return false;
      // The value ends at the same kind of quote that opened it, so the other kind may stand
      // inside.
      const char quote = s_[at_++];
      const std::size_t end = s_.find(quote, at_);
      if (end == std::string::npos) return false;
      e->attributes[key] = decoded(s_.substr(at_, end - at_));
      at_ = end + 1;
    }
    ++at_;
    for (;;) {
      skip_misc();
      if (at_ >= s_.size()) return false;
      if (starts("</")) {
        at_ += 2;
        if (name() != e->name) return false;
        skip_space();
        if (!starts(">")) return false;
        ++at_;
        return true;
      }
      // The child is filled in place. The pointer stays good because the recursive call appends
      // only to the child's own children, not to this list.
      e->children.emplace_back();
      if (!element(&e->children.back())) return false;
    }
  }

  // A reference, not a copy: the text must outlive the Reader.
  const std::string& s_;
  std::size_t at_ = 0;
};

}  // namespace

bool read_xml(const std::string& xml, XmlElement* root, std::string* error) {
  return Reader(xml).document(root, error);
}

}  // namespace fmutest
