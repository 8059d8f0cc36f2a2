// The setup model file, and through encode() (record_encoder.h) the model's part records, hooks
// and placements, written as their field lists say (formats/setup_model_fields.h). Keyed maps
// are written sorted by key, so equal records give equal bytes.
//
// Counts that the model keeps beside its lists must agree with them (checked by assertions):
// every per-part list present by `flags` and every placement's `frames` hold one entry per part.
// A default id that is present with value 0 is written as 0 and so reads back as absent.
#pragma once

#include <cstdint>
#include <vector>

#include "formats/setup_model.h"
#include "formats/setup_model_fields.h"
#include "write/record_encoder.h"

namespace ostrevane::write {

// The model's list, after checking that each placement has a frame per part: their frames have
// no count of their own.
void encode(ByteWriter& out, const formats::SetupModel& model);

std::vector<std::uint8_t> encode_setup_model(const formats::SetupModel& model);

}  // namespace ostrevane::write
