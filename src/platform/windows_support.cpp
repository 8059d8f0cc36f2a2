/*
 * Translates Windows error codes into the C library's error numbers under generic_category, so
 * callers test one set of causes. It also converts text between UTF-8 and UTF-16 for the wide
 * Windows calls. path_error sharpens a few codes by probing the path's attributes before falling
 * back to error_from, and last_error must follow the failing call directly.
 */
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include "platform/internal/windows_support.h"

#include <windows.h>

#include <cerrno>
#include <climits>

namespace ostrevane::platform::windows {

std::error_code error_from(unsigned long code) {
  const int number = [code] {
    switch (code) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      // Malformed names, drives and network paths are reported as not found.
      case ERROR_INVALID_NAME:
      case ERROR_INVALID_DRIVE:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_PATHNAME: return ENOENT;
      case ERROR_ACCESS_DENIED:
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
      case ERROR_WRITE_PROTECT:
      case ERROR_PRIVILEGE_NOT_HELD: return EACCES;
      case ERROR_ALREADY_EXISTS:
      case ERROR_FILE_EXISTS: return EEXIST;
      case ERROR_DIRECTORY: return ENOTDIR;
      case ERROR_DIR_NOT_EMPTY: return ENOTEMPTY;
      case ERROR_NOT_ENOUGH_MEMORY:
      case ERROR_OUTOFMEMORY: return ENOMEM;
      case ERROR_DISK_FULL:
      case ERROR_HANDLE_DISK_FULL: return ENOSPC;
      case ERROR_INVALID_PARAMETER:
      case ERROR_NEGATIVE_SEEK: return EINVAL;
      case ERROR_SEEK_ON_DEVICE: return ESPIPE;
      case ERROR_BROKEN_PIPE: return EPIPE;
      case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
      case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
      case ERROR_NO_UNICODE_TRANSLATION: return EILSEQ;
      // Any code not listed becomes EIO, and its own value is lost.
      default: return EIO;
    }
  }();
  return {number, std::generic_category()};
}

std::error_code last_error() { return error_from(::GetLastError()); }

std::error_code path_error(unsigned long code, const std::filesystem::path& path) {
  if (code == ERROR_ACCESS_DENIED) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    // Access denied on a path that names a directory is reported as EISDIR.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return std::make_error_code(std::errc::is_a_directory);
    }
  }
  if (code == ERROR_PATH_NOT_FOUND || code == ERROR_FILE_NOT_FOUND) {
    // The nearest ancestor that exists decides: a file there is ENOTDIR.
    std::filesystem::path ancestor = path.parent_path();
    // For "C:\a\f.txt\x" where f.txt is a file, the first ancestor found is f.txt, giving ENOTDIR.
    // An existing directory found first keeps the original code.
    while (!ancestor.empty()) {
      const DWORD attributes = ::GetFileAttributesW(ancestor.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
          return std::make_error_code(std::errc::not_a_directory);
        }
        break;
      }
      std::filesystem::path next = ancestor.parent_path();
      // A root is its own parent, so the walk ends there, and a relative path ends once its parent
      // is empty.
      if (next == ancestor) break;
      ancestor = std::move(next);
    }
  }
  return error_from(code);
}

std::wstring widen(std::string_view text) {
  if (text.empty()) return {};
  // Text longer than an int can count converts to empty, as does a failed sizing call, which
  // returns 0.
  if (text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures, and the second writes into a buffer of exactly that length.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  if (text.size() > INT_MAX) return {};
  const int size = static_cast<int>(text.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace ostrevane::platform::windows

#endif  // _WIN32
