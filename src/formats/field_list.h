// One list of fields per record. `fields(v, record)` names every stored field of a record once,
// in file order, and says what it is; a visitor `v` then does its own work field by field: the
// record encoder writes the bytes (write/record_encoder.h), the JSON writer the document that
// `ostrevane-dat show` prints (inspect/json_fields.h), and the list reader reads the region
// family, scenes, vertex arrays and polygons, whose readers add no context frames
// (formats/field_list_reader.h). The other readers stay written out where the errors they report
// need it: each *_fields.h says which and why. A new field is one line in its record's list.
//
//   template <class V, FieldsOf<Scene> R>
//   void fields(V& v, R& scene) {        // R is Scene or const Scene
//     v.file_id("id", scene.id);
//     v.list("objects", scene.objects, kU32Count);
//   }
//
// What a list says, and what the visitors do with it:
//
//   v.scalar(name, x)           a little-endian number of x's own type
//   v.file_id(name, id)         a u32 that names a file; shown as "0x" and eight hex digits
//   v.flag(name, b)             a u32 that is 0 or not; written as 1 or 0
//   v.text(name, s)             a padded string: a u16 length, the text, then zeros up to a
//                               multiple of 4 counted from the start of the record's buffer
//   v.record(name, r)           a nested record, with a list of its own
//   v.count(name, c, as)        the number of elements of `c`, stored as `as` (below) where the
//                               layout puts it; not shown
//   v.elements(name, c)         the elements of `c` without a count: a std::array's N, or a list
//                               whose count is stored apart (v.count) or is another field
//   v.elements(name, c, n)      the same, where the layout says there are n of them (the encoder
//                               checks that the record agrees)
//   v.list(name, c, as)         v.count, then v.elements
//   v.file_ids(name, c, as)     a list of file ids, its count stored as `as`
//   v.optional(name, o)         an optional record: written as held, or as a default record when
//                               absent; shown as null when absent
//   v.optional_file_id(name, o) an optional file id: written as held, or 0 when absent
//   v.tree(name, o, kind)       an optional BSP tree of that kind (bsp_fields.h), walked by the
//                               visitor's own tree walk; written as an empty leaf when absent
//   v.stored_if(stored, f)      the fields that `f()` lists are stored only when `stored` holds;
//                               they are always shown
//   v.align_to_4()              zeros up to a multiple of 4 counted from the buffer's start
//   v.skip(n)                   n bytes the reader steps over; written as zeros
//   v.discarded(name, x)        a number the reader reads and drops; written as x, not shown
//   v.scalar_ahead(name, x)     a number stored where it stands but shown after the next field
//                               that is shown (the layout and the record's own order differ)
//
// Elements are numbers, padded strings or records; a map's element is its key (a number) and
// then its value, and maps are written and shown in ascending key order. Counts are stored as
// kU32Count, kU16Count, kI32Count or kPackedCount (read_compressed_u32's form).
//
// The names are the records' field names: the JSON members, and for the readers that add
// context frames the F of "While parsing field 'F' in R".
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>

namespace ostrevane::formats {

// The record type of a list, const or not: the same list serves the visitors that read into a
// record and those that only look at one.
template <class R, class Record>
concept FieldsOf = std::same_as<std::remove_const_t<R>, Record>;

// A count stored as a little-endian T.
template <class T>
struct CountAs {
  using type = T;
};
// A count stored as read_compressed_u32 reads it: 1, 2 or 4 bytes, at most 2^30 - 1.
struct PackedCount {};

inline constexpr CountAs<std::uint32_t> kU32Count{};
inline constexpr CountAs<std::uint16_t> kU16Count{};
inline constexpr CountAs<std::int32_t> kI32Count{};
inline constexpr PackedCount kPackedCount{};

}  // namespace ostrevane::formats
