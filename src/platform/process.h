// What a tool's main takes from the process, in the form the project uses everywhere: its
// arguments and environment variables as UTF-8, and standard output and error that carry bytes
// as they are. One implementation per platform: process_posix.cpp and process_windows.cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/system_error.h"

namespace ostrevane::platform {

// The command-line arguments as UTF-8. On POSIX those main received, as they are; on Windows the
// process's UTF-16 command line, encoded (main's own arguments there are in the ANSI code page,
// which cannot name every file).
class Arguments {
 public:
  Arguments(int argc, char** argv);
  Arguments(const Arguments&) = delete;
  Arguments& operator=(const Arguments&) = delete;

  int count() const noexcept { return static_cast<int>(strings_.size()); }
  // argv-style: count() arguments, then a null pointer; valid while this object lives.
  char** values() noexcept { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// The environment variable `name` as UTF-8 (raw bytes on POSIX); nothing when it is unset, an
// empty string when it is set but empty.
std::optional<std::string> environment_variable(const char* name);

// The absolute path of the running program's executable, as UTF-8 (raw bytes on POSIX): on Linux
// the target of /proc/self/exe (symbolic links resolved), on Windows GetModuleFileNameW of the
// process's own module. The system's error when it cannot say (/proc not mounted: ENOENT).
[[nodiscard]] SystemResult<std::string> executable_path();

// Makes standard output and error write their bytes unchanged: on Windows the C library's text
// mode would write "\n" as "\r\n". Nothing to do on POSIX. Call before writing to either.
void use_binary_standard_streams();

// Makes a write beyond the process's file-size limit fail with EFBIG, reported as any other
// write error, instead of ending the process by SIGXFSZ. Nothing to do on Windows. Call before
// writing files.
void report_file_size_limit_as_error();

}  // namespace ostrevane::platform
