// The JSON writers of each record family, and the shapes they share: arrays, keyed maps sorted
// by key, optional fields. Each record is written as an object of its fields in struct order.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/bsp.h"
#include "formats/cell_landblock.h"
#include "formats/frame.h"
#include "formats/gfx_obj.h"
#include "formats/landblock_info.h"
#include "formats/region.h"
#include "formats/scene.h"
#include "formats/setup_model.h"
#include "geometry/plane.h"
#include "geometry/quaternion.h"
#include "geometry/sphere.h"
#include "geometry/vector3.h"
#include "inspect/json_writer.h"

namespace ostrevane::inspect {

// geometry_json.cpp
void write_json(JsonWriter& out, const geometry::Vector3& v);
void write_json(JsonWriter& out, const geometry::Quaternion& q);
void write_json(JsonWriter& out, const geometry::Plane& p);
void write_json(JsonWriter& out, const geometry::Sphere& s);
void write_json(JsonWriter& out, const formats::Frame& f);
void write_json(JsonWriter& out, const formats::Vec2Duv& uv);

// region_json.cpp
void write_json(JsonWriter& out, const formats::Region& region);
void write_json(JsonWriter& out, const formats::Scene& scene);

// setup_model_json.cpp
void write_json(JsonWriter& out, const formats::SetupModel& model);

// gfx_obj_json.cpp. Trees are at most kMaxBspDepth levels deep (the reader's limit), which
// bounds the recursion of their writer.
void write_json(JsonWriter& out, const formats::GfxObj& object);
void write_json(JsonWriter& out, const formats::BspNode& node);

// landblock_json.cpp
void write_json(JsonWriter& out, const formats::CellLandblock& block);
void write_json(JsonWriter& out, const formats::LandblockInfo& info);

// An array of `items`, each written by `write_item`.
template <class Range, class WriteItem>
void write_array(JsonWriter& out, const Range& items, WriteItem&& write_item) {
  out.begin_array();
  for (const auto& item : items) write_item(item);
  out.end_array();
}

// An array of records that have a write_json.
template <class Range>
void write_records(JsonWriter& out, const Range& items) {
  write_array(out, items, [&out](const auto& item) { write_json(out, item); });
}

// An array of integers as numbers.
template <class Range>
void write_integers(JsonWriter& out, const Range& values) {
  write_array(out, values, [&out](auto value) { out.integer(value); });
}

// An array of file ids as "0x…" strings.
template <class Range>
void write_file_ids(JsonWriter& out, const Range& ids) {
  write_array(out, ids, [&out](std::uint32_t id) { out.file_id(id); });
}

// An array of floats.
template <class Range>
void write_floats(JsonWriter& out, const Range& values) {
  write_array(out, values, [&out](float value) { out.float32(value); });
}

// An array of {"key": k, "value": v} sorted by key, v written by `write_value`.
template <class Key, class Value, class WriteValue>
void write_keyed_map(JsonWriter& out, const std::unordered_map<Key, Value>& map,
                     WriteValue&& write_value) {
  std::vector<const std::pair<const Key, Value>*> entries;
  entries.reserve(map.size());
  for (const auto& entry : map) entries.push_back(&entry);
  std::ranges::sort(entries, {}, [](const auto* entry) { return entry->first; });
  out.begin_array();
  for (const auto* entry : entries) {
    out.begin_object();
    out.key("key");
    out.integer(entry->first);
    out.key("value");
    write_value(entry->second);
    out.end_object();
  }
  out.end_array();
}

// The keyed map of records that have a write_json.
template <class Key, class Value>
void write_record_map(JsonWriter& out, const std::unordered_map<Key, Value>& map) {
  write_keyed_map(out, map, [&out](const Value& value) { write_json(out, value); });
}

// The value written by `write_value`, or null when absent.
template <class T, class WriteValue>
void write_optional(JsonWriter& out, const std::optional<T>& value, WriteValue&& write_value) {
  if (value) {
    write_value(*value);
  } else {
    out.null();
  }
}

// An optional record that has a write_json.
template <class T>
void write_optional_record(JsonWriter& out, const std::optional<T>& value) {
  write_optional(out, value, [&out](const T& present) { write_json(out, present); });
}

}  // namespace ostrevane::inspect
