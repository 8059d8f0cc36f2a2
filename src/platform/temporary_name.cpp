// The temporary names of write_file, the same on every platform.
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace ostrevane::platform {

namespace {

constexpr std::string_view kMark = ".tmp-";

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// For name "map.bin", process 42 and number 7 this gives ".map.bin.tmp-42-7".
std::string temporary_name_for(std::string_view name, std::uint64_t process, std::uint64_t number) {
  std::string temporary = ".";
  temporary.append(name).append(kMark);
  temporary.append(std::to_string(process)).append("-").append(std::to_string(number));
  return temporary;
}

std::optional<std::string_view> name_of_temporary(std::string_view name) {
  // "." NAME ".tmp-" DIGITS "-" DIGITS, NAME not empty.
  if (!name.starts_with('.')) return std::nullopt;
  // The last mark counts, so a NAME that itself holds ".tmp-" still parses.
  const std::size_t mark = name.rfind(kMark);
  // A mark below 2 would leave NAME empty, so ".tmp-1-2" is refused.
  if (mark == std::string_view::npos || mark < 2) return std::nullopt;
  const std::string_view numbers = name.substr(mark + kMark.size());
  const std::size_t dash = numbers.find('-');
  // Both sides of the first dash must be non-empty digits, so ".x.tmp-1-2-3" fails because "2-3"
  // is not all digits.
  if (dash == std::string_view::npos || !all_digits(numbers.substr(0, dash)) ||
      !all_digits(numbers.substr(dash + 1))) {
    return std::nullopt;
  }
  // For ".map.bin.tmp-42-7" this yields "map.bin", a view into the argument.
  return name.substr(1, mark - 1);
}

}  // namespace ostrevane::platform
