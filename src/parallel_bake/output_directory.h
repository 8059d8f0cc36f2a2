// The directory a bake writes, held for the bake: locked against a second writer, refused when it
// holds what a bake did not write, and cleared of the previous bake's manifest and of the files
// the new bake will not write, before anything is written. After the bake it holds exactly that
// bake; until the manifest is written last, it holds no manifest at all, so that an interrupted
// or failed bake is visibly incomplete.
//
// A bake directory's own entries: landblock files (0xXXYY.scenery.jsonl), manifest.tsv, the
// lock file, and the temporary files of write_file (".NAME.tmp-PID-N", platform/file_system.h).
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "error_chain/error_chain.h"
#include "platform/file_lock.h"

namespace ostrevane::parallel_bake {

// The lock file a bake keeps in the directory it writes while it writes it. A whole bake removes
// it after its manifest (which then marks the directory as one a bake wrote); an interrupted bake
// leaves it, and it marks the directory the same way.
inline constexpr std::string_view kLockFileName = ".ostrevane-bake.lock";

// The same for a check's directory (whose runs' directories hold a bake's lock each): a bake's
// directory is not a check's, nor the reverse.
inline constexpr std::string_view kCheckLockFileName = ".ostrevane-check.lock";

class OutputDirectory {
 public:
  // Takes the existing directory `path` for a bake of the landblocks `ids`. Refuses a directory
  // that holds entries other than a bake's own, unless it holds a readable manifest.tsv or the
  // lock file (then only a bake's own entries are touched). Fails with "{path} is being written
  // by another bake (lock {lock file})" while another bake or check holds the lock. Then removes
  // manifest.tsv, the temporary files an interrupted write left, and the landblock files not
  // in `ids`; the lock is held until the object is destroyed.
  [[nodiscard]] static std::expected<OutputDirectory, error_chain::ErrorChain> open_bake(
      const std::string& path, std::span<const std::uint16_t> ids);

  // Takes the existing directory `path` for a check whose runs write the subdirectories named
  // `runs`, out of those a check may write (`all_runs`). Refuses a directory that holds entries
  // other than those and the check's lock file, unless it holds that lock file; fails with
  // "{path} is being written by another check (lock {lock file})" while another holds it.
  // Subdirectories of `all_runs` not in `runs` (an earlier check's) lose their bake files and are
  // removed when nothing else is left in them.
  [[nodiscard]] static std::expected<OutputDirectory, error_chain::ErrorChain> open_check(
      const std::string& path, std::span<const std::string_view> runs,
      std::span<const std::string_view> all_runs);

  const std::string& path() const noexcept { return path_; }

  // The bake is whole, its manifest written: removes the bake's lock file and releases the lock,
  // leaving the directory holding exactly the bake. Nothing for a check's directory, whose lock
  // file is what marks it as a check's.
  void finish() noexcept;

 private:
  OutputDirectory(std::string path, platform::FileLock lock, bool bake)
      : path_(std::move(path)), lock_(std::move(lock)), bake_(bake) {}

  std::string path_;
  platform::FileLock lock_;
  bool bake_ = true;  // a bake's directory, not a check's
};

}  // namespace ostrevane::parallel_bake
