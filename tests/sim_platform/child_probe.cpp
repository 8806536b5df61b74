// The child the platform test starts: reads its standard input to the end
// (or, when the input begins with "stop", stops at once), then reports on
// standard error what it read and where it ran, followed by 64 KiB of dots,
// and exits with 0 (3 when the input begins with "fail").
#include <cstdio>
#include <filesystem>
#include <string>

int main() {
  std::string input;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
    input.append(buffer, n);
    if (input.rfind("stop", 0) == 0) return 0;
  }
  std::fprintf(stderr, "read %zu bytes in %s\n", input.size(),
               std::filesystem::current_path().filename().string().c_str());
  for (int i = 0; i < 65536; ++i) std::fputc('.', stderr);
  return input.rfind("fail", 0) == 0 ? 3 : 0;
}
