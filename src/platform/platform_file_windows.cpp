// The file calls on Windows: CreateFileW, ReadFile with an OVERLAPPED offset on a handle opened
// for synchronous access, SetFilePointerEx, GetFileSizeEx. Such a read moves the system's file
// position, which pread leaves alone: the position this layer reports is the one seek_to set,
// kept beside the handle. Files open with backup semantics so that a directory opens as on
// POSIX, and reading one fails with EISDIR.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <new>

#include "platform/platform_file.h"
#include "platform/windows_support.h"

namespace ostrevane::platform {

struct WindowsFile {
  HANDLE handle;
  std::uint64_t position = 0;
};

namespace {

bool is_directory_handle(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION information{};
  return ::GetFileInformationByHandle(file, &information) &&
         (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::expected<FileHandle, std::error_code> open_read_only(const std::filesystem::path& path,
                                                          OpenMode) {
  // No FIFOs to wait for here: both modes open alike.
  const HANDLE file = ::CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::unexpected(windows::path_error(::GetLastError(), path));
  }
  auto* opened = new (std::nothrow) WindowsFile{file};
  if (opened == nullptr) {
    ::CloseHandle(file);
    return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
  }
  return opened;
}

void close_file(FileHandle file) noexcept {
  (void)::CloseHandle(file->handle);
  delete file;
}

std::expected<void, std::error_code> seek_to(FileHandle file, std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  // The system's own move, for its verdict on whether the file has positions at all.
  if (!::SetFilePointerEx(file->handle, distance, nullptr, FILE_BEGIN)) {
    return std::unexpected(windows::last_error());
  }
  file->position = offset;
  return {};
}

std::expected<std::uint64_t, std::error_code> current_position(FileHandle file) {
  return file->position;
}

std::expected<std::size_t, std::error_code> read_some_at(FileHandle file, std::uint64_t offset,
                                                         std::span<std::uint8_t> out) {
  // An offset the system cannot address lies past the end of any file.
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  // ReadFile takes a 32-bit count; a longer read is continued by the caller.
  const DWORD count = static_cast<DWORD>(std::min<std::size_t>(out.size(), 0x7FFFF000));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (::ReadFile(file->handle, out.data(), count, &read, &at)) {
    return static_cast<std::size_t>(read);
  }
  const DWORD code = ::GetLastError();
  // Reading at or past the end is the end of the data, not an error.
  if (code == ERROR_HANDLE_EOF) return 0;
  if (is_directory_handle(file->handle)) {
    return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  }
  return std::unexpected(windows::error_from(code));
}

std::expected<std::uint64_t, std::error_code> file_length(FileHandle file) {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file->handle, &size)) {
    // A directory has no length of its own; POSIX gives it one, its reads fail.
    if (is_directory_handle(file->handle)) return 0;
    return std::unexpected(windows::last_error());
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

std::expected<bool, std::error_code> is_regular_file(FileHandle file) {
  if (::GetFileType(file->handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(file->handle, &information)) {
    return std::unexpected(windows::last_error());
  }
  return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace ostrevane::platform

#endif  // _WIN32
