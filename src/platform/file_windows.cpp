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

#include "platform/file.h"
#include "platform/internal/windows_support.h"

namespace ostrevane::platform {

struct File::Handle {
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

SystemResult<File> File::open_read_only(const std::filesystem::path& path, OpenMode) {
  // No FIFOs to wait for here: both modes open alike.
  const HANDLE file = ::CreateFileW(
      path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::unexpected(windows::path_error(::GetLastError(), path));
  }
  auto* opened = new (std::nothrow) Handle{file};
  if (opened == nullptr) {
    ::CloseHandle(file);
    return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
  }
  return File(opened);
}

void File::close(NativeHandle handle) noexcept {
  (void)::CloseHandle(handle->handle);
  delete handle;
}

SystemResult<void> File::seek_to(std::uint64_t offset) {
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  LARGE_INTEGER distance;
  distance.QuadPart = static_cast<LONGLONG>(offset);
  // The system's own move, for its verdict on whether the file has positions at all.
  if (!::SetFilePointerEx(handle_->handle, distance, nullptr, FILE_BEGIN)) {
    return std::unexpected(windows::last_error());
  }
  handle_->position = offset;
  return {};
}

SystemResult<std::uint64_t> File::position() const { return handle_->position; }

SystemResult<std::size_t> File::read_some_at(std::uint64_t offset,
                                             std::span<std::uint8_t> out) const {
  // An offset the system cannot address lies past the end of any file.
  if (offset > static_cast<std::uint64_t>(INT64_MAX)) return 0;
  // ReadFile takes a 32-bit count; a longer read is continued by the caller.
  const DWORD count = static_cast<DWORD>(std::min<std::size_t>(out.size(), 0x7FFFF000));
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  if (::ReadFile(handle_->handle, out.data(), count, &read, &at)) {
    return static_cast<std::size_t>(read);
  }
  const DWORD code = ::GetLastError();
  // Reading at or past the end is the end of the data, not an error.
  if (code == ERROR_HANDLE_EOF) return 0;
  if (is_directory_handle(handle_->handle)) {
    return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  }
  return std::unexpected(windows::error_from(code));
}

SystemResult<std::uint64_t> File::length() const {
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(handle_->handle, &size)) {
    // A directory has no length of its own; POSIX gives it one, its reads fail.
    if (is_directory_handle(handle_->handle)) return 0;
    return std::unexpected(windows::last_error());
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

SystemResult<bool> File::is_regular() const {
  if (::GetFileType(handle_->handle) != FILE_TYPE_DISK) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!::GetFileInformationByHandle(handle_->handle, &information)) {
    return std::unexpected(windows::last_error());
  }
  return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace ostrevane::platform

#endif  // _WIN32
