#include <csignal>
#include <cstdlib>

#include "platform/process.h"

namespace ostrevane::platform {

Arguments::Arguments(int argc, char** argv) : strings_(argv, argv + argc) {
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

std::optional<std::string> environment_variable(const char* name) {
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

void use_binary_standard_streams() {}

void report_file_size_limit_as_error() {
#ifdef SIGXFSZ
  (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace ostrevane::platform
