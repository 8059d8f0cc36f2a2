/*
 * Writes a GameTime record: the time value and three words, the label, then three lists (times of
 * day, labels, seasons), each preceded by its u32 count and holding padded strings.
 */
#include "write/game_time_encoder.h"

#include <cstdint>

#include "write/count.h"
#include "write/text_encoder.h"

namespace ostrevane::write {

void encode(ByteWriter& out, const formats::Season& season) {
  out.u32(season.word);
  encode_padded_string(out, season.name);
}

void encode(ByteWriter& out, const formats::GameTime& time) {
  out.f64(time.time_value);
  out.u32(time.time_word_1);
  out.u32(time.time_word_2);
  out.u32(time.time_word_3);
  encode_padded_string(out, time.label);
  // A list longer than a u32 count throws std::length_error, leaving the earlier fields already
  // written.
  out.u32(checked_count<std::uint32_t>(time.times_of_day.size(), "times_of_day"));
  for (const formats::TimeOfDay& entry : time.times_of_day) {
    out.u32(entry.word);
    // The flag takes a full u32, 1 or 0.
    out.u32(entry.flag ? 1 : 0);
    encode_padded_string(out, entry.name);
  }
  out.u32(checked_count<std::uint32_t>(time.labels.size(), "labels"));
  for (const std::string& label : time.labels) encode_padded_string(out, label);
  out.u32(checked_count<std::uint32_t>(time.seasons.size(), "seasons"));
  for (const formats::Season& season : time.seasons) encode(out, season);
}

}  // namespace ostrevane::write
