// Placements handed to Python and taken back. A bake gives a numpy structured array when numpy
// can be imported, one record per placement with the twelve members of its line as fields, in
// the line's order (obj_id, source_cell_x, source_cell_y and source_obj_idx uint32, the others
// float32); without numpy, a list of ostrevane.Placement named tuples with the same fields, the
// floats as Python floats holding the float32 values exactly.
#pragma once

#include <pybind11/pybind11.h>

#include <span>

#include "scenery/bake_landblock.h"

namespace ostrevane::python {

// Makes the named tuple type and adds it to the module as `Placement`.
void add_placement_type(pybind11::module_& module);

// The placements as a numpy structured array, or, when numpy cannot be imported, as a list of
// ostrevane.Placement.
pybind11::object placements_object(std::span<const scenery::Placement> placements);

// A placement from a record of such an array, an ostrevane.Placement, or any sequence of the
// twelve members in the line's order. The floats are rounded to float32. Raises ostrevane.Error
// for a sequence of another length or an integer member out of the range of uint32, TypeError
// for a member that is not a number.
scenery::Placement placement_argument(const pybind11::handle& placement);

}  // namespace ostrevane::python
