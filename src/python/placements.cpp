/*
 * Carries scenery::Placement between C++ and Python, both ways. One table, kMembers, lists the
 * twelve members in line order with their offsets and member pointers; the numpy dtype, the named
 * tuple's fields, the tuples built and the reading of a placement all walk it, so its order is the
 * order everywhere. placements_object gives a numpy structured array copied byte for byte from
 * memory when numpy imports, else a list of ostrevane.Placement, which needs add_placement_type to
 * have run. placement_argument reads any sequence of twelve items back into a Placement.
 */
#include "python/placements.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>

#include "python/arguments.h"
#include "python/error.h"

namespace ostrevane::python {

namespace py = pybind11;
using scenery::Placement;

namespace {

// The members of a placement in the order of its line: the one list the array's fields, the named
// tuple's fields and the reading of a placement follow. Each is a uint32 or a float32.
struct Member {
  // The field name in the dtype and the named tuple, and the name shown in a member's error.
  const char* name;
  std::size_t offset;
  // Exactly one of the two pointers is set; code tests `integer` to tell the kinds apart, except
  // placement_argument, which tests `real`.
  std::uint32_t Placement::*integer;  // null for a float
  float Placement::*real;             // null for an integer
};

// The count 12 is also written out in placement_argument's error text.
constexpr std::array<Member, 12> kMembers{{
    {"obj_id", offsetof(Placement, obj_id), &Placement::obj_id, nullptr},
    {"x", offsetof(Placement, x), nullptr, &Placement::x},
    {"y", offsetof(Placement, y), nullptr, &Placement::y},
    {"z", offsetof(Placement, z), nullptr, &Placement::z},
    {"qw", offsetof(Placement, qw), nullptr, &Placement::qw},
    {"qx", offsetof(Placement, qx), nullptr, &Placement::qx},
    {"qy", offsetof(Placement, qy), nullptr, &Placement::qy},
    {"qz", offsetof(Placement, qz), nullptr, &Placement::qz},
    {"scale", offsetof(Placement, scale), nullptr, &Placement::scale},
    {"source_cell_x", offsetof(Placement, source_cell_x), &Placement::source_cell_x, nullptr},
    {"source_cell_y", offsetof(Placement, source_cell_y), &Placement::source_cell_y, nullptr},
    {"source_obj_idx", offsetof(Placement, source_obj_idx), &Placement::source_obj_idx, nullptr},
}};

// The named tuple type, made once when the module is imported; the module holds it too.
PyObject* placement_type = nullptr;

py::list member_names() {
  py::list names;
  for (const Member& member : kMembers) names.append(member.name);
  return names;
}

// numpy, or nothing when it cannot be imported.
std::optional<py::module_> numpy_module() {
  try {
    return py::module_::import("numpy");
  } catch (py::error_already_set& error) {
    // ModuleNotFoundError is a subclass of ImportError and so also means "no numpy"; any other
    // failure of the import propagates.
    if (!error.matches(PyExc_ImportError)) throw;
    return std::nullopt;
  }
}

// The structured dtype of the array: the members at their offsets in Placement, so that the
// placements are copied in as they lie in memory.
py::object placement_dtype(const py::module_& numpy) {
  py::list formats;
  py::list offsets;
  for (const Member& member : kMembers) {
    // u4 and f4 are in the machine's byte order, the order in which the memcpy copies the members.
    formats.append(member.integer != nullptr ? "u4" : "f4");
    offsets.append(member.offset);
  }
  py::dict layout;
  layout["names"] = member_names();
  layout["formats"] = formats;
  layout["offsets"] = offsets;
  // itemsize is sizeof(Placement), padding included, so each row steps as a C++ array of Placement
  // does.
  layout["itemsize"] = sizeof(Placement);
  return numpy.attr("dtype")(layout);
}

py::object placement_array(const py::module_& numpy, std::span<const Placement> placements) {
  // numpy.empty leaves the rows unset; the memcpy below fills every byte of them.
  py::object array =
      numpy.attr("empty")(placements.size(), py::arg("dtype") = placement_dtype(numpy));
  // A zero-length array needs no copy and is returned before its buffer is asked for.
  if (placements.empty()) return array;
  // true asks for a writable buffer, which the memcpy needs.
  const py::buffer_info buffer = py::buffer(array).request(true);
  // The memcpy relies on the array holding exactly size() rows of sizeof(Placement) bytes each.
  if (buffer.itemsize != static_cast<py::ssize_t>(sizeof(Placement)) ||
      buffer.size != static_cast<py::ssize_t>(placements.size())) {
    throw std::logic_error("the placement array's layout is not that of its dtype");
  }
  // size_bytes() is size() times sizeof(Placement): 3 placements of 48 bytes copy 144.
  std::memcpy(buffer.ptr, placements.data(), placements.size_bytes());
  return array;
}

py::list placement_tuples(std::span<const Placement> placements) {
  // Borrowed, as the static pointer keeps its own reference for good.
  const auto type = py::reinterpret_borrow<py::object>(placement_type);
  py::list list;
  for (const Placement& placement : placements) {
    py::tuple values(kMembers.size());
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
      const Member& member = kMembers[i];
      values[i] = member.integer != nullptr ? py::object(py::int_(placement.*member.integer))
                                            : py::object(py::float_(placement.*member.real));
    }
    // type(*values) unpacks the tuple as the named tuple's twelve positional arguments.
    list.append(type(*values));
  }
  return list;
}

}  // namespace

void add_placement_type(py::module_& module) {
  // The type is made once, however many times the module initialises, and each module object gets
  // the same one.
  if (placement_type == nullptr) {
    py::object type =
        py::module_::import("collections")
            .attr("namedtuple")("Placement", member_names(), py::arg("module") = "ostrevane");
    // release() hands the new reference to the static pointer, so it is never decremented and the
    // type lives until the interpreter shuts down.
    placement_type = type.release().ptr();
  }
  module.add_object("Placement", py::reinterpret_borrow<py::object>(placement_type));
}

py::object placements_object(std::span<const Placement> placements) {
  // Whether numpy imports is asked again on every call.
  if (const auto numpy = numpy_module()) return placement_array(*numpy, placements);
  return placement_tuples(placements);
}

Placement placement_argument(const py::handle& placement) {
  // PyObject_Length returns -1 with an exception set for an object without a length.
  const Py_ssize_t length = PyObject_Length(placement.ptr());
  if (length < 0) throw py::error_already_set();
  // A wrong length raises ostrevane.Error, not TypeError.
  if (static_cast<std::size_t>(length) != kMembers.size()) {
    raise_error("a placement has 12 members, in the order of its line, not " +
                std::to_string(length));
  }
  Placement read;
  for (std::size_t i = 0; i < kMembers.size(); ++i) {
    const Member& member = kMembers[i];
    // Items are fetched with int keys 0 to 11, so a list, a tuple or a named tuple all read in
    // order.
    const py::object item = placement[py::int_(i)];
    if (member.real != nullptr) {
      // PyFloat_AsDouble also takes ints and anything with __float__; -1.0 is a real result, so
      // only a pending exception marks a failure.
      const double value = PyFloat_AsDouble(item.ptr());
      if (value == -1.0 && PyErr_Occurred() != nullptr) throw py::error_already_set();
      // The double is rounded to float32, so 0.1 is stored as the float32 nearest 0.1.
      read.*member.real = static_cast<float>(value);
      continue;
    }
    // A bool member raises TypeError naming the member; a negative or too large integer goes to
    // the error below.
    const IntegerArgument value = integer_argument(item, 0, 0xFFFFFFFF, member.name);
    if (!value.in_range) {
      raise_error(std::string("placement member ") + member.name + " " +
                  std::string(py::str(value.index)) + " is out of range (0 to 4294967295)");
    }
    // The narrowing cannot lose bits, as the range was checked against 0xFFFFFFFF.
    read.*member.integer = static_cast<std::uint32_t>(value.value);
  }
  return read;
}

}  // namespace ostrevane::python
