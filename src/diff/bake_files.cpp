/*
 * Lists a bake directory's landblock files and reads them through POSIX calls. Each opened
 * directory is owned by a unique_ptr whose deleter closes it on every return. Landblock ids come
 * from file names and are gathered in a bitset, so the listing is ascending and free of
 * duplicates. FileReader owns one read-only descriptor and is move-only in effect: a move hands
 * the descriptor over and leaves the source at -1. read_file_prefix builds on it, reading at most
 * a limit plus one byte to learn whether the file goes on.
 */
#include "diff/bake_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace ostrevane::diff {

namespace {

struct DirectoryCloser {
  void operator()(DIR* directory) const { ::closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

std::expected<Directory, dat::IoError> open_directory(const std::string& path) {
  DIR* directory = ::opendir(path.c_str());
  if (directory == nullptr) return std::unexpected(dat::IoError::from_errno(errno));
  return Directory(directory);
}

// Only upper-case letters count, so 0xabcd.scenery.jsonl is not taken as a landblock file.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The id of a landblock file's name, "0x" + four upper-case hexadecimal digits +
// ".scenery.jsonl", or nothing.
std::optional<std::uint16_t> landblock_of(std::string_view name) {
  constexpr std::string_view kSuffix = ".scenery.jsonl";
  if (name.size() != 6 + kSuffix.size() || !name.starts_with("0x") || !name.ends_with(kSuffix)) {
    return std::nullopt;
  }
  // For "0x1A2F.scenery.jsonl" the digits 1, 10, 2, 15 give 1·4096 + 10·256 + 2·16 + 15 = 6703;
  // four digits never exceed 0xFFFF, so the cast below loses nothing.
  unsigned id = 0;
  for (const char c : name.substr(2, 4)) {
    const int digit = hex_digit(c);
    if (digit < 0) return std::nullopt;
    id = id * 16 + static_cast<unsigned>(digit);
  }
  return static_cast<std::uint16_t>(id);
}

}  // namespace

std::expected<void, dat::IoError> check_directory(const std::string& path) {
  auto directory = open_directory(path);
  if (!directory) return std::unexpected(std::move(directory).error());
  return {};
}

std::expected<std::vector<std::uint16_t>, dat::IoError> list_landblock_files(
    const std::string& path) {
  auto directory = open_directory(path);
  if (!directory) return std::unexpected(std::move(directory).error());
  // One bit per possible landblock: the listing's size does not depend on the directory's.
  std::bitset<0x10000> present;
  while (true) {
    // readdir returns null both at the end and on failure; only a reset errno tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(directory->get());
    if (entry == nullptr) {
      if (errno != 0) return std::unexpected(dat::IoError::from_errno(errno));
      break;
    }
    if (const auto id = landblock_of(entry->d_name)) present.set(*id);
  }
  std::vector<std::uint16_t> ids;
  ids.reserve(present.count());
  for (std::size_t id = 0; id < present.size(); ++id) {
    if (present.test(id)) ids.push_back(static_cast<std::uint16_t>(id));
  }
  return ids;
}

std::expected<FileReader, dat::IoError> FileReader::open(const std::string& path) {
  // O_NONBLOCK: opening a FIFO without a writer would otherwise wait for one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::unexpected(dat::IoError::from_errno(errno));
  // Wrapped before fstat so that the failing returns below close the descriptor.
  FileReader reader(fd);
  struct stat info;
  if (::fstat(fd, &info) != 0) return std::unexpected(dat::IoError::from_errno(errno));
  if (!S_ISREG(info.st_mode))
    return std::unexpected(dat::IoError::from_message("not a regular file"));
  return reader;
}

// The source is left at -1 so that its destructor closes nothing.
FileReader::FileReader(FileReader&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileReader& FileReader::operator=(FileReader&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

FileReader::~FileReader() {
  if (fd_ >= 0) ::close(fd_);
}

std::expected<std::size_t, dat::IoError> FileReader::read(std::span<char> buffer) {
  while (true) {
    const ssize_t got = ::read(fd_, buffer.data(), buffer.size());
    // Zero is end of file; a read interrupted by a signal is retried.
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) return std::unexpected(dat::IoError::from_errno(errno));
  }
}

std::expected<std::optional<FilePrefix>, dat::IoError> read_file_prefix(const std::string& path,
                                                                        std::size_t limit) {
  auto reader = FileReader::open(path);
  if (!reader) {
    // A missing file is not an error here but an empty optional; any other open failure, including
    // a non-regular file, is.
    if (reader.error().os_code() == ENOENT) return std::nullopt;
    return std::unexpected(std::move(reader).error());
  }
  FilePrefix prefix;
  // Grows with the bytes that arrive, never beyond limit + 1.
  constexpr std::size_t kChunk = 64 * 1024;
  // One byte beyond the limit proves the file is longer: with limit 100 and a 150-byte file, 101
  // bytes are read, complete is false and 100 are kept; a 100-byte file needs one more read
  // returning zero and is complete.
  while (prefix.bytes.size() <= limit) {
    const std::size_t had = prefix.bytes.size();
    const std::size_t want = std::min(kChunk, limit + 1 - had);
    prefix.bytes.resize(had + want);
    auto got = reader->read(std::span<char>(prefix.bytes.data() + had, want));
    if (!got) return std::unexpected(std::move(got).error());
    prefix.bytes.resize(had + *got);
    if (*got == 0) break;
  }
  prefix.complete = prefix.bytes.size() <= limit;
  if (!prefix.complete) prefix.bytes.resize(limit);
  return prefix;
}

}  // namespace ostrevane::diff
