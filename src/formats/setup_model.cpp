/*
 * Parses a setup model in stored order: id, flags and part count, then the per-part arrays the
 * flags select, two keyed location maps, the placements, the collision lists, four floats and two
 * spheres, the lights and five default ids. num_parts is read once and sizes the parts list, both
 * flag-gated arrays and every placement's frame list. read_keyed_map and read_list are the shared
 * count-then-records helpers, and optional_id turns a stored 0 into an absent id.
 */
#include "formats/setup_model.h"

#include <string>

#include "dat/strings.h"
#include "dat/try.h"
#include "formats/geometry.h"

namespace ostrevane::formats {

namespace {

// A u32 count, then that many (u32 key, record) pairs; a later key replaces an earlier one.
template <class Record>
[[nodiscard]] std::expected<void, ParseError> read_keyed_map(
    ByteCursor& cursor, std::unordered_map<std::uint32_t, Record>& map) {
  // No reservation is made here. A duplicate key keeps its last record: keys 5 then 5 leave one
  // entry holding the second record.
  OSTREVANE_TRY(const std::uint32_t count, cursor.read_u32());
  for (std::uint32_t i = 0; i < count; ++i) {
    OSTREVANE_TRY(const std::uint32_t key, cursor.read_u32());
    OSTREVANE_TRY(Record record, Record::unpack(cursor));
    map.insert_or_assign(key, std::move(record));
  }
  return {};
}

// A u32 count, then that many records, sized from the count as far as the bytes left allow.
template <class Record, class Unpack>
[[nodiscard]] std::expected<void, ParseError> read_list(ByteCursor& cursor,
                                                        std::size_t element_size, Unpack unpack,
                                                        std::vector<Record>& list) {
  OSTREVANE_TRY(const std::uint32_t count, cursor.read_u32());
  // The reservation is capped by the bytes left, so a huge count fails on a short read instead of
  // allocating up front.
  list.reserve(cursor.reservable(count, element_size));
  for (std::uint32_t i = 0; i < count; ++i) {
    OSTREVANE_TRY(Record record, unpack(cursor));
    list.push_back(record);
  }
  return {};
}

std::optional<std::uint32_t> optional_id(std::uint32_t stored) {
  // A stored 0 means absent; any other value is kept unchanged.
  if (stored == 0) return std::nullopt;
  return stored;
}

}  // namespace

std::expected<SetupModel, ParseError> SetupModel::unpack(ByteCursor& cursor) {
  SetupModel model;
  OSTREVANE_TRY(model.id, cursor.read_u32());
  OSTREVANE_TRY(model.flags, cursor.read_u32());
  OSTREVANE_TRY(const std::uint32_t num_parts, cursor.read_u32());

  model.parts.reserve(cursor.reservable(num_parts, sizeof(std::uint32_t)));
  for (std::uint32_t i = 0; i < num_parts; ++i) {
    OSTREVANE_TRY(const std::uint32_t part, cursor.read_u32());
    model.parts.push_back(part);
  }
  if ((model.flags & kSetupHasParentIndices) != 0) {
    // After the parts loop completes, parts.size() equals num_parts, so this reservation is
    // already bounded by data that was actually read.
    model.parent_indices.reserve(model.parts.size());
    for (std::uint32_t i = 0; i < num_parts; ++i) {
      OSTREVANE_TRY(const std::uint32_t parent, cursor.read_u32());
      model.parent_indices.push_back(parent);
    }
  }
  if ((model.flags & kSetupHasDefaultScales) != 0) {
    // Each scale is three floats, 12 bytes, which is the size used to bound the reservation.
    model.default_scales.reserve(cursor.reservable(num_parts, 3 * sizeof(float)));
    for (std::uint32_t i = 0; i < num_parts; ++i) {
      OSTREVANE_TRY(const geometry::Vector3 scale, read_vector3(cursor));
      model.default_scales.push_back(scale);
    }
  }

  OSTREVANE_TRY_VOID(read_keyed_map(cursor, model.holding_locations));
  OSTREVANE_TRY_VOID(read_keyed_map(cursor, model.connection_locations));

  // The placement count alone is signed.
  OSTREVANE_TRY(const std::int32_t placement_count, cursor.read_i32());
  // The failure is reported just after the signed count, with the model id already read for the
  // message.
  if (placement_count < 0) {
    std::string message = "SetupModel 0x" + dat::hex_upper(model.id, 8) +
                          " declared negative placement count " + std::to_string(placement_count);
    return std::unexpected(ParseError::custom_failure(cursor.position(), std::move(message)));
  }
  // After the check the value is zero or more, so the conversion keeps it.
  const auto placements = static_cast<std::uint32_t>(placement_count);  // not negative
  // Every entry holds at least its key and its hook count.
  model.placement_frames.reserve(cursor.reservable(placements, 2 * sizeof(std::uint32_t)));
  for (std::uint32_t i = 0; i < placements; ++i) {
    OSTREVANE_TRY(const std::uint32_t key, cursor.read_u32());
    // Every placement reads exactly num_parts frames, the same count as `parts`.
    OSTREVANE_TRY(PlacementType placement, PlacementType::read(cursor, num_parts));
    model.placement_frames.insert_or_assign(key, std::move(placement));
  }

  // CylSphere::kSize and four floats per sphere only bound the reservations; the unpack functions
  // decide how many bytes are actually read.
  OSTREVANE_TRY_VOID(read_list(cursor, CylSphere::kSize, CylSphere::unpack, model.cyl_spheres));
  OSTREVANE_TRY_VOID(read_list(cursor, 4 * sizeof(float), read_sphere, model.spheres));

  OSTREVANE_TRY(model.scalar_1, cursor.read_f32());
  OSTREVANE_TRY(model.scalar_2, cursor.read_f32());
  OSTREVANE_TRY(model.scalar_3, cursor.read_f32());
  OSTREVANE_TRY(model.scalar_4, cursor.read_f32());
  OSTREVANE_TRY(model.extra_sphere_1, read_sphere(cursor));
  OSTREVANE_TRY(model.extra_sphere_2, read_sphere(cursor));

  OSTREVANE_TRY_VOID(read_keyed_map(cursor, model.lights));

  // The pointer array lets one loop read the five ids in declaration order, each mapped through
  // optional_id.
  std::optional<std::uint32_t>* const default_ids[] = {&model.default_id_1, &model.default_id_2,
                                                       &model.default_id_3, &model.default_id_4,
                                                       &model.default_id_5};
  for (std::optional<std::uint32_t>* default_id : default_ids) {
    OSTREVANE_TRY(const std::uint32_t stored, cursor.read_u32());
    *default_id = optional_id(stored);
  }
  // The cursor stands just after the last default id; any trailing bytes are left unread.
  return model;
}

}  // namespace ostrevane::formats
