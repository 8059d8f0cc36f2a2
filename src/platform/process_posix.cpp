#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "platform/internal/posix_support.h"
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

SystemResult<std::string> executable_path() {
  // readlink neither terminates the text nor says whether it was cut short: a result that fills
  // the buffer is tried again in one twice the size.
  std::string path(256, '\0');
  while (true) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return std::unexpected(posix::last_error());
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    if (path.size() > (std::size_t{1} << 20)) {
      return std::unexpected(SystemError(ENAMETOOLONG, std::generic_category()));
    }
    path.resize(path.size() * 2);
  }
}

void use_binary_standard_streams() {}

void report_file_size_limit_as_error() {
#ifdef SIGXFSZ
  (void)std::signal(SIGXFSZ, SIG_IGN);
#endif
}

}  // namespace ostrevane::platform
