/*
 * Turns the bytes of one archive file into JSON. write_record_json picks the record type for the
 * requested kind, and the shared template unpacks the full record from a cursor over the bytes
 * before any output begins. Leftover bytes are checked against the trailing policy. Only a record
 * that passes reaches JsonWriter, which streams text pieces to the sink until finish. record_json
 * gathers those pieces into one string by appending each one to a local buffer.
 */
#include "inspect/record_json.h"

#include "dat/try.h"
#include "formats/gfx_obj_fields.h"
#include "formats/landblock_fields.h"
#include "formats/region_fields.h"
#include "formats/scene_fields.h"
#include "formats/setup_model_fields.h"
#include "inspect/internal/json_fields.h"

namespace ostrevane::inspect {

namespace {

// Parses the whole record first, so that a failure writes nothing.
template <class Record>
[[nodiscard]] std::expected<void, dat::ParseError> parse_and_write(
    std::span<const std::uint8_t> bytes, JsonLayout layout, const JsonSink& sink,
    TrailingBytes trailing) {
  dat::ByteCursor cursor(bytes);
  // A failed unpack ends the call here with the reader's ParseError, before any JsonWriter exists,
  // so the sink receives nothing.
  OSTREVANE_TRY(const Record record, Record::unpack(cursor));
  // Under kRefused, a record that unpacks from the first 96 of 100 bytes fails with "4 bytes left
  // over after the record" at the cursor's position. Under kIgnored this check is skipped
  // entirely.
  if (trailing == TrailingBytes::kRefused && cursor.remaining() > 0) {
    return std::unexpected(dat::ParseError::custom_failure(
        cursor.position(),
        std::to_string(cursor.remaining()) + " bytes left over after the record"));
  }
  JsonWriter out(layout, sink);
  write_json(out, record);
  // finish closes the single JSON document written for this record.
  out.finish();
  return {};
}

}  // namespace

std::expected<void, dat::ParseError> write_record_json(RecordKind kind,
                                                       std::span<const std::uint8_t> bytes,
                                                       JsonLayout layout, const JsonSink& sink,
                                                       TrailingBytes trailing) {
  switch (kind) {
    case RecordKind::kRegion:
      return parse_and_write<formats::Region>(bytes, layout, sink, trailing);
    case RecordKind::kScene: return parse_and_write<formats::Scene>(bytes, layout, sink, trailing);
    case RecordKind::kSetupModel:
      return parse_and_write<formats::SetupModel>(bytes, layout, sink, trailing);
    case RecordKind::kGfxObj:
      return parse_and_write<formats::GfxObj>(bytes, layout, sink, trailing);
    case RecordKind::kCellLandblock:
      return parse_and_write<formats::CellLandblock>(bytes, layout, sink, trailing);
    case RecordKind::kLandblockInfo:
      return parse_and_write<formats::LandblockInfo>(bytes, layout, sink, trailing);
  }
  // Reached only with a value outside the enumerators; it reports success without writing
  // anything.
  return {};
}

std::expected<std::string, dat::ParseError> record_json(RecordKind kind,
                                                        std::span<const std::uint8_t> bytes,
                                                        JsonLayout layout) {
  std::string text;
  // Every piece the writer emits is appended to `text`. On failure the error is returned and
  // `text` is dropped, and it is still empty then because parsing precedes writing.
  OSTREVANE_TRY_VOID(write_record_json(kind, bytes, layout,
                                       [&text](std::string_view piece) { text.append(piece); }));
  return text;
}

}  // namespace ostrevane::inspect
