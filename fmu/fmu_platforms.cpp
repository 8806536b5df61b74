// The platform table of the FMUs: one row a platform.
#include "fmu/fmu_platforms.h"

namespace fmu {

const std::vector<FmuPlatform>& fmu_platforms() {
  static const std::vector<FmuPlatform> platforms = {
      {"x86_64-linux", "linux64", ".so", "libvarnholt_host.so", "Varnholt_sfun.mexa64"},
      {"x86_64-windows", "win64", ".dll", "libvarnholt_host.dll", "Varnholt_sfun.mexw64"},
      // FMI 2.0's linux64 is taken for x86-64 by every importer.
      {"aarch64-linux", nullptr, ".so", "libvarnholt_host.so", "Varnholt_sfun.mexa64"},
  };
  return platforms;
}

std::string platform_folder(const FmuPlatform& platform, FmiVersion version) {
  if (version == FmiVersion::k3) return platform.name;
  return platform.folder2 ? platform.folder2 : "";
}

std::vector<std::string> platform_files(const FmuPlatform& platform, FmiVersion version) {
  const std::string instance =
      version == FmiVersion::k3 ? "varnholt_fmi3_instance" : "varnholt_fmi2_instance";
  return {std::string("Varnholt") + platform.suffix, instance + platform.suffix, platform.host_file,
          platform.model_file};
}

}  // namespace fmu
