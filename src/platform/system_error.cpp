/*
 * Defines the refusal category and the text the tools print for any error: a refusal's own
 * message, or the system's description followed by the number.
 */
#include "platform/system_error.h"

namespace ostrevane::platform {

namespace {

class RefusalCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "ostrevane.platform.refusal"; }
  std::string message(int value) const override {
    switch (static_cast<Refusal>(value)) {
      case Refusal::kNotRegularFile: return "not a regular file";
    }
    return "refused";
  }
};

}  // namespace

const std::error_category& refusal_category() noexcept {
  // One static instance: categories compare by address, so every refusal code must point at this
  // same object.
  static const RefusalCategory category;
  return category;
}

std::error_code make_error_code(Refusal refusal) noexcept {
  return {static_cast<int>(refusal), refusal_category()};
}

std::string error_text(const SystemError& error) {
  if (error.category() == refusal_category()) return error.message();
  return error_description(error.value()) + " (os error " + std::to_string(error.value()) + ")";
}

bool is_not_found(const SystemError& error) noexcept {
  // Comparing with an errc goes through category equivalence, so any code equivalent to ENOENT
  // matches.
  return error == std::errc::no_such_file_or_directory;
}

}  // namespace ostrevane::platform
