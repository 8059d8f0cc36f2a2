// The record encoder: writes a record field by field as its field list says (formats/
// *_fields.h), which is the order and the form in which its reader reads it. Every reader has a
// round trip through it.
//
// Counts are taken from the lists they count, and a list too long for its count's width throws
// std::length_error (count.h). Where a record keeps a count beside its list (an SWVertex's
// num_uvs, a Polygon's num_vertices, a setup model's parts for its per-part lists), the two must
// agree, which assertions check. Keyed maps are written in ascending key order, so equal records
// give equal bytes. A padded string is padded counted from the start of the writer's buffer,
// which must therefore be the start of the record's file.
#pragma once

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "formats/bsp.h"
#include "formats/field_list.h"
#include "formats/geometry_fields.h"
#include "write/byte_writer.h"
#include "write/count.h"
#include "write/text_encoder.h"

namespace ostrevane::write {

// The visitor of the field lists that writes the bytes.
class RecordEncoder {
 public:
  explicit RecordEncoder(ByteWriter& out) noexcept : out_(out) {}

  template <class T>
  requires std::is_arithmetic_v<T>
  void scalar(std::string_view, T value) { out_.put(value); }
  void file_id(std::string_view, std::uint32_t id) { out_.u32(id); }
  void flag(std::string_view, bool flag) { out_.u32(flag ? 1 : 0); }
  void text(std::string_view, std::string_view utf8) { encode_padded_string(out_, utf8); }
  template <class Record>
  void record(std::string_view, const Record& record) {
    fields(*this, record);
  }

  template <class Container, class As>
  void count(std::string_view name, const Container& container, As as) {
    put_count(container.size(), as, name);
  }
  template <class Container>
  void elements(std::string_view, const Container& container) {
    if constexpr (requires { typename Container::mapped_type; }) {
      // By key: the order of a hash map is its own.
      std::vector<const typename Container::value_type*> entries;
      entries.reserve(container.size());
      for (const auto& entry : container) entries.push_back(&entry);
      std::ranges::sort(entries, {}, [](const auto* entry) { return entry->first; });
      for (const auto* entry : entries) {
        element(entry->first);
        element(entry->second);
      }
    } else {
      for (const auto& value : container) element(value);
    }
  }
  template <class Container>
  void elements(std::string_view name, const Container& container,
                [[maybe_unused]] std::size_t length) {
    assert(container.size() == length);
    elements(name, container);
  }
  template <class Container, class As>
  void list(std::string_view name, const Container& container, As as) {
    count(name, container, as);
    elements(name, container);
  }
  template <class As>
  void file_ids(std::string_view name, const std::vector<std::uint32_t>& ids, As as) {
    list(name, ids, as);
  }

  template <class Record>
  void optional(std::string_view name, const std::optional<Record>& value) {
    if (value) {
      record(name, *value);
    } else {
      record(name, Record{});
    }
  }
  void optional_file_id(std::string_view, const std::optional<std::uint32_t>& id) {
    out_.u32(id.value_or(0));
  }
  // The flags announce the tree: a missing one is a fault of the record (an assertion), written
  // as an empty leaf. Defined in bsp_encoder.cpp.
  void tree(std::string_view name, const std::optional<formats::BspNode>& tree,
            formats::BspTreeKind kind);

  template <class Fields>
  void stored_if(bool stored, Fields&& listed) {
    if (stored) listed();
  }
  void align_to_4() { out_.pad_to_4(); }
  void skip(std::size_t count) { out_.zeros(count); }
  template <class T>
  void discarded(std::string_view name, T value) {
    scalar(name, value);
  }
  template <class T>
  void scalar_ahead(std::string_view name, T value) {
    scalar(name, value);
  }

 private:
  template <class T>
  void element(const T& value) {
    if constexpr (std::is_arithmetic_v<T>) {
      out_.put(value);
    } else if constexpr (std::same_as<T, std::string>) {
      text({}, value);
    } else {
      record({}, value);
    }
  }

  template <class T>
  void put_count(std::size_t count, formats::CountAs<T>, std::string_view name) {
    out_.put(checked_count<T>(count, name));
  }
  void put_count(std::size_t count, formats::PackedCount, std::string_view name) {
    out_.compressed_u32(checked_count<std::uint32_t>(count, name, kMaxPackedCount));
  }

  ByteWriter& out_;
};

// A record that has a field list.
template <class Record>
concept Encodable = requires(RecordEncoder& encoder, const Record& record) {
  fields(encoder, record);
};

// Writes `record` as its field list says.
template <Encodable Record>
void encode(ByteWriter& out, const Record& record) {
  RecordEncoder encoder(out);
  fields(encoder, record);
}

// The bytes of a file that holds `record`.
template <Encodable Record>
std::vector<std::uint8_t> encode_file(const Record& record) {
  ByteWriter out;
  encode(out, record);
  return out.take();
}

}  // namespace ostrevane::write
