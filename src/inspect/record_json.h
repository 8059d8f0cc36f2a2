// A record of the archives shown as JSON: parsed by its reader, then every field written under
// its name in the record's struct, in the struct's order.
//
//   - nested records are objects, lists are arrays;
//   - an optional field that is absent is null (the member is always there);
//   - a keyed map (the setup model's locations, placements and lights, the graphics object's
//     vertices and polygons, the restriction table) is an array of {"key": …, "value": …}
//     sorted by key, since the maps in memory have no order of their own;
//   - file ids (the record's own id, model, part, scene, surface and default ids, the degrade
//     id) and BSP node tags are strings "0x" + eight upper-case hexadecimal digits; every other
//     integer is a number;
//   - floats and doubles are written as the shortest text that reads back to the same value of
//     their own type; NaN and the infinities are the strings "NaN", "inf" and "-inf";
//   - a BSP node is an object whose "form" is "leaf", "internal" or "portal", followed by the
//     fields of that form; a child that is absent is null.
#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>

#include "dat/error.h"
#include "inspect/json_writer.h"
#include "inspect/record_kind.h"

namespace ostrevane::inspect {

// What becomes of bytes after the record. kIgnored: nothing, as the record's reader ignores them.
// kRefused: the record fails with "N bytes left over after the record": a record read as a kind
// it is not (ostrevane-dat show --as) seldom ends exactly where its bytes do.
enum class TrailingBytes { kIgnored, kRefused };

// Parses `bytes` (a fetched file, from its first byte) as a record of `kind` and writes it to
// `sink` as one JSON document ended by a line break. Fails with the reader's ParseError (or the
// refusal of bytes left over), before anything is written.
[[nodiscard]] std::expected<void, dat::ParseError> write_record_json(
    RecordKind kind, std::span<const std::uint8_t> bytes, JsonLayout layout, const JsonSink& sink,
    TrailingBytes trailing = TrailingBytes::kIgnored);

// The same document as one string.
[[nodiscard]] std::expected<std::string, dat::ParseError> record_json(
    RecordKind kind, std::span<const std::uint8_t> bytes, JsonLayout layout);

}  // namespace ostrevane::inspect
