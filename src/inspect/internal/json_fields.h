// Records as JSON objects, written field by field as their field lists say (formats/
// *_fields.h): each shown field is a member under its name, in the list's order. Nested records
// are objects; lists and fixed runs are arrays; a keyed map is an array of {"key": K,
// "value": V} sorted by key, since the maps in memory have no order of their own; an optional
// field that is absent is null. Fields the lists store but do not show (counts, padding, skipped
// and discarded bytes) write nothing, and fields stored only under a condition are shown always.
#pragma once

#include <algorithm>
#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "formats/bsp.h"
#include "formats/field_list.h"
#include "formats/geometry_fields.h"
#include "inspect/json_writer.h"

namespace ostrevane::inspect {

// A tree's nodes, each an object whose "form" is "leaf", "internal" or "portal" followed by the
// fields of that form, a missing child null. Trees are at most kMaxBspDepth levels deep (the
// reader's limit), which bounds the recursion. Defined in bsp_json.cpp.
void write_json(JsonWriter& out, const formats::BspNode& node, formats::BspTreeKind kind);

// The visitor of the field lists that writes the members of one JSON object. Each nested object
// gets a visitor of its own.
class JsonFields {
 public:
  explicit JsonFields(JsonWriter& out) noexcept : out_(out) {}
  JsonFields(const JsonFields&) = delete;
  JsonFields& operator=(const JsonFields&) = delete;
  ~JsonFields() { assert(!ahead_); }

  template <class T>
  requires std::is_arithmetic_v<T>
  void scalar(std::string_view name, T value) {
    out_.key(name);
    write_value(value);
    shown();
  }
  void file_id(std::string_view name, std::uint32_t id) {
    out_.key(name);
    out_.file_id(id);
    shown();
  }
  void flag(std::string_view name, bool flag) {
    out_.key(name);
    out_.boolean(flag);
    shown();
  }
  void text(std::string_view name, std::string_view utf8) {
    out_.key(name);
    out_.string(utf8);
    shown();
  }
  template <class Record>
  void record(std::string_view name, const Record& record) {
    out_.key(name);
    write_value(record);
    shown();
  }

  template <class Container, class As>
  void count(std::string_view, const Container&, As) {}
  template <class Container>
  void elements(std::string_view name, const Container& container) {
    out_.key(name);
    if constexpr (requires { typename Container::mapped_type; }) {
      write_keyed(container);
    } else {
      out_.begin_array();
      for (const auto& value : container) write_value(value);
      out_.end_array();
    }
    shown();
  }
  template <class Container>
  void elements(std::string_view name, const Container& container, std::size_t) {
    elements(name, container);
  }
  template <class Container, class As>
  void list(std::string_view name, const Container& container, As) {
    elements(name, container);
  }
  template <class As>
  void file_ids(std::string_view name, const std::vector<std::uint32_t>& ids, As) {
    out_.key(name);
    out_.begin_array();
    for (const std::uint32_t id : ids) out_.file_id(id);
    out_.end_array();
    shown();
  }

  template <class Record>
  void optional(std::string_view name, const std::optional<Record>& value) {
    out_.key(name);
    if (value) {
      write_value(*value);
    } else {
      out_.null();
    }
    shown();
  }
  void optional_file_id(std::string_view name, const std::optional<std::uint32_t>& id) {
    out_.key(name);
    if (id) {
      out_.file_id(*id);
    } else {
      out_.null();
    }
    shown();
  }
  void tree(std::string_view name, const std::optional<formats::BspNode>& tree,
            formats::BspTreeKind kind) {
    out_.key(name);
    if (tree) {
      write_json(out_, *tree, kind);
    } else {
      out_.null();
    }
    shown();
  }

  template <class Fields>
  void stored_if(bool, Fields&& listed) {
    listed();
  }
  void align_to_4() {}
  void skip(std::size_t) {}
  template <class T>
  void discarded(std::string_view, T) {}
  template <class T>
  void scalar_ahead(std::string_view name, T value) {
    assert(!ahead_);
    ahead_ = [this, name, value] { scalar(name, value); };
  }

 private:
  // After each member: the member held back by scalar_ahead, if any.
  void shown() {
    if (ahead_) std::exchange(ahead_, nullptr)();
  }

  template <class T>
  void write_value(const T& value) {
    if constexpr (std::same_as<T, float>) {
      out_.float32(value);
    } else if constexpr (std::same_as<T, double>) {
      out_.float64(value);
    } else if constexpr (std::is_integral_v<T>) {
      out_.integer(value);
    } else if constexpr (std::same_as<T, std::string>) {
      out_.string(value);
    } else {
      out_.begin_object();
      JsonFields members(out_);
      fields(members, value);
      out_.end_object();
    }
  }

  template <class Map>
  void write_keyed(const Map& map) {
    std::vector<const typename Map::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) entries.push_back(&entry);
    std::ranges::sort(entries, {}, [](const auto* entry) { return entry->first; });
    out_.begin_array();
    for (const auto* entry : entries) {
      out_.begin_object();
      out_.key("key");
      out_.integer(entry->first);
      out_.key("value");
      write_value(entry->second);
      out_.end_object();
    }
    out_.end_array();
  }

  JsonWriter& out_;
  std::function<void()> ahead_;
};

// A record that has a field list.
template <class Record>
concept Showable = requires(JsonFields& members, const Record& record) {
  fields(members, record);
};

// `record` as one JSON object.
template <Showable Record>
void write_json(JsonWriter& out, const Record& record) {
  out.begin_object();
  JsonFields members(out);
  fields(members, record);
  out.end_object();
}

}  // namespace ostrevane::inspect
