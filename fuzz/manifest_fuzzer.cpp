// parse_manifest over any bytes: it fails with a line number inside the text, or it returns the
// manifest whose text is the input byte for byte (the form is exact: one text per manifest).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bake_manifest/manifest.h"
#include "fuzz/allocation_bound.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ostrevane::fuzz::AllocationBound bound(size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto manifest = ostrevane::bake_manifest::parse_manifest(text);
  if (!manifest) {
    std::size_t lines = 1;
    for (const char c : text) lines += c == '\n';
    if (manifest.error().line == 0 || manifest.error().line > lines + 1) std::abort();
    return 0;
  }
  if (ostrevane::bake_manifest::format_manifest(*manifest) != text) std::abort();
  return 0;
}
