#include "bake/archive_location.h"

#include "dat/text_decode.h"
#include "platform/file_system.h"

namespace ostrevane::bake {

Candidates archive_candidates(const std::optional<std::string>& variable,
                              std::string_view file_name, const Locations& locations) {
  Candidates candidates{file_name, {}};
  candidates.paths[0] = variable;
  candidates.paths[1] = std::string(locations.project_data_dir).append("/").append(file_name);
  candidates.paths[2] = std::string(locations.shared_data_dir).append("/").append(file_name);
  return candidates;
}

std::expected<std::string, error_chain::ErrorChain> locate(const Candidates& candidates) {
  for (const std::optional<std::string>& path : candidates.paths) {
    if (path && platform::exists(platform::path_from_utf8(*path))) return *path;
  }
  return std::unexpected(error_chain::ErrorChain(std::string(candidates.file_name) +
                                                 " not found in any candidate location"));
}

std::expected<std::string, error_chain::ErrorChain> choose_archive(
    const std::optional<std::string>& given, const std::optional<std::string>& variable,
    std::string_view variable_name, std::string_view file_name, const Locations& locations) {
  if (given) return *given;
  if (variable) {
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
  return locate(archive_candidates(std::nullopt, file_name, locations));
}

}  // namespace ostrevane::bake
