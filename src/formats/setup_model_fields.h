// The field lists of the setup model and its part records (field_list.h). CylSphere, LightInfo
// and LocationType keep their field-by-field readers (setup_parts.cpp): each failure names the
// field with the line of its declaration in the record's struct and rewinds. The readers of the
// model (setup_model.cpp) and of its placements (placement_type.cpp) stay written out too, for
// what is not a field: a placement holds as many frames as the model has parts, a number its own
// list cannot see; a hook's body is as long as its type says (one type's length depends on its
// own bytes), and an unknown type fails with its own message; and a negative placement count
// fails with a message that names the model.
#pragma once

#include "formats/field_list.h"
#include "formats/geometry_fields.h"
#include "formats/placement_type.h"
#include "formats/setup_model.h"
#include "formats/setup_parts.h"

namespace ostrevane::formats {

template <class V, FieldsOf<CylSphere> R>
void fields(V& v, R& cyl) {
  v.record("origin", cyl.origin);
  v.scalar("radius", cyl.radius);
  v.scalar("height", cyl.height);
}

template <class V, FieldsOf<LightInfo> R>
void fields(V& v, R& light) {
  v.record("viewer_space_location", light.viewer_space_location);
  v.scalar("color", light.color);
  v.scalar("intensity", light.intensity);
  v.scalar("falloff", light.falloff);
  v.scalar("cone_angle", light.cone_angle);
}

template <class V, FieldsOf<LocationType> R>
void fields(V& v, R& location) {
  v.scalar("part_id", location.part_id);
  v.record("frame", location.frame);
}

// The payload is the body and the alignment bytes, as they were stored.
template <class V, FieldsOf<AnimationHook> R>
void fields(V& v, R& hook) {
  v.scalar("hook_type", hook.hook_type);
  v.scalar("param", hook.param);
  v.elements("payload", hook.payload);
}

// One frame per part of the model, without a count of its own.
template <class V, FieldsOf<PlacementType> R>
void fields(V& v, R& placement) {
  v.elements("frames", placement.frames);
  v.list("hooks", placement.hooks, kU32Count);
}

template <class V, FieldsOf<SetupModel> R>
void fields(V& v, R& model) {
  v.file_id("id", model.id);
  v.scalar("flags", model.flags);
  v.file_ids("parts", model.parts, kU32Count);  // its count is num_parts
  v.stored_if((model.flags & kSetupHasParentIndices) != 0,
              [&] { v.elements("parent_indices", model.parent_indices, model.parts.size()); });
  v.stored_if((model.flags & kSetupHasDefaultScales) != 0,
              [&] { v.elements("default_scales", model.default_scales, model.parts.size()); });
  v.list("holding_locations", model.holding_locations, kU32Count);
  v.list("connection_locations", model.connection_locations, kU32Count);
  v.list("placement_frames", model.placement_frames, kI32Count);  // the one signed count
  v.list("cyl_spheres", model.cyl_spheres, kU32Count);
  v.list("spheres", model.spheres, kU32Count);
  v.scalar("scalar_1", model.scalar_1);
  v.scalar("scalar_2", model.scalar_2);
  v.scalar("scalar_3", model.scalar_3);
  v.scalar("scalar_4", model.scalar_4);
  v.record("extra_sphere_1", model.extra_sphere_1);
  v.record("extra_sphere_2", model.extra_sphere_2);
  v.list("lights", model.lights, kU32Count);
  // 0 on disk means absent.
  v.optional_file_id("default_id_1", model.default_id_1);
  v.optional_file_id("default_id_2", model.default_id_2);
  v.optional_file_id("default_id_3", model.default_id_3);
  v.optional_file_id("default_id_4", model.default_id_4);
  v.optional_file_id("default_id_5", model.default_id_5);
}

}  // namespace ostrevane::formats
