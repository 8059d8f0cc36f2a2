// The errors of the platform layer. Every call that can fail returns its error as a
// std::error_code: an error number of the C library (std::generic_category; on Windows the
// system's error is mapped to the nearest number, so that callers and their messages know one set
// of causes), or a refusal of this layer itself (refusal_category) for what it declines to touch.
#pragma once

#include <expected>
#include <string>
#include <system_error>
#include <type_traits>

namespace ostrevane::platform {

using SystemError = std::error_code;

template <class T>
using SystemResult = std::expected<T, SystemError>;

// What the layer refuses on its own account, without asking the system.
enum class Refusal {
  kNotRegularFile = 1,  // "not a regular file": a directory, FIFO, device or socket
};

const std::error_category& refusal_category() noexcept;
std::error_code make_error_code(Refusal refusal) noexcept;

// The system's description of the C library's error number `number` ("No such file or
// directory"), without the number.
std::string error_description(int number);

// The error as the tools show it: the system's description, then " (os error N)"; a refusal's
// own text ("not a regular file").
std::string error_text(const SystemError& error);

// Whether the error says that nothing exists at the path (ENOENT).
bool is_not_found(const SystemError& error) noexcept;

}  // namespace ostrevane::platform

template <>
struct std::is_error_code_enum<ostrevane::platform::Refusal> : std::true_type {};
