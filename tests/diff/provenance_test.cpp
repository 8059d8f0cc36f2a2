/*
 * Tests compare_provenance, which sets two bakes' provenance rows and their maths settings side by
 * side. It returns differences, each naming what differs with the keys involved and both sides'
 * values. It also returns notes, which are reported but do not count as differences. Every case
 * starts both sides from rows(), edits side B through set, and passes "system" maths for A and the
 * case's own maths for B. PrintTo gives gtest a readable form of a difference when an expectation
 * fails.
 */
#include "diff/provenance.h"

#include <gtest/gtest.h>

#include <functional>

namespace ostrevane::diff {

// gtest finds this overload by argument-dependent lookup in the namespace of ProvenanceDifference.
// It indexes a and b by the position in keys, so all three must be equally long.
void PrintTo(const ProvenanceDifference& d, std::ostream* out) {
  *out << d.what << ":";
  for (std::size_t i = 0; i < d.keys.size(); ++i)
    *out << " " << d.keys[i] << " " << d.a[i] << "/" << d.b[i];
}

namespace {

// The rows of a bake with exact floats on one machine.
std::vector<ProvenanceField> rows() {
  // Side A in every case, so each difference's first values come from here.
  return {{"tool_version", "0.9.0"},
          {"portal_path", "/data/client_portal.dat"},
          {"portal_size", "4096"},
          {"portal_sha256", std::string(64, 'a')},
          {"cell_path", "/data/client_cell_1.dat"},
          {"cell_size", "107776"},
          {"cell_sha256", std::string(64, 'c')},
          {"os", "linux"},
          {"arch", "x86_64"},
          {"compiler", "g++ 12.2.0"},
          {"c_library", "glibc 2.36"},
          {"cpu_maths_features", "fma avx2"},
          {"floats", "exact"}};
}

// Changes the first row with this key, or appends a new row when none exists, which is how a case
// gives B a row A lacks.
void set(std::vector<ProvenanceField>& fields, const std::string& key, const std::string& value) {
  for (ProvenanceField& field : fields) {
    if (field.key == key) {
      field.value = value;
      return;
    }
  }
  fields.push_back({key, value});
}

// Differences are compared as whole vectors, so their order is checked too. In the
// build-and-machine case it differs from the order of the rows: tool_version comes first in rows()
// but last among the differences.
TEST(Provenance, NamesEachDifferenceWithBothValues) {
  using Change = std::function<void(std::vector<ProvenanceField>&)>;
  const struct {
    const char* name;
    Change change;
    std::string maths_b;
    std::vector<ProvenanceDifference> differences;
    std::vector<ProvenanceNote> notes;
  } cases[] = {
      {"the same", [](auto&) {}, "system", {}, {}},
      {"another cell archive",
       [](auto& b) {
         set(b, "cell_sha256", std::string(64, 'd'));
         set(b, "cell_size", "8422");
       },
       "system",
       {{"different cell archive",
         {"cell_sha256", "cell_size"},
         {std::string(64, 'c'), "107776"},
         {std::string(64, 'd'), "8422"}}},
       {}},
      // A portal archive of the same bytes elsewhere: said, but not a difference.
      {"the same portal archive moved",
       [](auto& b) { set(b, "portal_path", "/other/portal.dat"); },
       "system",
       {},
       {{"the same portal archive at another path", "/data/client_portal.dat",
         "/other/portal.dat"}}},
      {"maths",
       [](auto&) {},
       "portable",
       {{"different maths", {"maths"}, {"system"}, {"portable"}}},
       {}},
      {"the build and the machine",
       [](auto& b) {
         set(b, "compiler", "clang++ 16.0.6");
         set(b, "c_library", "musl 1.2.4");
         set(b, "os", "windows");
         set(b, "arch", "aarch64");
         set(b, "cpu_maths_features", "none");
         set(b, "floats", "six");
         set(b, "tool_version", "0.9.1");
       },
       "system",
       {{"different C library", {"c_library"}, {"glibc 2.36"}, {"musl 1.2.4"}},
        {"different compiler", {"compiler"}, {"g++ 12.2.0"}, {"clang++ 16.0.6"}},
        {"different operating system", {"os"}, {"linux"}, {"windows"}},
        {"different architecture", {"arch"}, {"x86_64"}, {"aarch64"}},
        {"different CPU maths features", {"cpu_maths_features"}, {"fma avx2"}, {"none"}},
        {"different float form", {"floats"}, {"exact"}, {"six"}},
        {"different tool version", {"tool_version"}, {"0.9.0"}, {"0.9.1"}}},
       {}},
      // A row of a newer bake that this reader does not know, on one side.
      {"a row unknown here",
       [](auto& b) { set(b, "kernel", "6.1"); },
       "system",
       {{"different kernel", {"kernel"}, {""}, {"6.1"}}},
       {}},
  };
  // Cases are checked in turn, and SCOPED_TRACE names the failing one.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ProvenanceField> b = rows();
    c.change(b);
    // rows() is called afresh for A, so B's edits never reach A.
    const ProvenanceComparison result = compare_provenance(rows(), "system", b, c.maths_b);
    EXPECT_EQ(result.differences, c.differences);
    EXPECT_EQ(result.notes, c.notes);
  }
}

}  // namespace
}  // namespace ostrevane::diff
