// What the Windows implementations of the platform layer share: the system's errors as the C
// library's error numbers, and UTF-8 text as the system's UTF-16 and back. Only for
// *_windows.cpp; nothing above the platform layer includes it.
#pragma once

#ifdef _WIN32

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace ostrevane::platform::windows {

// The error number nearest to the Windows error `code` (a GetLastError value); EIO for the
// errors without a counterpart.
std::error_code error_from(unsigned long code);

// error_from(GetLastError()).
std::error_code last_error();

// The error of a call on `path` that failed with `code`, as POSIX reports the same failure where
// Windows is vaguer: access denied to a directory is EISDIR, and a missing path whose parent is
// a file is ENOTDIR.
std::error_code path_error(unsigned long code, const std::filesystem::path& path);

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::wstring widen(std::string_view text);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view text);

}  // namespace ostrevane::platform::windows

#endif  // _WIN32
