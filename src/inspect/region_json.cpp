// The region record with its time and sections, and the scenes it refers to.
#include "inspect/record_writers.h"

namespace ostrevane::inspect {

using namespace formats;

// The writers of the inner records are static functions of this namespace, not of an anonymous
// one: the shared templates find them through JsonWriter, by argument-dependent lookup.

// A record that is nothing but a fixed array of words.
template <class Record>
static void write_words_record(JsonWriter& out, const Record& record) {
  // Emits {"words": [...]} with each word as a JSON number through write_integers. The four entry
  // types below all share this shape.
  out.begin_object();
  out.key("words");
  write_integers(out, record.words);
  out.end_object();
}

// Keys follow the field order. flag becomes JSON true or false, and name becomes a JSON string.
static void write_json(JsonWriter& out, const TimeOfDay& time) {
  out.begin_object();
  out.key("word");
  out.integer(time.word);
  out.key("flag");
  out.boolean(time.flag);
  out.key("name");
  out.string(time.name);
  out.end_object();
}

static void write_json(JsonWriter& out, const Season& season) {
  out.begin_object();
  out.key("word");
  out.integer(season.word);
  out.key("name");
  out.string(season.name);
  out.end_object();
}

// time_value is a double, so it goes through float64; the three words stay plain numbers.
static void write_json(JsonWriter& out, const GameTime& time) {
  out.begin_object();
  out.key("time_value");
  out.float64(time.time_value);
  out.key("time_word_1");
  out.integer(time.time_word_1);
  out.key("time_word_2");
  out.integer(time.time_word_2);
  out.key("time_word_3");
  out.integer(time.time_word_3);
  out.key("label");
  out.string(time.label);
  out.key("times_of_day");
  write_records(out, time.times_of_day);
  out.key("labels");
  // labels are bare strings with no write_json of their own, so a lambda writes each one rather
  // than write_records.
  write_array(out, time.labels, [&out](const std::string& label) { out.string(label); });
  out.key("seasons");
  write_records(out, time.seasons);
  out.end_object();
}

// These four overloads only forward, giving write_records a write_json to call for each entry
// type.
static void write_json(JsonWriter& out, const DayGroupEntry& entry) {
  write_words_record(out, entry);
}
static void write_json(JsonWriter& out, const SkyTimeEntry& entry) {
  write_words_record(out, entry);
}
static void write_json(JsonWriter& out, const AmbientEntry& entry) {
  write_words_record(out, entry);
}
static void write_json(JsonWriter& out, const TrailerEntry& entry) {
  write_words_record(out, entry);
}

// A sky time writes its own words first, then its nested entries. Both arrays keep their stored
// order.
static void write_json(JsonWriter& out, const SkyTimeOfDay& sky_time) {
  out.begin_object();
  out.key("words");
  write_integers(out, sky_time.words);
  out.key("entries");
  write_records(out, sky_time.entries);
  out.end_object();
}

// A day group nests two arrays, plain entries and sky times, and each sky time nests its own
// entries. The JSON is therefore three levels deep under day_groups.
static void write_json(JsonWriter& out, const DayGroup& group) {
  out.begin_object();
  out.key("word");
  out.integer(group.word);
  out.key("name");
  out.string(group.name);
  out.key("entries");
  write_records(out, group.entries);
  out.key("sky_times");
  write_records(out, group.sky_times);
  out.end_object();
}

// Both sky values are doubles and use float64, unlike the float32 fields elsewhere in the region.
static void write_json(JsonWriter& out, const SkyDesc& sky) {
  out.begin_object();
  out.key("sky_value_1");
  out.float64(sky.sky_value_1);
  out.key("sky_value_2");
  out.float64(sky.sky_value_2);
  out.key("day_groups");
  write_records(out, sky.day_groups);
  out.end_object();
}

static void write_json(JsonWriter& out, const AmbientSTBDesc& desc) {
  out.begin_object();
  out.key("leading_word");
  out.integer(desc.leading_word);
  out.key("entries");
  write_records(out, desc.entries);
  out.end_object();
}

static void write_json(JsonWriter& out, const SoundDesc& sound) {
  out.begin_object();
  out.key("ambient_descs");
  write_records(out, sound.ambient_descs);
  out.end_object();
}

// scene_ids use file_id, the same form the Scene writer below uses for its own id, so the ids can
// be matched textually.
static void write_json(JsonWriter& out, const SceneType& type) {
  out.begin_object();
  out.key("leading_word");
  out.integer(type.leading_word);
  out.key("scene_ids");
  write_file_ids(out, type.scene_ids);
  out.end_object();
}

static void write_json(JsonWriter& out, const SceneDesc& scene) {
  out.begin_object();
  out.key("scene_types");
  write_records(out, scene.scene_types);
  out.end_object();
}

// scene_type_indices are plain integers, so they are written as numbers, not as file ids.
static void write_json(JsonWriter& out, const TerrainType& type) {
  out.begin_object();
  out.key("name");
  out.string(type.name);
  out.key("terrain_word");
  out.integer(type.terrain_word);
  out.key("scene_type_indices");
  write_integers(out, type.scene_type_indices);
  out.end_object();
}

static void write_json(JsonWriter& out, const WordPair& pair) {
  out.begin_object();
  out.key("first");
  out.integer(pair.first);
  out.key("second");
  out.integer(pair.second);
  out.end_object();
}

// The three trailer pair lists each become an array of {"first", "second"} objects, written in the
// order shown.
static void write_json(JsonWriter& out, const TerrainDesc& terrain) {
  out.begin_object();
  out.key("terrain_types");
  write_records(out, terrain.terrain_types);
  out.key("trailer_word_1");
  out.integer(terrain.trailer_word_1);
  out.key("trailer_word_2");
  out.integer(terrain.trailer_word_2);
  out.key("trailer_pairs_1");
  write_records(out, terrain.trailer_pairs_1);
  out.key("trailer_pairs_2");
  write_records(out, terrain.trailer_pairs_2);
  out.key("trailer_pairs_3");
  write_records(out, terrain.trailer_pairs_3);
  out.key("trailer_entries");
  write_records(out, terrain.trailer_entries);
  out.end_object();
}

static void write_json(JsonWriter& out, const RegionMisc& misc) {
  out.begin_object();
  // A name and word table keeps the six keys together. The loop writes them in table order.
  const std::pair<std::string_view, std::uint32_t> words[] = {
      {"misc_word_1", misc.misc_word_1}, {"misc_word_2", misc.misc_word_2},
      {"misc_word_3", misc.misc_word_3}, {"misc_word_4", misc.misc_word_4},
      {"misc_word_5", misc.misc_word_5}, {"misc_word_6", misc.misc_word_6}};
  for (const auto& [name, word] : words) {
    out.key(name);
    out.integer(word);
  }
  out.end_object();
}

// object_id is written as a file id, and frame is delegated to the geometry writer.
static void write_json(JsonWriter& out, const ObjectDesc& desc) {
  out.begin_object();
  out.key("object_id");
  out.file_id(desc.object_id);
  out.key("frame");
  write_json(out, desc.frame);
  // Eight floats are taken from the table and written through float32 in the listed order, between
  // the frame and the extra words.
  const std::pair<std::string_view, float> reals[] = {
      {"frequency", desc.frequency},   {"displace_x", desc.displace_x},
      {"displace_y", desc.displace_y}, {"min_scale", desc.min_scale},
      {"max_scale", desc.max_scale},   {"max_rotation", desc.max_rotation},
      {"min_slope", desc.min_slope},   {"max_slope", desc.max_slope}};
  for (const auto& [name, value] : reals) {
    out.key(name);
    out.float32(value);
  }
  out.key("extra_word_1");
  out.integer(desc.extra_word_1);
  out.key("extra_word_2");
  out.integer(desc.extra_word_2);
  out.key("skip_flag");
  // skip_flag is written as a number, not as a JSON boolean.
  out.integer(desc.skip_flag);
  out.end_object();
}

// Top level of the region: header words and name, land parameters, the height table and game time,
// then the sections.
void write_json(JsonWriter& out, const Region& region) {
  out.begin_object();
  out.key("id");
  out.file_id(region.id);
  out.key("header_word_1");
  out.integer(region.header_word_1);
  out.key("header_word_2");
  out.integer(region.header_word_2);
  out.key("name");
  out.string(region.name);
  out.key("land_param_1");
  out.integer(region.land_param_1);
  out.key("land_param_2");
  out.integer(region.land_param_2);
  out.key("land_param_3");
  // land_param_3 and land_param_6 are floats among integer parameters, so each needs float32
  // rather than integer.
  out.float32(region.land_param_3);
  out.key("land_param_4");
  out.integer(region.land_param_4);
  out.key("land_param_5");
  out.integer(region.land_param_5);
  out.key("land_param_6");
  out.float32(region.land_param_6);
  out.key("land_param_7");
  out.integer(region.land_param_7);
  out.key("land_param_8");
  out.integer(region.land_param_8);
  out.key("land_height_table");
  // Each entry of land_height_table goes through float32.
  write_floats(out, region.land_height_table);
  out.key("game_time");
  write_json(out, region.game_time);
  out.key("section_mask");
  out.integer(region.section_mask);
  out.key("sky_desc");
  // sky_desc, sound_desc, scene_desc and region_misc are optional. An absent one is written as
  // null, but its key is still emitted. terrain_desc is not optional and is written directly.
  write_optional_record(out, region.sky_desc);
  out.key("sound_desc");
  write_optional_record(out, region.sound_desc);
  out.key("scene_desc");
  write_optional_record(out, region.scene_desc);
  out.key("terrain_desc");
  write_json(out, region.terrain_desc);
  out.key("region_misc");
  write_optional_record(out, region.region_misc);
  out.end_object();
}

// A scene is its id as a file id, then its objects as an array in stored order.
void write_json(JsonWriter& out, const Scene& scene) {
  out.begin_object();
  out.key("id");
  out.file_id(scene.id);
  out.key("objects");
  write_records(out, scene.objects);
  out.end_object();
}

}  // namespace ostrevane::inspect
