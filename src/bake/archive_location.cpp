/*
 * Builds and searches the candidate paths for an archive. shared_data_dir_beside derives an
 * installed data directory from the executable's path. archive_candidates lists the variable's
 * value and then the two locations joined with the file name, and locate returns the first of
 * these that exists. choose_archive prefers an explicitly given path, then a set variable that
 * must exist, and only then searches the built-in locations through locate.
 */
#include "bake/archive_location.h"

#include "dat/text_decode.h"
#include "platform/file_system.h"
#include "platform/paths.h"

namespace ostrevane::bake {

namespace {

std::optional<std::string> in_location(std::string_view directory, std::string_view file_name) {
  if (directory.empty()) return std::nullopt;
  // The parts are joined with a forward slash directly, not through platform::join_path.
  return std::string(directory).append("/").append(file_name);
}

}  // namespace

std::string shared_data_dir_beside(const std::optional<std::string>& executable,
                                   std::string_view from_executable, std::string_view fixed) {
  // A missing relative path or a missing executable path both fall back to `fixed`.
  if (from_executable.empty() || !executable) return std::string(fixed);
  std::optional<std::string> directory = platform::parent_path(*executable);
  if (!directory || directory->empty()) return std::string(fixed);
  // One component of `from_executable` at a time, at either separator of the platform.
  std::string_view rest = from_executable;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !platform::is_path_separator(rest[end])) ++end;
    const std::string_view component = rest.substr(0, end);
    // The separator is consumed as well. At the end nothing is left to consume, so `rest` becomes
    // empty and the loop stops.
    rest.remove_prefix(end < rest.size() ? end + 1 : end);
    // Doubled separators and "." components change nothing, so "../share//ostrevane" resolves like
    // "../share/ostrevane".
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      directory = platform::parent_path(*directory);
      // Climbing to a point where parent_path yields nothing or an empty path abandons the derived
      // path for `fixed`.
      if (!directory || directory->empty()) return std::string(fixed);
    } else {
      directory = platform::join_path(*directory, component);
    }
  }
  // The result is purely lexical, and whether the directory exists is not checked.
  return *directory;
}

Candidates archive_candidates(const std::optional<std::string>& variable,
                              std::string_view file_name, const Locations& locations) {
  Candidates candidates{file_name, {}};
  candidates.paths[0] = variable;
  candidates.paths[1] = in_location(locations.project_data_dir, file_name);
  candidates.paths[2] = in_location(locations.shared_data_dir, file_name);
  return candidates;
}

std::expected<std::string, error_chain::ErrorChain> locate(const Candidates& candidates) {
  for (const std::optional<std::string>& path : candidates.paths) {
    // The first existing path wins, so an archive in the project data directory shadows the one in
    // the shared directory.
    if (path && platform::exists(platform::path_from_utf8(*path))) return *path;
  }
  return std::unexpected(error_chain::ErrorChain(std::string(candidates.file_name) +
                                                 " not found in any candidate location"));
}

std::expected<std::string, error_chain::ErrorChain> choose_archive(
    const std::optional<std::string>& given, const std::optional<std::string>& variable,
    std::string_view variable_name, std::string_view file_name, const Locations& locations) {
  // A given path is returned without any existence check.
  if (given) return *given;
  if (variable) {
    // Emptiness is tested before existence so that an empty value gets its own message.
    if (variable->empty()) {
      return std::unexpected(
          error_chain::ErrorChain(std::string(variable_name) + " is set but empty"));
    }
    if (!platform::exists(platform::path_from_utf8(*variable))) {
      return std::unexpected(error_chain::ErrorChain(std::string(variable_name) + " names " +
                                                     dat::lossy_utf8(*variable) +
                                                     ", which does not exist"));
    }
    return *variable;
  }
  // No variable is passed here because a set variable has already returned above, so only the two
  // built-in locations are searched.
  return locate(archive_candidates(std::nullopt, file_name, locations));
}

}  // namespace ostrevane::bake
