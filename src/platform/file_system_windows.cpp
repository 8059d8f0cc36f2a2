// The path calls on Windows: GetFileAttributesW, CreateDirectoryW, CreateFileW, WriteFile and
// MoveFileExW, DeleteFileW, RemoveDirectoryW, FindFirstFileW and FindNextFileW, every path in
// UTF-16.
#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>

#include "platform/file_system.h"
#include "platform/internal/windows_support.h"
#include "platform/temporary_directory.h"

namespace ostrevane::platform {

namespace {

struct FindCloser {
  void operator()(HANDLE find) const { ::FindClose(find); }
};
using Find = std::unique_ptr<void, FindCloser>;

// Starts a listing of the directory `path`; an empty handle for a directory without entries.
[[nodiscard]] SystemResult<Find> find_first(const std::filesystem::path& path,
                                            WIN32_FIND_DATAW& found) {
  // The attributes are checked first. A file then gives ENOTDIR and a missing path gets
  // path_error's mapping, instead of whatever FindFirstFileW would report for path\* beneath it.
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return std::unexpected(windows::path_error(::GetLastError(), path));
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return std::unexpected(std::make_error_code(std::errc::not_a_directory));
  }
  // The pattern path\* matches every entry. The first match is written into found, so the caller
  // must use found before calling FindNextFileW.
  const HANDLE find = ::FindFirstFileW((path / L"*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = ::GetLastError();
    // When nothing matches, the listing is empty rather than failed, and a null Find stands for
    // it.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_NO_MORE_FILES) return Find();
    return std::unexpected(windows::error_from(code));
  }
  return Find(find);
}

}  // namespace

std::filesystem::path path_from_utf8(std::string_view text) { return windows::widen(text); }

std::string utf8_from_path(const std::filesystem::path& path) {
  return windows::narrow(path.native());
}

bool exists(const std::filesystem::path& path) {
  // Any failure of the attribute query counts as nothing there, not just a missing path.
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_directory(const std::filesystem::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

SystemResult<void> create_directory(const std::filesystem::path& path) {
  if (!::CreateDirectoryW(path.c_str(), nullptr)) {
    return std::unexpected(windows::path_error(::GetLastError(), path));
  }
  return {};
}

namespace {

// The next number of a temporary name in this process: threads write files at once.
std::atomic<std::uint64_t> next_temporary{0};

}  // namespace

SystemResult<void> write_file(const std::filesystem::path& path, std::span<const std::byte> bytes,
                              std::filesystem::perms) {
  // temporary_name_for works on UTF-8, so the file name is narrowed and widened back. Only the
  // temporary name goes through that round trip; the rename targets path itself.
  const std::filesystem::path temporary =
      path.parent_path() /
      windows::widen(temporary_name_for(windows::narrow(path.filename().native()),
                                        ::GetCurrentProcessId(), next_temporary.fetch_add(1)));
  // CREATE_NEW: a new file of our own, never one (or a link) already there.
  const HANDLE file = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  // When the temporary name is already taken, CREATE_NEW fails and the error names the temporary
  // path.
  if (file == INVALID_HANDLE_VALUE) {
    return std::unexpected(windows::path_error(::GetLastError(), temporary));
  }
  std::error_code error;
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count.
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 0x40000000));
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), count, &written, nullptr)) {
      error = windows::last_error();
      break;
    }
    bytes = bytes.subspan(written);
  }
  // The handle is closed before the move and before any deletion. A close error counts only when
  // nothing failed before it.
  if (!::CloseHandle(file) && !error) error = windows::last_error();
  // MOVEFILE_REPLACE_EXISTING replaces whatever file or link is at `path`, in one step.
  if (!error && !::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    error = windows::path_error(::GetLastError(), path);
  }
  // Every failure after the temporary file was created ends here, so the file is deleted.
  // DeleteFileW's own result is ignored.
  if (error) {
    ::DeleteFileW(temporary.c_str());
    return std::unexpected(error);
  }
  return {};
}

SystemResult<void> remove_file(const std::filesystem::path& path) {
  if (!::DeleteFileW(path.c_str())) {
    return std::unexpected(windows::path_error(::GetLastError(), path));
  }
  return {};
}

SystemResult<void> remove_directory(const std::filesystem::path& path) {
  if (!::RemoveDirectoryW(path.c_str())) {
    return std::unexpected(windows::path_error(::GetLastError(), path));
  }
  return {};
}

SystemResult<void> check_directory(const std::filesystem::path& path) {
  WIN32_FIND_DATAW found;
  auto find = find_first(path, found);
  if (!find) return std::unexpected(find.error());
  return {};
}

SystemResult<void> list_directory(const std::filesystem::path& path,
                                  const std::function<void(std::string_view name)>& visit) {
  WIN32_FIND_DATAW found;
  auto find = find_first(path, found);
  if (!find) return std::unexpected(find.error());
  // A null Find means there are no entries, so visit is never called.
  if (!*find) return {};
  while (true) {
    const std::wstring_view name = found.cFileName;
    // found already holds an entry from find_first or the last FindNextFileW, so it is visited
    // before the next one is fetched. The name is narrowed to UTF-8 for visit.
    if (name != L"." && name != L"..") visit(windows::narrow(name));
    if (!::FindNextFileW(find->get(), &found)) {
      const DWORD code = ::GetLastError();
      // ERROR_NO_MORE_FILES is the normal end. Any other code is a failure partway through, after
      // some names may already have been visited.
      if (code == ERROR_NO_MORE_FILES) return {};
      return std::unexpected(windows::error_from(code));
    }
  }
}

SystemResult<TemporaryDirectory> TemporaryDirectory::create(std::string_view prefix) {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return std::unexpected(error);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name(prefix);
    // sizeof kLetters counts the terminating NUL, so the modulus is 36. Each of the six characters
    // is one of the 36 letters and digits.
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const std::filesystem::path path = base / windows::widen(name);
    // CreateDirectoryW tests and claims the name in one call. A name already taken, even by
    // another process, just fails with ERROR_ALREADY_EXISTS, and the next name is tried.
    if (::CreateDirectoryW(path.c_str(), nullptr)) return TemporaryDirectory(path);
    if (::GetLastError() != ERROR_ALREADY_EXISTS) return std::unexpected(windows::last_error());
  }
  // After 100 taken names in a row, the result is EEXIST.
  return std::unexpected(std::make_error_code(std::errc::file_exists));
}

}  // namespace ostrevane::platform

#endif  // _WIN32
