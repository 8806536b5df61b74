// The importers' shared core: platform folders, XML elements, files.
#include "tests/fmu/importer_core.h"

#include <fstream>
#include <iterator>

namespace fmutest {

// Chosen when the importer is compiled, not when it runs. Any version but 3 is treated as 2.
std::string platform_binaries_folder(int version) {
#if defined(_WIN32)
  return version == 3 ? "x86_64-windows" : "win64";
#elif defined(__aarch64__)
  return version == 3 ? "aarch64-linux" : "";  // FMI 2.0 names no folder for it
#else
  return version == 3 ? "x86_64-linux" : "linux64";
#endif
}

std::string fmu_library_path(const std::string& dir, int version,
                             const std::string& model_identifier) {
#ifdef _WIN32
  const char* suffix = ".dll";
#else
  const char* suffix = ".so";
#endif
  return dir + "/binaries/" + platform_binaries_folder(version) + "/" + model_identifier + suffix;
}

std::vector<std::string> our_binaries_entries(int version, const std::string& folder) {
  // Decided by the folder's name and not by the platform running this, so a Linux importer can
  // list the entries of a Windows folder too.
  const bool windows = folder == "win64" || folder == "x86_64-windows";
  const std::string at = "binaries/" + folder + "/", suffix = windows ? ".dll" : ".so";
  const std::string instance = version == 3 ? "varnholt_fmi3_instance" : "varnholt_fmi2_instance";
  return {at + "Varnholt" + suffix, at + instance + suffix, at + "libvarnholt_host" + suffix,
          at + (windows ? "Varnholt_sfun.mexw64" : "Varnholt_sfun.mexa64")};
}

std::vector<std::string> our_entries(int version, const std::vector<std::string>& entries) {
  const std::vector<std::string> folders =
      version == 3 ? std::vector<std::string>{"x86_64-linux", "x86_64-windows", "aarch64-linux"}
                   : std::vector<std::string>{"linux64", "win64"};
  std::vector<std::string> out{"modelDescription.xml"};
  for (const std::string& folder : folders) {
    const std::vector<std::string> four = our_binaries_entries(version, folder);
    // The first folder is expected whatever the archive holds; another one counts only if its
    // loader is among the entries. For version 2, an archive with binaries/win64/Varnholt.dll
    // gives 1 + 4 + 4 = 9 names, one without it 5.
    bool packed = folder == folders.front();
    for (const std::string& e : entries) packed = packed || e == four.front();
    // All four names go in once the loader is found, so a companion library absent from the
    // archive shows up when the lists are compared.
    if (packed) out.insert(out.end(), four.begin(), four.end());
  }
  return out;
}

const XmlElement* XmlElement::child(const std::string& wanted) const {
  for (const XmlElement& c : children)
    if (c.name == wanted) return &c;
  return nullptr;
}

std::string XmlElement::attribute(const std::string& key) const {
  const auto it = attributes.find(key);
  return it == attributes.end() ? std::string() : it->second;
}

std::string file_text(const std::string& path) {
  // Binary mode keeps the bytes as they are on Windows too, which serialized states need. A stream
  // that failed to open yields no characters, hence the empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace fmutest
