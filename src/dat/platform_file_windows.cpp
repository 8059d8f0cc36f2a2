// The file calls on Windows: CreateFileW, ReadFile with an OVERLAPPED offset (a positioned read
// on a handle opened for synchronous access), SetFilePointerEx, GetFileSizeEx.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "dat/platform_file.h"

namespace ostrevane::dat::platform {

namespace {

// The error texts are those of the C library's error numbers: the system error closest to
// each Windows error that opening and reading an archive can meet.
IoError last_error() {
  switch (const DWORD code = ::GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME: return IoError::from_errno(ENOENT);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return IoError::from_errno(EACCES);
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return IoError::from_errno(ENOMEM);
    case ERROR_INVALID_PARAMETER:
    case ERROR_NEGATIVE_SEEK: return IoError::from_errno(EINVAL);
    case ERROR_DIRECTORY: return IoError::from_errno(EISDIR);
    case ERROR_TOO_MANY_OPEN_FILES: return IoError::from_errno(EMFILE);
    default: (void)code; return IoError::from_errno(EIO);
  }
}

}  // namespace

std::expected<FileHandle, IoError> open_read_only(const std::filesystem::path& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(last_error());
  return file;
}

void close_file(FileHandle file) noexcept { (void)::CloseHandle(file); }

std::expected<void, IoError> seek_to(FileHandle file, std::uint64_t offset) {
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(file, distance, nullptr, FILE_BEGIN)) {
    return std::unexpected(last_error());
  }
  return {};
}

std::expected<std::uint64_t, IoError> current_position(FileHandle file) {
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  if (!::SetFilePointerEx(file, zero, &position, FILE_CURRENT)) {
    return std::unexpected(last_error());
  }
  return static_cast<std::uint64_t>(position.QuadPart);
}

std::expected<std::size_t, IoError> read_some_at(FileHandle file, std::uint64_t offset,
                                                 std::span<std::uint8_t> out) {
  // ReadFile takes a 32-bit count; a longer read is continued by the caller.
  const DWORD count = static_cast<DWORD>(std::min<std::size_t>(out.size(), 0x7FFFF000));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (!::ReadFile(file, out.data(), count, &read, &at)) {
    // Reading at or past the end is the end of the data, not an error.
    if (::GetLastError() == ERROR_HANDLE_EOF) return 0;
    return std::unexpected(last_error());
  }
  return static_cast<std::size_t>(read);
}

std::expected<std::uint64_t, IoError> file_length(FileHandle file) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) return std::unexpected(last_error());
  return static_cast<std::uint64_t>(size.QuadPart);
}

}  // namespace ostrevane::dat::platform

#endif  // _WIN32
