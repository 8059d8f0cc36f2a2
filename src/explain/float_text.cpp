/*
 * Formats floats and doubles with std::to_chars: hexadecimal for the exact bits, and the default
 * format for the shortest decimal that reads back to the same value. A conversion error yields
 * "?".
 */
#include "explain/float_text.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace ostrevane::explain {
namespace {

template <class Float>
std::string hex_of(Float value) {
  // Infinities and NaNs take the decimal path, so no "0x" is put before them.
  if (!std::isfinite(value)) return shortest_decimal(value);
  char buffer[64];
  // the sign by hand, so that "0x" comes after it
  const Float magnitude = std::fabs(value);
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, magnitude, std::chars_format::hex);
  if (error != std::errc()) return "?";
  // Uses signbit rather than value < 0, so -0.0 becomes "-0x0p+0"; -1.5 prints as "-0x1.8p+0".
  std::string text = std::signbit(value) ? "-0x" : "0x";
  text.append(buffer, end);
  return text;
}

template <class Float>
std::string shortest_of(Float value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "?";
  return std::string(buffer, end);
}

}  // namespace

std::string hex_float(float value) { return hex_of(value); }
std::string hex_float(double value) { return hex_of(value); }
std::string shortest_decimal(float value) { return shortest_of(value); }
std::string shortest_decimal(double value) { return shortest_of(value); }

}  // namespace ostrevane::explain
