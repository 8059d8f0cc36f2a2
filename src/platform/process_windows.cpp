// The process on Windows: CommandLineToArgvW over GetCommandLineW, GetEnvironmentVariableW, and
// the C library's _setmode for the standard streams.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "platform/internal/windows_support.h"
#include "platform/process.h"

namespace ostrevane::platform {

Arguments::Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) strings_.push_back(windows::narrow(wide[i]));
    ::LocalFree(wide);
  } else {
    // Without memory for the split command line, main's own arguments are what there is.
    strings_.assign(argv, argv + argc);
  }
  for (std::string& s : strings_) pointers_.push_back(s.data());
  pointers_.push_back(nullptr);
}

std::optional<std::string> environment_variable(const char* name) {
  const std::wstring wide_name = windows::widen(name);
  std::wstring value(64, L'\0');
  while (true) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                   static_cast<DWORD>(value.size()));
    if (length == 0) {
      // 0 is both an empty value and a missing variable.
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return windows::narrow(value);
    }
    value.resize(length);  // the size needed, its terminating null included
  }
}

SystemResult<std::string> executable_path() {
  // GetModuleFileNameW cuts the path short, and says ERROR_INSUFFICIENT_BUFFER, when it does not
  // fit: tried again in a buffer twice the size.
  std::wstring path(260, L'\0');
  while (true) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::unexpected(windows::last_error());
    if (length < path.size() && ::GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
      path.resize(length);
      return windows::narrow(path);
    }
    if (path.size() > 32768) {
      return std::unexpected(windows::error_from(ERROR_FILENAME_EXCED_RANGE));
    }
    path.resize(path.size() * 2);
  }
}

void use_binary_standard_streams() {
  std::fflush(stdout);
  std::fflush(stderr);
  (void)::_setmode(_fileno(stdout), _O_BINARY);
  (void)::_setmode(_fileno(stderr), _O_BINARY);
}

void report_file_size_limit_as_error() {}

}  // namespace ostrevane::platform

#endif  // _WIN32
