// The field lists of the region record, its time section and its sky, sound, scene, terrain and
// misc sections (field_list.h). The list reader reads them all: these readers add no context
// frames, and a short read fails with "failed to fill whole buffer" alone.
#pragma once

#include "formats/field_list.h"
#include "formats/game_time.h"
#include "formats/region.h"

namespace ostrevane::formats {

template <class V, FieldsOf<TimeOfDay> R>
void fields(V& v, R& time) {
  v.scalar("word", time.word);
  v.flag("flag", time.flag);
  v.text("name", time.name);
}

template <class V, FieldsOf<Season> R>
void fields(V& v, R& season) {
  v.scalar("word", season.word);
  v.text("name", season.name);
}

template <class V, FieldsOf<GameTime> R>
void fields(V& v, R& time) {
  v.scalar("time_value", time.time_value);
  v.scalar("time_word_1", time.time_word_1);
  v.scalar("time_word_2", time.time_word_2);
  v.scalar("time_word_3", time.time_word_3);
  v.text("label", time.label);
  v.list("times_of_day", time.times_of_day, kU32Count);
  v.list("labels", time.labels, kU32Count);
  v.list("seasons", time.seasons, kU32Count);
}

// The sky section pads after its doubles and after every fixed run of words. Those steps never
// move an aligned position, but they belong to the layout.

template <class V, FieldsOf<DayGroupEntry> R>
void fields(V& v, R& entry) {
  v.elements("words", entry.words);
  v.align_to_4();
}

template <class V, FieldsOf<SkyTimeEntry> R>
void fields(V& v, R& entry) {
  v.elements("words", entry.words);
  v.align_to_4();
}

template <class V, FieldsOf<SkyTimeOfDay> R>
void fields(V& v, R& time) {
  v.elements("words", time.words);
  v.align_to_4();
  v.list("entries", time.entries, kU32Count);
}

template <class V, FieldsOf<DayGroup> R>
void fields(V& v, R& group) {
  v.scalar("word", group.word);
  v.text("name", group.name);
  v.list("entries", group.entries, kU32Count);
  v.list("sky_times", group.sky_times, kU32Count);
}

template <class V, FieldsOf<SkyDesc> R>
void fields(V& v, R& sky) {
  v.scalar("sky_value_1", sky.sky_value_1);
  v.scalar("sky_value_2", sky.sky_value_2);
  v.align_to_4();
  v.list("day_groups", sky.day_groups, kU32Count);
}

template <class V, FieldsOf<AmbientEntry> R>
void fields(V& v, R& entry) {
  v.elements("words", entry.words);
}

template <class V, FieldsOf<AmbientSTBDesc> R>
void fields(V& v, R& desc) {
  v.scalar("leading_word", desc.leading_word);
  v.list("entries", desc.entries, kU32Count);
}

template <class V, FieldsOf<SoundDesc> R>
void fields(V& v, R& sound) {
  v.list("ambient_descs", sound.ambient_descs, kU32Count);
}

template <class V, FieldsOf<SceneType> R>
void fields(V& v, R& type) {
  v.scalar("leading_word", type.leading_word);
  v.file_ids("scene_ids", type.scene_ids, kU32Count);
}

template <class V, FieldsOf<SceneDesc> R>
void fields(V& v, R& scene) {
  v.list("scene_types", scene.scene_types, kU32Count);
}

template <class V, FieldsOf<TerrainType> R>
void fields(V& v, R& type) {
  v.text("name", type.name);
  v.scalar("terrain_word", type.terrain_word);
  v.list("scene_type_indices", type.scene_type_indices, kU32Count);
}

template <class V, FieldsOf<WordPair> R>
void fields(V& v, R& pair) {
  v.scalar("first", pair.first);
  v.scalar("second", pair.second);
}

template <class V, FieldsOf<TrailerEntry> R>
void fields(V& v, R& entry) {
  v.elements("words", entry.words);
}

template <class V, FieldsOf<TerrainDesc> R>
void fields(V& v, R& terrain) {
  v.list("terrain_types", terrain.terrain_types, kU32Count);
  v.scalar("trailer_word_1", terrain.trailer_word_1);
  v.scalar("trailer_word_2", terrain.trailer_word_2);
  v.list("trailer_pairs_1", terrain.trailer_pairs_1, kU32Count);
  v.list("trailer_pairs_2", terrain.trailer_pairs_2, kU32Count);
  v.list("trailer_pairs_3", terrain.trailer_pairs_3, kU32Count);
  v.list("trailer_entries", terrain.trailer_entries, kU32Count);
}

template <class V, FieldsOf<RegionMisc> R>
void fields(V& v, R& misc) {
  v.scalar("misc_word_1", misc.misc_word_1);
  v.scalar("misc_word_2", misc.misc_word_2);
  v.scalar("misc_word_3", misc.misc_word_3);
  v.scalar("misc_word_4", misc.misc_word_4);
  v.scalar("misc_word_5", misc.misc_word_5);
  v.scalar("misc_word_6", misc.misc_word_6);
}

// The optional sections follow in this order, which is not the order of their bits. A section
// the mask selects but the record lacks is written empty.
template <class V, FieldsOf<Region> R>
void fields(V& v, R& region) {
  v.file_id("id", region.id);
  v.scalar("header_word_1", region.header_word_1);
  v.scalar("header_word_2", region.header_word_2);
  v.text("name", region.name);
  v.scalar("land_param_1", region.land_param_1);
  v.scalar("land_param_2", region.land_param_2);
  v.scalar("land_param_3", region.land_param_3);
  v.scalar("land_param_4", region.land_param_4);
  v.scalar("land_param_5", region.land_param_5);
  v.scalar("land_param_6", region.land_param_6);
  v.scalar("land_param_7", region.land_param_7);
  v.scalar("land_param_8", region.land_param_8);
  v.elements("land_height_table", region.land_height_table);  // entry i: height byte i
  v.record("game_time", region.game_time);
  v.scalar("section_mask", region.section_mask);
  v.stored_if((region.section_mask & Region::kSkyBit) != 0,
              [&] { v.optional("sky_desc", region.sky_desc); });
  v.stored_if((region.section_mask & Region::kSoundBit) != 0,
              [&] { v.optional("sound_desc", region.sound_desc); });
  v.stored_if((region.section_mask & Region::kSceneBit) != 0,
              [&] { v.optional("scene_desc", region.scene_desc); });
  v.record("terrain_desc", region.terrain_desc);
  v.stored_if((region.section_mask & Region::kMiscBit) != 0,
              [&] { v.optional("region_misc", region.region_misc); });
}

}  // namespace ostrevane::formats
