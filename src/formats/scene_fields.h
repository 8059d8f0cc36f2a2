// The field lists of a scene and its object descriptions (field_list.h). The list reader reads
// both: they add no context frames of their own, and the object's Frame is read by its own
// reader, with the frames of the graphics records.
#pragma once

#include "formats/field_list.h"
#include "formats/geometry_fields.h"
#include "formats/object_desc.h"
#include "formats/scene.h"

namespace ostrevane::formats {

template <class V, FieldsOf<ObjectDesc> R>
void fields(V& v, R& desc) {
  v.file_id("object_id", desc.object_id);
  v.record("frame", desc.frame);
  v.scalar("frequency", desc.frequency);
  v.scalar("displace_x", desc.displace_x);
  v.scalar("displace_y", desc.displace_y);
  v.scalar("min_scale", desc.min_scale);
  v.scalar("max_scale", desc.max_scale);
  v.scalar("max_rotation", desc.max_rotation);
  v.scalar("min_slope", desc.min_slope);
  v.scalar("max_slope", desc.max_slope);
  v.scalar("extra_word_1", desc.extra_word_1);
  v.scalar("extra_word_2", desc.extra_word_2);
  v.scalar("skip_flag", desc.skip_flag);
}

template <class V, FieldsOf<Scene> R>
void fields(V& v, R& scene) {
  v.file_id("id", scene.id);
  v.list("objects", scene.objects, kU32Count);
}

}  // namespace ostrevane::formats
