#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/file_lock.h"
#include "platform/internal/windows_support.h"

namespace ostrevane::platform {

SystemResult<FileLock> FileLock::try_lock(const std::filesystem::path& path) {
  // FILE_FLAG_OPEN_REPARSE_POINT: a link at the lock's name is opened itself, not followed.
  const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return std::unexpected(windows::path_error(::GetLastError(), path));
  }
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    return std::unexpected(make_error_code(Refusal::kNotRegularFile));
  }
  // Released by the system when the handle is closed or the process ends.
  OVERLAPPED whole{};
  if (!::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                    MAXDWORD, &whole)) {
    const DWORD code = ::GetLastError();
    ::CloseHandle(file);
    if (code == ERROR_LOCK_VIOLATION || code == ERROR_IO_PENDING) {
      return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    return std::unexpected(windows::error_from(code));
  }
  return FileLock(file);
}

void FileLock::release() noexcept { ::CloseHandle(handle_); }

void FileLock::remove_and_release(const std::filesystem::path& path) noexcept {
  if (!held_) return;
  release();
  held_ = false;
  // The file was opened without FILE_SHARE_DELETE: while another process has it open, the
  // removal fails and the file stays, so no one ever locks a file that has gone.
  (void)::DeleteFileW(path.c_str());
}

}  // namespace ostrevane::platform

#endif  // _WIN32
