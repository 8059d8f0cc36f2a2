// The setup model and its part records.
#include "inspect/record_writers.h"

namespace ostrevane::inspect {

using namespace formats;

// The writers of the inner records are static functions of this namespace, not of an anonymous
// one: the shared templates find them through JsonWriter, by argument-dependent lookup.

static void write_json(JsonWriter& out, const CylSphere& cyl) {
  // The origin goes through the geometry writer, then radius and height follow as float32.
  out.begin_object();
  out.key("origin");
  write_json(out, cyl.origin);
  out.key("radius");
  out.float32(cyl.radius);
  out.key("height");
  out.float32(cyl.height);
  out.end_object();
}

static void write_json(JsonWriter& out, const LightInfo& light) {
  out.begin_object();
  out.key("viewer_space_location");
  write_json(out, light.viewer_space_location);
  out.key("color");
  // color is written as one integer, not split into channels.
  out.integer(light.color);
  out.key("intensity");
  out.float32(light.intensity);
  out.key("falloff");
  out.float32(light.falloff);
  out.key("cone_angle");
  out.float32(light.cone_angle);
  out.end_object();
}

static void write_json(JsonWriter& out, const LocationType& location) {
  out.begin_object();
  out.key("part_id");
  // part_id is written as a plain number, not as a file id.
  out.integer(location.part_id);
  out.key("frame");
  write_json(out, location.frame);
  out.end_object();
}

static void write_json(JsonWriter& out, const AnimationHook& hook) {
  out.begin_object();
  out.key("hook_type");
  out.integer(hook.hook_type);
  out.key("param");
  out.integer(hook.param);
  out.key("payload");
  write_integers(out, hook.payload);
  out.end_object();
}

// A placement writes frames, then hooks, each as an array in stored order.
static void write_json(JsonWriter& out, const PlacementType& placement) {
  out.begin_object();
  out.key("frames");
  write_records(out, placement.frames);
  out.key("hooks");
  write_records(out, placement.hooks);
  out.end_object();
}

void write_json(JsonWriter& out, const SetupModel& model) {
  out.begin_object();
  out.key("id");
  out.file_id(model.id);
  out.key("flags");
  out.integer(model.flags);
  out.key("parts");
  // parts are file ids and become hex strings, while parent_indices are plain numbers.
  write_file_ids(out, model.parts);
  out.key("parent_indices");
  write_integers(out, model.parent_indices);
  out.key("default_scales");
  write_records(out, model.default_scales);
  out.key("holding_locations");
  // This map, the two after it and lights below are unordered in memory. write_record_map sorts
  // their entries by key, so the same model always yields the same JSON.
  write_record_map(out, model.holding_locations);
  out.key("connection_locations");
  write_record_map(out, model.connection_locations);
  out.key("placement_frames");
  write_record_map(out, model.placement_frames);
  out.key("cyl_spheres");
  write_records(out, model.cyl_spheres);
  out.key("spheres");
  write_records(out, model.spheres);
  out.key("scalar_1");
  out.float32(model.scalar_1);
  out.key("scalar_2");
  out.float32(model.scalar_2);
  out.key("scalar_3");
  out.float32(model.scalar_3);
  out.key("scalar_4");
  out.float32(model.scalar_4);
  out.key("extra_sphere_1");
  write_json(out, model.extra_sphere_1);
  out.key("extra_sphere_2");
  write_json(out, model.extra_sphere_2);
  out.key("lights");
  write_record_map(out, model.lights);
  // The table holds references to the model's five optional ids, so the loop writes them in table
  // order without copying them.
  const std::pair<std::string_view, const std::optional<std::uint32_t>&> default_ids[] = {
      {"default_id_1", model.default_id_1},
      {"default_id_2", model.default_id_2},
      {"default_id_3", model.default_id_3},
      {"default_id_4", model.default_id_4},
      {"default_id_5", model.default_id_5}};
  for (const auto& [name, id] : default_ids) {
    out.key(name);
    // An absent id becomes null; a present one goes through file_id.
    write_optional(out, id, [&out](std::uint32_t present) { out.file_id(present); });
  }
  out.end_object();
}

}  // namespace ostrevane::inspect
