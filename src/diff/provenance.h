// Where two bakes came from, compared: the provenance rows of their manifests (the archives
// read, the tool, the compiler, the C library, the system, the maths and the float form), each
// difference named as a reader asks it ("different cell archive", "different compiler") with
// both values. A difference here explains drift; it is not by itself a difference of the bakes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bake_manifest/manifest.h"

namespace ostrevane::diff {

// One provenance row as the manifest holds it: its key and its value (unescaped).
using ProvenanceField = bake_manifest::ManifestField;

// One thing in which the two bakes' origins differ.
struct ProvenanceDifference {
  std::string what;  // "different cell archive", ...
  // The rows that differ, both sides' values ("" where a side lacks the row), in row order.
  std::vector<std::string> keys;
  std::vector<std::string> a;
  std::vector<std::string> b;

  friend bool operator==(const ProvenanceDifference&, const ProvenanceDifference&) = default;
};

// The same archive (equal SHA-256 and size) at another path: information, not a difference.
struct ProvenanceNote {
  std::string what;  // "the cell archive at another path"
  std::string a;
  std::string b;

  friend bool operator==(const ProvenanceNote&, const ProvenanceNote&) = default;
};

struct ProvenanceComparison {
  std::vector<ProvenanceDifference> differences;
  std::vector<ProvenanceNote> notes;
};

// Compares the rows of two manifests that both hold provenance rows. The maths row of the
// manifest, given apart, counts as the `maths` row.
ProvenanceComparison compare_provenance(const std::vector<ProvenanceField>& a,
                                        std::string_view maths_a,
                                        const std::vector<ProvenanceField>& b,
                                        std::string_view maths_b);

}  // namespace ostrevane::diff
