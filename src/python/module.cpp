// The Python module ostrevane: a world opened from its two archives, its landblocks baked into
// placements or into a bake directory, its records as dicts, and two bake directories compared.
// The libraries run without the interpreter lock, which is taken back to build the results;
// every failure raises ostrevane.Error with the chain of causes the tools report
// (docs/python.md).
#include <pybind11/pybind11.h>

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "area/area.h"
#include "diff/bake_diff.h"
#include "diff/json_report.h"
#include "landblock_files/landblock_file.h"
#include "landblock_files/placement_line.h"
#include "python/arguments.h"
#include "python/error.h"
#include "python/placements.h"
#include "python/world.h"

namespace py = pybind11;
using namespace pybind11::literals;

namespace ostrevane::python {

namespace {

// The value, or raises its error.
template <class T>
T value_or_raise(std::expected<T, error_chain::ErrorChain>&& result) {
  // The chain is raised as ostrevane.Error; raise_error throws, so nothing after it runs for an
  // error.
  if (!result) raise_error(result.error());
  return std::move(*result);
}

// What `work` returns, run without the interpreter lock: other Python threads run meanwhile.
// `work` touches no Python object.
template <class Work>
auto without_lock(Work&& work) {
  // The lock comes back when `released` is destroyed, after work() has built the return value, so
  // that value must not be a Python object.
  py::gil_scoped_release released;
  return work();
}

py::object json_loads(const std::string& text) {
  // utf8_text replaces any invalid byte before json.loads reads the text, so the library's JSON
  // always decodes as str.
  return py::module_::import("json").attr("loads")(utf8_text(text));
}

std::unique_ptr<World> open_world(const py::handle& portal, const py::handle& cell) {
  // Both paths are read while the lock is held, since os.fsencode is Python code; only C++ strings
  // cross into the unlocked call.
  std::string portal_path = path_argument(portal);
  std::string cell_path = path_argument(cell);
  auto world =
      without_lock([&] { return World::open(std::move(portal_path), std::move(cell_path)); });
  // The factory given to py::init returns a unique_ptr, whose World pybind11 then owns.
  return std::make_unique<World>(value_or_raise(std::move(world)));
}

py::object bake(const World& world, const py::handle& landblock_id, const std::string& maths) {
  // The id and the maths name are checked before the lock is released, so a bad argument raises
  // before any baking starts.
  const std::uint16_t id = landblock_id_argument(landblock_id);
  const scenery::MathsChoice choice = maths_argument(maths);
  // The baked placements become numpy rows or named tuples only after the lock is back.
  return placements_object(without_lock([&] { return world.bake(id, choice); }));
}

py::dict bake_area(const World& world, const py::handle& first, const py::handle& last,
                   const py::handle& out, const py::handle& jobs, const std::string& maths,
                   const std::string& floats) {
  DirectoryBakeRequest request;
  // The rectangle as --area FIRST:LAST would give it, with its refusal.
  const auto area =
      area::parse_area(landblock_files::landblock_name(landblock_id_argument(first)) + ":" +
                       landblock_files::landblock_name(landblock_id_argument(last)));
  if (!area) raise_error(area.error());
  request.area = *area;
  request.out_dir = path_argument(out);
  request.jobs = jobs_argument(jobs);
  request.maths = maths_argument(maths);
  request.floats = floats_argument(floats);
  // Every field of the request is filled and checked beforehand; bake_directory itself runs
  // without the lock.
  const DirectoryBake baked =
      value_or_raise(without_lock([&] { return world.bake_directory(request); }));
  // The counts of records skipped, one key per kind.
  py::dict skipped;
  skipped["landblock"] = baked.skipped_landblocks;
  skipped["scene"] = baked.skipped_scenes;
  skipped["model"] = baked.skipped_models;
  py::dict summary;
  summary["manifest"] = path_text(baked.manifest_path);
  summary["landblocks"] = baked.landblocks;
  summary["placements"] = baked.placements;
  summary["text_sha256"] = baked.text_digest;
  summary["bits_sha256"] = baked.bits_digest;
  summary["skipped"] = std::move(skipped);
  return summary;
}

py::object record(const World& world, const py::handle& file_id, const py::handle& kind) {
  const std::uint32_t id = file_id_argument(file_id);
  const std::optional<inspect::RecordKind> chosen = kind_argument(kind);
  // record_json returns JSON text, which json.loads turns into dicts and lists under the lock.
  return json_loads(value_or_raise(without_lock([&] { return world.record_json(id, chosen); })));
}

py::object diff(const py::handle& a, const py::handle& b, bool trust_manifests,
                std::size_t max_lines) {
  // The paths are read under the lock, before either library call.
  const std::string a_path = path_argument(a);
  const std::string b_path = path_argument(b);
  diff::CompareOptions options;
  options.trust_manifests = trust_manifests;
  options.max_lines = max_lines;
  const diff::BakeDiff compared =
      value_or_raise(without_lock([&] { return diff::diff_bakes(a_path, b_path, options); }));
  // The comparison and its rendering each run without the lock; the lock is retaken between them
  // and again before json.loads.
  return json_loads(without_lock([&] { return diff::render_json(compared); }));
}

std::string format_line(const py::handle& placement, const std::string& floats) {
  // placement_argument refuses a sequence of any length but 12, and floats_argument any name but
  // "six" or "exact".
  return landblock_files::placement_line(placement_argument(placement), floats_argument(floats));
}

}  // namespace

}  // namespace ostrevane::python

PYBIND11_MODULE(ostrevane, module) {
  namespace python = ostrevane::python;
  module.doc() =
      "Bakes the scenery of a world's landblocks from its portal and cell archives, as the "
      "ostrevane tools do.";
  // OSTREVANE_VERSION must be defined as a macro when this file is compiled.
  module.attr("__version__") = OSTREVANE_VERSION;
  // raise_error uses the type this call stores, so it is added before any function of the module
  // can run.
  python::add_error_type(module);
  // Without numpy, bake returns named tuples of the type this call registers.
  python::add_placement_type(module);

  // Each World is opened through open_world, so a failure to open raises ostrevane.Error from the
  // constructor.
  py::class_<python::World>(module, "World",
                            "A world: its portal and cell archives open and its region read.")
      .def(py::init(&python::open_world), "portal"_a, "cell"_a,
           "Opens the portal and cell archives at the two paths; raises ostrevane.Error when "
           "either cannot be opened or the region cannot be read.")
      .def_property_readonly(
          "portal",
          [](const python::World& world) { return python::path_text(world.portal_path()); },
          "The portal archive's path, as given.")
      .def_property_readonly(
          "cell", [](const python::World& world) { return python::path_text(world.cell_path()); },
          "The cell archive's path, as given.")
      .def("bake", &python::bake, "landblock_id"_a, py::kw_only(), "maths"_a = "system",
           "The placements of the landblock (0x0000 to 0xFFFF) in the order of its file: a numpy "
           "structured array, or a list of ostrevane.Placement without numpy. maths: 'system' or "
           "'portable'.")
      .def("bake_area", &python::bake_area, "first"_a, "last"_a, "out"_a, py::kw_only(),
           "jobs"_a = py::none(), "maths"_a = "system", "floats"_a = "six",
           "Bakes the rectangle of landblocks from first to last into the directory out, as "
           "ostrevane-scenery bake does: the same files and manifest. Returns a dict of the "
           "manifest's path, the landblocks, the placements, the all row's digests and the "
           "records skipped. jobs: threads (None: one per processor); floats: 'six' or 'exact'.")
      .def("record", &python::record, "file_id"_a, py::kw_only(), "kind"_a = py::none(),
           "The record as a dict, as ostrevane-dat show writes it; kind: read it as this kind "
           "('region', 'scene', 'setup', 'gfx', 'landblock', 'landblock-info').");

  // max_lines goes to diff::CompareOptions as given, with 20 by default.
  module.def("diff", &python::diff, "a"_a, "b"_a, py::kw_only(), "trust_manifests"_a = false,
             "max_lines"_a = 20,
             "Compares the bake directories a and b: the dict of ostrevane-scenery diff --json.");
  module.def("format_line", &python::format_line, "placement"_a, py::kw_only(), "floats"_a = "six",
             "The placement's line, as a landblock file holds it (without its line feed); floats: "
             "'six' or 'exact'.");
}
