// Reads a record as its field list says (field_list.h): the readers of the region family, of
// scenes, of the vertex array and of polygons, which add no context frames of their own. A short
// read fails with "failed to fill whole buffer" alone, and the cursor stays where the failed read
// left it. A nested record whose reader goes field by field (the object description's graphics
// Frame, a vertex) is read by that reader, so its failures carry its frames.
//
// Lists: a u32 count, then the elements. A run of numbers is read as one block (the whole block
// must be present, otherwise nothing is allocated); any other list reserves room for no more
// elements than the bytes left could hold, counting the fewest bytes an element takes up.
//
// The lists read this way hold no packed counts, no lists counted by anything but a u32, no
// optional file ids, trees, skipped or discarded bytes, and this reader reads none of those.
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "formats/field_list.h"
#include "formats/frame.h"
#include "formats/record_reading.h"
#include "formats/vertex_array.h"

namespace ostrevane::formats {

namespace field_list_detail {

template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

// Counts the fewest bytes a record takes up: fixed fields in full, lists and strings by their
// prefixes, elements whose number is another field and fields stored only under a condition
// not at all.
class MinBytes {
 public:
  std::size_t total() const noexcept { return total_; }

  template <class T>
  void scalar(std::string_view, const T&) {
    total_ += sizeof(T);
  }
  void file_id(std::string_view, std::uint32_t) { total_ += sizeof(std::uint32_t); }
  void flag(std::string_view, bool) { total_ += sizeof(std::uint32_t); }
  void text(std::string_view, const std::string&) { total_ += kPaddedStringMinBytes; }
  template <class Record>
  void record(std::string_view, Record& record) {
    fields(*this, record);
  }
  template <class Container, class As>
  void count(std::string_view, const Container&, As) {
    total_ += count_bytes(As{});
  }
  template <class Container>
  void elements(std::string_view, const Container&) {
    if constexpr (IsStdArray<Container>::value) {
      static_assert(std::is_arithmetic_v<typename Container::value_type>);
      total_ += sizeof(Container);
    }
  }
  template <class Container>
  void elements(std::string_view, const Container&, std::size_t) {}
  template <class Container, class As>
  void list(std::string_view, const Container&, As) {
    total_ += count_bytes(As{});
  }
  template <class As>
  void file_ids(std::string_view, const std::vector<std::uint32_t>&, As) {
    total_ += count_bytes(As{});
  }
  template <class Record>
  void optional(std::string_view name, const std::optional<Record>&) {
    Record absent{};
    record(name, absent);
  }
  void optional_file_id(std::string_view, const std::optional<std::uint32_t>&) {
    total_ += sizeof(std::uint32_t);
  }
  // The smallest tree is a leaf of a drawing tree: its tag and its index.
  template <class Tree, class Kind>
  void tree(std::string_view, const Tree&, Kind) {
    total_ += 2 * sizeof(std::uint32_t);
  }
  template <class Fields>
  void stored_if(bool, Fields&&) {}
  void align_to_4() {}
  void skip(std::size_t count) { total_ += count; }
  template <class T>
  void discarded(std::string_view, T) {
    total_ += sizeof(T);
  }
  template <class T>
  void scalar_ahead(std::string_view, T) {
    total_ += sizeof(T);
  }

 private:
  template <class T>
  static constexpr std::size_t count_bytes(CountAs<T>) {
    return sizeof(T);
  }
  static constexpr std::size_t count_bytes(PackedCount) { return 1; }

  std::size_t total_ = 0;
};

}  // namespace field_list_detail

// The fewest bytes a list element takes up (a padded string, or a record); at least 1. Bounds
// the room a list reserves from a stored count.
template <class Element>
std::size_t min_stored_bytes() {
  if constexpr (std::same_as<Element, std::string>) {
    return kPaddedStringMinBytes;
  } else {
    field_list_detail::MinBytes counter;
    Element record{};
    fields(counter, record);
    return counter.total() > 0 ? counter.total() : 1;
  }
}

// Reads a Record from the cursor's position as its list says.
template <class Record>
[[nodiscard]] std::expected<Record, ParseError> read_by_fields(ByteCursor& cursor);

// The visitor of the field lists that reads a record; it stops at the first failure.
class FieldListReader {
 public:
  explicit FieldListReader(ByteCursor& cursor) noexcept : cursor_(cursor) {}

  // Success, or the first failure, once the list has been walked.
  [[nodiscard]] std::expected<void, ParseError> status() && {
    if (error_) return std::unexpected(std::move(*error_));
    return {};
  }

  template <class T>
  requires std::is_arithmetic_v<T>
  void scalar(std::string_view, T& value) {
    if (ok()) take(value, cursor_.read<T>());
  }
  void file_id(std::string_view, std::uint32_t& id) {
    if (ok()) take(id, cursor_.read_u32());
  }
  void flag(std::string_view, bool& flag) {
    std::uint32_t word = 0;
    if (ok()) take(word, cursor_.read_u32());
    flag = word != 0;
  }
  void text(std::string_view, std::string& text) {
    if (ok()) take(text, read_padded_string(cursor_));
  }
  template <class Record>
  void record(std::string_view, Record& record) {
    if (ok()) take(record, read_element<Record>(cursor_));
  }
  // A count stored apart from its elements: kept for the elements that follow.
  template <class Container, class Count>
  void count(std::string_view, const Container&, CountAs<Count>) {
    Count count{};
    if (ok()) take(count, cursor_.read<Count>());
    pending_count_ = count;
  }
  template <class T, std::size_t N>
  void elements(std::string_view, std::array<T, N>& values) {
    if (ok()) take(values, read_scalar_array<T, N>(cursor_));
  }
  // The entries counted by the count just read; a later key replaces an earlier one. Nothing is
  // reserved: the count is the data's word alone.
  template <class Key, class Value>
  void elements(std::string_view, std::unordered_map<Key, Value>& map) {
    for (std::uint64_t i = 0; ok() && i < pending_count_; ++i) {
      Key key{};
      take(key, cursor_.read<Key>());
      Value value;
      if (ok()) take(value, read_element<Value>(cursor_));
      if (ok()) map.insert_or_assign(key, std::move(value));
    }
  }
  // `length` numbers, one block.
  template <class T>
  requires std::is_arithmetic_v<T>
  void elements(std::string_view, std::vector<T>& values, std::size_t length) {
    if (ok()) take(values, read_scalar_block<T>(cursor_, length));
  }
  template <class T>
  void list(std::string_view, std::vector<T>& list, CountAs<std::uint32_t>) {
    if (!ok()) return;
    if constexpr (std::is_arithmetic_v<T>) {
      std::uint32_t count = 0;
      take(count, cursor_.read_u32());
      if (ok()) take(list, read_scalar_block<T>(cursor_, count));
    } else {
      take(list, read_counted_list(cursor_, min_stored_bytes<T>(), read_element<T>));
    }
  }
  void file_ids(std::string_view name, std::vector<std::uint32_t>& ids, CountAs<std::uint32_t> as) {
    list(name, ids, as);
  }
  template <class Record>
  void optional(std::string_view, std::optional<Record>& record) {
    if (ok()) take(record, read_element<Record>(cursor_));
  }
  template <class Fields>
  void stored_if(bool stored, Fields&& listed) {
    if (ok() && stored) listed();
  }
  void align_to_4() {
    if (ok()) dat::align_to_4(cursor_);
  }

 private:
  bool ok() const noexcept { return !error_.has_value(); }

  template <class T, class U>
  void take(T& target, std::expected<U, ParseError>&& result) {
    if (result) {
      target = std::move(*result);
    } else {
      error_ = std::move(result).error();
    }
  }

  // One element, or one nested record. A record whose reader goes field by field is read by
  // that reader, so that its failures carry its frames: the graphics Frame of an object
  // description, and a vertex of the vertex array. Any other record is read by its list.
  template <class T>
  [[nodiscard]] static std::expected<T, ParseError> read_element(ByteCursor& cursor) {
    if constexpr (std::same_as<T, std::string>) {
      return read_padded_string(cursor);
    } else if constexpr (std::same_as<T, Frame>) {
      return Frame::unpack(cursor, kGraphicsSource);
    } else if constexpr (std::same_as<T, SWVertex>) {
      return SWVertex::unpack(cursor);
    } else {
      return read_by_fields<T>(cursor);
    }
  }

  ByteCursor& cursor_;
  std::optional<ParseError> error_;
  std::uint64_t pending_count_ = 0;
};

template <class Record>
[[nodiscard]] std::expected<Record, ParseError> read_by_fields(ByteCursor& cursor) {
  Record record;
  FieldListReader reader(cursor);
  fields(reader, record);
  if (auto status = std::move(reader).status(); !status) {
    return std::unexpected(std::move(status).error());
  }
  return record;
}

}  // namespace ostrevane::formats
