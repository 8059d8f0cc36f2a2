/*
 * Compares two manifests' provenance rows group by group. A group whose rows differ becomes a
 * ProvenanceDifference. An archive group that differs only in its path becomes a ProvenanceNote.
 * The separately given maths value fills in a missing maths row on either side before any
 * comparison. Rows whose keys no group names are then compared one at a time, in the order first
 * seen, A's keys before B's.
 */
#include "diff/provenance.h"

#include <algorithm>
#include <array>

namespace ostrevane::diff {

namespace {

// The rows that make up each thing a reader asks about, in the order a report names them.
struct Group {
  std::string_view what;
  // Groups with one compared row pad the second slot with an empty key, which the loop skips.
  std::array<std::string_view, 2> keys;  // compared; an empty key is none
  std::string_view path;                 // an archive's path: a note when only it differs
};
// The order of this table is the order of the differences and notes in the result.
constexpr std::array<Group, 10> kGroups = {{
    {"different cell archive", {"cell_sha256", "cell_size"}, "cell_path"},
    {"different portal archive", {"portal_sha256", "portal_size"}, "portal_path"},
    {"different maths", {"maths", ""}, ""},
    {"different C library", {"c_library", ""}, ""},
    {"different compiler", {"compiler", ""}, ""},
    {"different operating system", {"os", ""}, ""},
    {"different architecture", {"arch", ""}, ""},
    {"different CPU maths features", {"cpu_maths_features", ""}, ""},
    {"different float form", {"floats", ""}, ""},
    {"different tool version", {"tool_version", ""}, ""},
}};

using bake_manifest::find_field;

// True when any group names the key as a compared key or as a path. Because one-key groups pad
// with "", an empty key also counts as known.
bool known(std::string_view key) {
  return std::any_of(kGroups.begin(), kGroups.end(), [&](const Group& group) {
    return group.keys[0] == key || group.keys[1] == key || group.path == key;
  });
}

}  // namespace

ProvenanceComparison compare_provenance(const std::vector<ProvenanceField>& a_rows,
                                        std::string_view maths_a,
                                        const std::vector<ProvenanceField>& b_rows,
                                        std::string_view maths_b) {
  // Copies, so the maths row can be added without touching the caller's vectors.
  std::vector<ProvenanceField> a = a_rows;
  std::vector<ProvenanceField> b = b_rows;
  if (find_field(a, "maths") == nullptr) a.push_back({"maths", std::string(maths_a)});
  if (find_field(b, "maths") == nullptr) b.push_back({"maths", std::string(maths_b)});
  // A missing row reads as the empty string. A row absent on one side and empty on the other
  // therefore compares equal.
  const auto value = [](const std::vector<ProvenanceField>& fields, std::string_view key) {
    const std::string* found = find_field(fields, key);
    return found == nullptr ? std::string() : *found;
  };

  ProvenanceComparison result;
  for (const Group& group : kGroups) {
    ProvenanceDifference difference;
    difference.what = group.what;
    for (const std::string_view key : group.keys) {
      if (key.empty()) continue;
      const std::string value_a = value(a, key);
      const std::string value_b = value(b, key);
      if (value_a == value_b) continue;
      difference.keys.emplace_back(key);
      difference.a.push_back(value_a);
      difference.b.push_back(value_b);
    }
    if (!difference.keys.empty()) {
      result.differences.push_back(std::move(difference));
    } else if (!group.path.empty() && value(a, group.path) != value(b, group.path)) {
      std::string what = "the same ";
      // For example, "different cell archive" loses its "different " prefix, giving the note "the
      // same cell archive at another path".
      what.append(group.what.substr(std::string_view("different ").size()));
      what.append(" at another path");
      result.notes.push_back({std::move(what), value(a, group.path), value(b, group.path)});
    }
  }
  // Rows this reader does not know, from a newer bake: compared as they are.
  std::vector<std::string> unknown;
  // Collects each unknown key once across both sides, so a key present on only one side is still
  // compared against "".
  for (const auto* rows : {&a, &b}) {
    for (const ProvenanceField& field : *rows) {
      if (!known(field.key) &&
          std::find(unknown.begin(), unknown.end(), field.key) == unknown.end()) {
        unknown.push_back(field.key);
      }
    }
  }
  for (const std::string& key : unknown) {
    const std::string value_a = value(a, key);
    const std::string value_b = value(b, key);
    if (value_a == value_b) continue;
    // Each unknown key is its own difference, named "different " plus the key, with a single row.
    result.differences.push_back({"different " + key, {key}, {value_a}, {value_b}});
  }
  return result;
}

}  // namespace ostrevane::diff
