// What the test importers of both FMI versions share, as a simulation tool
// has it once: the FMU's binaries folder for the platform the importer runs
// on, its library loaded with that platform's loader, every function of an
// API resolved by name from one list, the description's XML read into
// attributes. Built for Linux (dlopen) and Windows (LoadLibrary) alike, so
// that the same importer drives the FMU on both.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fmutest {

// The FMI binaries folder of this importer's platform ("linux64", "win64",
// "x86_64-linux", "x86_64-windows", "aarch64-linux") for FMI `version` (2 or 3).
std::string platform_binaries_folder(int version);

// The FMU's library `model_identifier` for FMI `version` in the unpacked FMU
// at `dir`: binaries/<platform>/<id>.so or .dll.
std::string fmu_library_path(const std::string& dir, int version,
                             const std::string& model_identifier);

// The four entries an FMU of ours has for FMI `version` in the binaries
// folder `folder` (a Windows folder's are DLLs), the loader first.
std::vector<std::string> our_binaries_entries(int version, const std::string& folder);
// The entries our FMU of `version` has in the order it packs them: the
// description, then x86-64 Linux's binaries and those of the other platforms
// that `entries` (an archive's) holds a loader of.
std::vector<std::string> our_entries(int version, const std::vector<std::string>& entries);

// A library loaded for the process (never unloaded: instances and copies may
// outlive the test that loaded it).
class FmuLibrary {
 public:
  bool open(const std::string& path);  // false, with error(), when it does not load
  void* symbol(const char* name) const;
  const std::string& error() const { return error_; }

 private:
  void* handle_ = nullptr;
  std::string error_;
};

// Fills every slot of `api` that `Functions` names (an X-macro list of
// function names), each by its own name; the names not found go to `missing`.
#define FMUTEST_RESOLVE_ALL(Functions, library, api, missing)                                 \
  do {                                                                                        \
    auto& fmutest_api_ = (api);                                                               \
    const ::fmutest::FmuLibrary& fmutest_library_ = (library);                                \
    std::vector<std::string>& fmutest_missing_ = (missing);                                   \
    _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wcast-function-type\"") \
        Functions(FMUTEST_RESOLVE_ONE_) _Pragma("GCC diagnostic pop")                         \
  } while (0)
#define FMUTEST_RESOLVE_ONE_(name)                                                   \
  fmutest_api_.name =                                                                \
      reinterpret_cast<decltype(fmutest_api_.name)>(fmutest_library_.symbol(#name)); \
  if (!fmutest_api_.name) fmutest_missing_.push_back(#name);

// --- the description's XML, as far as the importers read it -----------------

// One element: its name, attributes and child elements.
struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::vector<XmlElement> children;
  const XmlElement* child(const std::string& name) const;  // null when absent
  std::string attribute(const std::string& key) const;     // empty when absent
};

// The root element of `xml` (libxml2's reading where the importer has it,
// with its well-formedness check); false with why.
bool read_xml(const std::string& xml, XmlElement* root, std::string* error);

// The whole file at `path`, empty when it cannot be read.
std::string file_text(const std::string& path);

}  // namespace fmutest
