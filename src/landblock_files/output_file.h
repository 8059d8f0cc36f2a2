// The files a bake and its tools write (landblock files, manifests, maps), written whole from
// memory through the platform's writers: one file at its path, or many into a directory opened
// once.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "error_chain/error_chain.h"
#include "platform/directory_writer.h"

namespace ostrevane::landblock_files {

// Creates or truncates the file at `path` (UTF-8) and writes `content` whole; a new file is
// readable and writable by all, less the umask. Fails with "write {path}" caused by the
// operating system's text.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> write_file_whole(
    const std::string& path, std::string_view content);

// A directory opened once to write many files into it, each as write_file_whole writes one, with
// the same errors: "write {path}", the path being the directory as given, a separator and the
// file's name. Several threads may write through one OutputFiles at once.
class OutputFiles {
 public:
  // Fails with "open directory {directory}" caused by the operating system's text.
  [[nodiscard]] static std::expected<OutputFiles, error_chain::ErrorChain> open(
      std::string directory);

  // Writes `content` whole as the file `name` of the directory.
  [[nodiscard]] std::expected<void, error_chain::ErrorChain> write(std::string_view name,
                                                                   std::string_view content) const;

  const std::string& directory() const { return directory_; }

 private:
  OutputFiles(std::string directory, platform::DirectoryWriter writer)
      : directory_(std::move(directory)), writer_(std::move(writer)) {}

  std::string directory_;
  platform::DirectoryWriter writer_;
};

}  // namespace ostrevane::landblock_files
