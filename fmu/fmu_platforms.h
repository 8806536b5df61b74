// The platforms an FMU can carry binaries for, each with its FMI binaries
// folders and the file names of its four libraries, and where a build (or an
// installed prefix) has their binaries staged.
#pragma once

#include <string>
#include <vector>

#include "fmu/archive.h"

namespace fmu {

struct FmuPlatform {
  const char* name;        // as --platforms names it: FMI 3.0's folder name
  const char* folder2;     // FMI 2.0's binaries folder; null: 2.0 names none
  const char* suffix;      // of a library: ".so", ".dll"
  const char* host_file;   // the FMU's host
  const char* model_file;  // the model library
};

// Every platform, this build's own (x86-64 Linux, which packs) first.
const std::vector<FmuPlatform>& fmu_platforms();

// The binaries folder of `platform` in an FMU of `version`; empty when that
// FMI names none for it.
std::string platform_folder(const FmuPlatform& platform, FmiVersion version);

// The four files of `platform`'s binaries in an FMU of `version`, the loader
// first; then what it loads, a copy per instance: the instance library, the
// FMU's host and the model library.
std::vector<std::string> platform_files(const FmuPlatform& platform, FmiVersion version);

}  // namespace fmu
