/*
 * Builds a skip reason such as "does not parse: {root} ({first frame})", the parentheses only when
 * a frame exists.
 */
#include "bake/record_fetch.h"

namespace ostrevane::bake {

std::string parse_failure_reason(const dat::ParseError& error) {
  std::string reason = "does not parse: " + error.root_text();
  if (!error.frames().empty()) reason += " (" + error.frames().front().message + ")";
  return reason;
}

}  // namespace ostrevane::bake
