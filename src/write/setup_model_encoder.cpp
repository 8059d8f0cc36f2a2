/*
 * Serializes a setup model by running its field list through a RecordEncoder over the writer,
 * after asserting that each placement holds one frame per part.
 */
#include "write/setup_model_encoder.h"

#include <cassert>

namespace ostrevane::write {

void encode(ByteWriter& out, const formats::SetupModel& model) {
  // Under NDEBUG this check disappears.
  for ([[maybe_unused]] const auto& [key, placement] : model.placement_frames) {
    assert(placement.frames.size() == model.parts.size());
  }
  RecordEncoder encoder(out);
  fields(encoder, model);
}

std::vector<std::uint8_t> encode_setup_model(const formats::SetupModel& model) {
  ByteWriter out;
  encode(out, model);
  return out.take();
}

}  // namespace ostrevane::write
