// The module's arguments read from Python: paths, ids and names checked before anything runs. A
// value out of range or a name the module does not know raises ostrevane.Error saying what is
// wrong, as the tools word it; an argument of the wrong type raises TypeError.
#pragma once

#include <pybind11/pybind11.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "inspect/record_kind.h"
#include "landblock_files/placement_line.h"
#include "scenery/maths_library.h"

namespace ostrevane::python {

// An integer argument: anything with __index__ but a bool (TypeError), in range when it lies in
// [min, max]; `what` names it in the TypeError.
struct IntegerArgument {
  pybind11::object index;  // the value as int
  bool in_range = false;
  std::uint64_t value = 0;  // when in range
};
IntegerArgument integer_argument(const pybind11::handle& value, std::uint64_t min,
                                 std::uint64_t max, const char* what);

// A path given as str, bytes or os.PathLike: its bytes as the file system takes them
// (os.fsencode), used as given.
std::string path_argument(const pybind11::handle& path);

// A path's bytes back as Python's str for it (os.fsdecode).
pybind11::str path_text(const std::string& path);

// A landblock id, 0x0000 to 0xFFFF.
std::uint16_t landblock_id_argument(const pybind11::handle& id);

// A file id, 0x00000000 to 0xFFFFFFFF.
std::uint32_t file_id_argument(const pybind11::handle& id);

// "system" or "portable".
scenery::MathsChoice maths_argument(const std::string& name);

// "six" or "exact".
landblock_files::FloatForm floats_argument(const std::string& name);

// Worker threads, 1 to 1024; None: one per processor, as the tools' default.
std::size_t jobs_argument(const pybind11::handle& jobs);

// A record kind by its name in ostrevane-dat show --as ("region", "scene", "setup", "gfx",
// "landblock", "landblock-info"); None: the kind the id implies.
std::optional<inspect::RecordKind> kind_argument(const pybind11::handle& kind);

}  // namespace ostrevane::python
