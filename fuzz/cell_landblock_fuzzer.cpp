// CellLandblock::unpack over any bytes.
#include <cstddef>
#include <cstdint>

#include "formats/cell_landblock.h"
#include "fuzz/fuzz_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Held until the function returns, so the bound built from the input's size stays in force while
  // the record is parsed.
  const ostrevane::fuzz::AllocationBound bound(size);
  ostrevane::fuzz::parse_record(data, size, [](ostrevane::dat::ByteCursor& cursor) {
    // The lambda hands unpack's result back to parse_record instead of discarding it here.
    return ostrevane::formats::CellLandblock::unpack(cursor);
  });
  return 0;
}
