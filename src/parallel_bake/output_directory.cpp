/*
 * Prepares an output directory for a bake or a check. Each open first surveys the directory's
 * entries by name. It refuses the directory when it holds unrecognised entries and neither a lock
 * file nor, for a bake, a readable manifest marks it as the writer's own. It then takes the lock
 * file, failing if another process holds it, and removes stale files. A bake removes the manifest,
 * temporaries and landblock files of ids outside this bake; a check empties and removes run
 * directories it will not make this time. finish removes only a bake's lock file.
 */
#include "parallel_bake/output_directory.h"

#include <algorithm>
#include <bitset>
#include <vector>

#include "bake_manifest/manifest.h"
#include "dat/text_decode.h"
#include "landblock_files/landblock_file.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace ostrevane::parallel_bake {

namespace {

using LandblockSet = std::bitset<0x10000>;

// The foreign entries a refusal names, at most.
constexpr std::size_t kNamedEntries = 3;

enum class Entry { kLandblock, kManifest, kLock, kTemporary, kOther };

// What a bake directory's entry is, by its name alone.
Entry bake_entry(std::string_view name) {
  if (landblock_files::landblock_of_file_name(name)) return Entry::kLandblock;
  if (name == bake_manifest::kManifestFileName) return Entry::kManifest;
  if (name == kLockFileName) return Entry::kLock;
  // A temporary of any file other than a landblock file or the manifest falls through to kOther
  // and counts as foreign.
  if (const auto of = platform::name_of_temporary(name)) {
    // Only the temporaries of our own files.
    if (landblock_files::landblock_of_file_name(*of) || *of == bake_manifest::kManifestFileName) {
      return Entry::kTemporary;
    }
  }
  return Entry::kOther;
}

// The directory's entries as `classify` sees them: whether the lock file is there, and the
// first few others (sorted, for a stable message) with their number.
struct Survey {
  bool lock = false;
  bool manifest = false;
  std::vector<std::string> others;
  std::size_t other_count = 0;
};

// `classify` is bake_entry for a bake, or the check's lambda that treats run names as its own.
template <class Classify>
[[nodiscard]] std::expected<Survey, error_chain::ErrorChain> survey(const std::string& path,
                                                                    Classify classify) {
  Survey found;
  auto listed = platform::list_directory(platform::path_from_utf8(path), [&](std::string_view n) {
    switch (classify(n)) {
      case Entry::kLock: found.lock = true; break;
      case Entry::kManifest: found.manifest = true; break;
      case Entry::kOther:
        // Every foreign entry is counted, but only the names are bounded. Sorting after each
        // insert and dropping the largest keeps the kNamedEntries smallest names seen, whatever
        // the listing order: d, b, a, c keeps a, b, d, then a, b, c.
        ++found.other_count;
        found.others.emplace_back(n);
        std::sort(found.others.begin(), found.others.end());
        if (found.others.size() > kNamedEntries) found.others.pop_back();
        break;
      // Landblock files and temporaries have no bearing on whether the directory is accepted.
      default: break;
    }
  });
  if (!listed) {
    return std::unexpected(error_chain::ErrorChain::from(listed.error())
                               .context("list directory " + dat::lossy_utf8(path)));
  }
  return found;
}

error_chain::ErrorChain foreign_error(const std::string& path, const Survey& found,
                                      std::string_view writer) {
  std::string names;
  for (const std::string& name : found.others) {
    if (!names.empty()) names += ", ";
    names += dat::lossy_utf8(name);
  }
  // For example, 5 foreign entries with 3 named gives "a, b, c and 2 more".
  if (found.other_count > found.others.size()) {
    names += " and " + std::to_string(found.other_count - found.others.size()) + " more";
  }
  return error_chain::ErrorChain(
      dat::lossy_utf8(path) + " holds entries that no " + std::string(writer) + " wrote (" + names +
      "); give --out an " + "empty or new directory, or one a " + std::string(writer) + " wrote");
}

[[nodiscard]] std::expected<platform::FileLock, error_chain::ErrorChain> take_lock(
    const std::string& path, std::string_view lock_name, std::string_view writer) {
  const std::string lock_path = platform::join_path(path, lock_name);
  auto lock = platform::FileLock::try_lock(platform::path_from_utf8(lock_path));
  if (lock) return std::move(*lock);
  // This error means another process holds the lock. Every other error is passed on with the lock
  // path as context.
  if (lock.error() == std::errc::resource_unavailable_try_again) {
    return std::unexpected(error_chain::ErrorChain(
        dat::lossy_utf8(path) + " is being written by another " + std::string(writer) + " (lock " +
        dat::lossy_utf8(lock_path) + ")"));
  }
  return std::unexpected(
      error_chain::ErrorChain::from(lock.error()).context("lock " + dat::lossy_utf8(lock_path)));
}

[[nodiscard]] std::expected<void, error_chain::ErrorChain> remove(const std::string& path) {
  auto removed = platform::remove_file(platform::path_from_utf8(path));
  // A file already missing counts as removed, so clearing twice, or a file vanishing meanwhile, is
  // no error.
  if (!removed && !platform::is_not_found(removed.error())) {
    return std::unexpected(
        error_chain::ErrorChain::from(removed.error()).context("remove " + dat::lossy_utf8(path)));
  }
  return {};
}

// Removes the bake's own files from `path` but the landblock files in `keep`: the manifest first,
// then temporaries and landblock files. With `lock`, the lock file too.
[[nodiscard]] std::expected<void, error_chain::ErrorChain> clear_bake_files(
    const std::string& path, const LandblockSet& keep, bool lock) {
  // Going first, the manifest is gone if a later removal fails, so it never stands beside a
  // partial set of landblock files.
  if (auto removed = remove(platform::join_path(path, bake_manifest::kManifestFileName));
      !removed) {
    return removed;
  }
  // Names are collected during the listing and removed after it, so the directory is not changed
  // while it is being listed.
  std::vector<std::string> doomed;
  auto listed = platform::list_directory(platform::path_from_utf8(path), [&](std::string_view n) {
    switch (bake_entry(n)) {
      case Entry::kLandblock:
        // kLandblock means landblock_of_file_name gave an id, so there is one to dereference here.
        if (!keep.test(*landblock_files::landblock_of_file_name(n))) doomed.emplace_back(n);
        break;
      case Entry::kTemporary: doomed.emplace_back(n); break;
      case Entry::kLock:
        // Only a check's run directories have their lock file removed; a bake keeps the lock file
        // it now holds.
        if (lock) doomed.emplace_back(n);
        break;
      default: break;
    }
  });
  if (!listed) {
    return std::unexpected(error_chain::ErrorChain::from(listed.error())
                               .context("list directory " + dat::lossy_utf8(path)));
  }
  for (const std::string& name : doomed) {
    if (auto removed = remove(platform::join_path(path, name)); !removed) return removed;
  }
  return {};
}

}  // namespace

std::expected<OutputDirectory, error_chain::ErrorChain> OutputDirectory::open_bake(
    const std::string& path, std::span<const std::uint16_t> ids) {
  constexpr std::string_view kWriter = "bake";
  auto found = survey(path, bake_entry);
  if (!found) return std::unexpected(std::move(found).error());
  // An empty directory passes, and so does one with a lock file, whatever else it holds.
  if (found->other_count > 0 && !found->lock) {
    // A manifest that reads as one marks a bake's directory too.
    bool ours = false;
    if (found->manifest) {
      auto manifest = bake_manifest::read_manifest_file(path);
      // Ours only when the manifest file reads without error and holds a manifest.
      ours = manifest && manifest->manifest.has_value();
    }
    if (!ours) return std::unexpected(foreign_error(path, *found, kWriter));
  }
  // Taken only after the survey passed, so a foreign directory is left untouched.
  auto lock = take_lock(path, kLockFileName, kWriter);
  if (!lock) return std::unexpected(std::move(lock).error());
  LandblockSet keep;
  // Landblock files of this bake's ids stay and all others go; duplicate ids are harmless.
  for (const std::uint16_t id : ids) keep.set(id);
  if (auto cleared = clear_bake_files(path, keep, /*lock=*/false); !cleared) {
    return std::unexpected(std::move(cleared).error());
  }
  return OutputDirectory(path, std::move(*lock), /*bake=*/true);
}

std::expected<OutputDirectory, error_chain::ErrorChain> OutputDirectory::open_check(
    const std::string& path, std::span<const std::string_view> runs,
    std::span<const std::string_view> all_runs) {
  constexpr std::string_view kWriter = "check";
  // `all_runs` names every run directory a check can make; `runs` are those this one makes.
  const auto is_run = [&](std::string_view name) {
    return std::find(all_runs.begin(), all_runs.end(), name) != all_runs.end();
  };
  auto found = survey(path, [&](std::string_view name) {
    if (name == kCheckLockFileName) return Entry::kLock;
    // Run names are mapped to kLandblock only to mark them as the check's own, so only names
    // outside all_runs and the lock count as foreign.
    return is_run(name) ? Entry::kLandblock : Entry::kOther;
  });
  if (!found) return std::unexpected(std::move(found).error());
  if (found->other_count > 0 && !found->lock) {
    return std::unexpected(foreign_error(path, *found, kWriter));
  }
  auto lock = take_lock(path, kCheckLockFileName, kWriter);
  if (!lock) return std::unexpected(std::move(lock).error());
  // An earlier check's runs that this one does not make.
  for (const std::string_view run : all_runs) {
    if (std::find(runs.begin(), runs.end(), run) != runs.end()) continue;
    const std::string dir = platform::join_path(path, run);
    if (!platform::is_directory(platform::path_from_utf8(dir))) continue;
    // An empty keep set: every landblock file, the manifest, temporaries and the run's lock file
    // go.
    if (auto cleared = clear_bake_files(dir, {}, /*lock=*/true); !cleared) {
      return std::unexpected(std::move(cleared).error());
    }
    // Left in place when it holds anything else.
    (void)platform::remove_directory(platform::path_from_utf8(dir));
  }
  return OutputDirectory(path, std::move(*lock), /*bake=*/false);
}

void OutputDirectory::finish() noexcept {
  // A check's lock file is not removed here.
  if (!bake_) return;
  // The path is rebuilt from path_ and kLockFileName, the same file open_bake locked.
  lock_.remove_and_release(platform::path_from_utf8(platform::join_path(path_, kLockFileName)));
}

}  // namespace ostrevane::parallel_bake
