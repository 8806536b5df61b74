// The lcov tracefile of the debugger's line coverage and the script files it
// names. Each record gives the script function's entries (FN, FNDA: the calls,
// which run its first statement once each) and a DA line per statement.
#include "cli/debug_coverage_lcov.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "cli/debug_script_lines.h"
#include "platform/path_text.h"
#include "sim/engine/error.h"
#include "sim/files/atomic_file.h"

namespace debug {

namespace {

constexpr char kFunctionName[] = "fcn";  // the scripts' function, as line 1 names it

std::string script_file_text(const ScriptBlock& block) {
  std::string text;
  for (int line = 1; line <= last_line(block); ++line)
    text += std::string(source_of(block, line)) + "\n";
  return text;
}

// What a file holds; false when it cannot be read.
bool read_file(const std::filesystem::path& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return !in.bad();
}

long count_of(const std::map<int, std::map<int, long>>& counts, int file_number, int line) {
  const auto file = counts.find(file_number);
  if (file == counts.end()) return 0;
  const auto found = file->second.find(line);
  return found == file->second.end() ? 0 : found->second;
}

std::string record_of(const ScriptBlock& block, const std::string& source_file,
                      const std::map<int, std::map<int, long>>& counts) {
  std::ostringstream out;
  const long calls = count_of(counts, block.file_number, block.lines.front());
  out << "TN:\nSF:" << source_file << "\n";
  out << "FN:1," << kFunctionName << "\nFNDA:" << calls << "," << kFunctionName << "\n";
  out << "FNF:1\nFNH:" << (calls > 0 ? 1 : 0) << "\n";
  int found = 0, hit = 0;
  for (int line : block.lines) {
    const long n = count_of(counts, block.file_number, line);
    out << "DA:" << line << "," << n << "\n";
    ++found;
    hit += n > 0 ? 1 : 0;
  }
  out << "LF:" << found << "\nLH:" << hit << "\nend_of_record\n";
  return out.str();
}

void write_whole(const std::string& path, const std::string& text) {
  sim::AtomicFile file(path);
  std::FILE* stream = file.stream();
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size() || std::ferror(stream) != 0)
    throw sim::Error(sim::Error::kIo, "cannot write " + path);
  file.commit();
}

}  // namespace

bool write_lcov(const std::string& path, const std::map<int, std::map<int, long>>& counts,
                std::string* error) {
  std::error_code ec;
  using platform::utf8_from_path;
  const std::filesystem::path trace = std::filesystem::absolute(platform::path_from_utf8(path), ec);
  if (ec || path.empty() || trace.filename().empty()) {
    *error = "not a file name: '" + path + "'";
    return false;
  }
  const std::filesystem::path dir = std::filesystem::weakly_canonical(trace.parent_path(), ec);
  if (ec || !std::filesystem::is_directory(dir)) {
    *error =
        "cannot write " + path + ": there is no directory " + utf8_from_path(trace.parent_path());
    return false;
  }
  // The tracefile and its scripts are files of their own: a device, FIFO or
  // directory in the place of any of them is refused before one is written
  // (and before a script's place is read, which a FIFO would hold up).
  std::vector<std::string> places{path};
  for (const ScriptBlock& block : script_blocks())
    places.push_back((dir / (std::string(block.name) + ".m")).string());
  for (const std::string& place : places) {
    std::string problem;
    if (sim::check_output_target(place, sim::Streaming::kRefused, &problem) ==
        sim::OutputTarget::kNotARegularFile) {
      *error = "cannot write " + path + ": " + problem;
      return false;
    }
  }
  // Each record names its file on one line.
  if (utf8_from_path(dir).find_first_of("\n\r") != std::string::npos) {
    *error = "cannot write " + path + ": its directory's name holds a line break";
    return false;
  }
  // The scripts first, each checked before anything is written.
  struct Script {
    const ScriptBlock* block;
    std::filesystem::path file;
    std::string text;
    bool present;
  };
  std::vector<Script> scripts;
  for (const ScriptBlock& block : script_blocks()) {
    Script s{&block, dir / (std::string(block.name) + ".m"), script_file_text(block), false};
    if (s.file == dir / trace.filename()) {
      *error = "cannot write " + path + ": that is where " + block.name + "'s script goes";
      return false;
    }
    if (std::filesystem::exists(s.file, ec)) {
      std::string there;
      if (!read_file(s.file, &there) || there != s.text) {
        *error = "cannot write " + path + ": " + utf8_from_path(s.file) + " is there and is not " +
                 block.name + "'s script (not overwritten)";
        return false;
      }
      s.present = true;
    }
    scripts.push_back(std::move(s));
  }
  std::string tracefile;
  for (const Script& s : scripts) tracefile += record_of(*s.block, utf8_from_path(s.file), counts);
  try {
    for (const Script& s : scripts)
      if (!s.present) write_whole(utf8_from_path(s.file), s.text);
    write_whole(utf8_from_path(trace), tracefile);
  } catch (const sim::Error& e) {
    *error = e.what();
    return false;
  }
  return true;
}

}  // namespace debug
