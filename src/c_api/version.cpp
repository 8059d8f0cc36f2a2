// The library's version, as its header's macros and the project say it.
#include <string_view>

#include "ostrevane/ostrevane.h"

#define OSTREVANE_TEXT_INNER(x) #x
#define OSTREVANE_TEXT(x) OSTREVANE_TEXT_INNER(x)

namespace {

constexpr const char* kVersionText = OSTREVANE_TEXT(OSTREVANE_VERSION_MAJOR) "." OSTREVANE_TEXT(
    OSTREVANE_VERSION_MINOR) "." OSTREVANE_TEXT(OSTREVANE_VERSION_PATCH);

// The header's macros must follow the project's version (OSTREVANE_VERSION, from CMake).
static_assert(std::string_view(kVersionText) == OSTREVANE_VERSION,
              "include/ostrevane/ostrevane.h's version macros differ from the project's version");

}  // namespace

extern "C" {

uint32_t ostrevane_version(void) {
  return OSTREVANE_VERSION_MAJOR * 10000u + OSTREVANE_VERSION_MINOR * 100u +
         OSTREVANE_VERSION_PATCH;
}

const char* ostrevane_version_string(void) { return kVersionText; }

}  // extern "C"
