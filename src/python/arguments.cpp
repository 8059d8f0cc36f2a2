/*
 * Turns the Python arguments of the module's functions into checked C++ values before any work
 * runs. integer_argument is the shared reader: it takes any __index__ object but a bool and only
 * reports whether the value lies in range, so each caller words its own out-of-range error, ids in
 * hexadecimal and jobs in decimal. Paths go to bytes through os.fsencode and back through
 * os.fsdecode. Each name is matched against the name function of its enum, and an unknown name
 * raises ostrevane.Error through raise_error.
 */
#include "python/arguments.h"

#include <algorithm>
#include <thread>

#include "python/error.h"

namespace ostrevane::python {

namespace py = pybind11;

IntegerArgument integer_argument(const py::handle& value, std::uint64_t min, std::uint64_t max,
                                 const char* what) {
  // bool is a subclass of int in Python, so without this check PyNumber_Index would take True as
  // 1.
  if (PyBool_Check(value.ptr())) {
    throw py::type_error(std::string(what) + " must be an integer, not a bool");
  }
  IntegerArgument argument;
  // PyNumber_Index hands over a new reference, or null with TypeError set for, say, a float or a
  // str.
  argument.index = py::reinterpret_steal<py::object>(PyNumber_Index(value.ptr()));
  if (!argument.index) throw py::error_already_set();
  int overflow = 0;
  // An int beyond long long sets overflow to 1 or -1 and returns -1 with no exception set.
  const long long number = PyLong_AsLongLongAndOverflow(argument.index.ptr(), &overflow);
  // -1 is also a real result, so only a pending exception marks a failure.
  if (number == -1 && PyErr_Occurred() != nullptr) throw py::error_already_set();
  // A negative value or one past 2^63 - 1 leaves in_range false and value 0 whatever max is; 70000
  // against max 0xFFFF is read but out of range.
  if (overflow == 0 && number >= 0) {
    argument.value = static_cast<std::uint64_t>(number);
    argument.in_range = argument.value >= min && argument.value <= max;
  }
  return argument;
}

namespace {

// An id in [0, max], or raises "{what} {id in hexadecimal} is out of range ({range})".
std::uint64_t id_argument(const py::handle& id, std::uint64_t max, const char* what,
                          const char* range) {
  const IntegerArgument argument = integer_argument(id, 0, max, what);
  if (!argument.in_range) {
    // hex() of the index shows the value as given, even when it overflowed: 70000 shows as
    // 0x11170, -1 as -0x1.
    const std::string shown = py::str(py::module_::import("builtins").attr("hex")(argument.index));
    raise_error(std::string(what) + " " + shown + " is out of range (" + range + ")");
  }
  return argument.value;
}

}  // namespace

std::string path_argument(const py::handle& path) {
  // os.fsencode raises TypeError for anything but str, bytes or os.PathLike.
  const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
  return std::string(encoded);
}

py::str path_text(const std::string& path) {
  // The inverse of path_argument, so a path given as str comes back as the same str.
  return py::module_::import("os").attr("fsdecode")(py::bytes(path));
}

std::uint16_t landblock_id_argument(const py::handle& id) {
  // The narrowing cannot lose bits, as id_argument has refused anything above 0xFFFF.
  return static_cast<std::uint16_t>(id_argument(id, 0xFFFF, "landblock id", "0x0000 to 0xFFFF"));
}

std::uint32_t file_id_argument(const py::handle& id) {
  return static_cast<std::uint32_t>(
      id_argument(id, 0xFFFFFFFF, "file id", "0x00000000 to 0xFFFFFFFF"));
}

scenery::MathsChoice maths_argument(const std::string& name) {
  for (const auto choice : {scenery::MathsChoice::kSystem, scenery::MathsChoice::kPortable}) {
    if (name == scenery::maths_name(choice)) return choice;
  }
  // raise_error never returns, so no value follows the loop.
  raise_error("maths '" + name + "' is neither system nor portable");
}

landblock_files::FloatForm floats_argument(const std::string& name) {
  for (const auto form : {landblock_files::FloatForm::kSix, landblock_files::FloatForm::kExact}) {
    if (name == landblock_files::float_form_name(form)) return form;
  }
  raise_error("floats '" + name + "' is neither six nor exact");
}

std::size_t jobs_argument(const py::handle& jobs) {
  // hardware_concurrency may return 0 when it cannot tell, and the max keeps at least one thread.
  if (jobs.is_none()) return std::max(1u, std::thread::hardware_concurrency());
  const IntegerArgument argument = integer_argument(jobs, 1, 1024, "jobs");
  if (!argument.in_range) {
    raise_error("jobs " + std::string(py::str(argument.index)) + " is out of range (1 to 1024)");
  }
  return static_cast<std::size_t>(argument.value);
}

std::optional<inspect::RecordKind> kind_argument(const py::handle& kind) {
  if (kind.is_none()) return std::nullopt;
  const std::string name = py::cast<std::string>(kind);
  // An unknown name falls through to an error that lists every kind's name, joined by ", ".
  if (auto known = inspect::record_kind_from_name(name)) return known;
  std::string names;
  for (const inspect::RecordKind each : inspect::all_record_kinds()) {
    if (!names.empty()) names += ", ";
    names += inspect::record_kind_name(each);
  }
  raise_error("record kind '" + name + "' is none of " + names);
}

}  // namespace ostrevane::python
