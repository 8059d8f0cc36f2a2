"""World.bake: the placements of a landblock, as a numpy structured array or, without numpy, as
named tuples, whose lines are those of the tool's landblock files."""
import json
import sys
from concurrent.futures import ThreadPoolExecutor

import numpy
import pytest

import ostrevane
from conftest import RING, area_ids, landblock_file_name, manifest_rows


@pytest.mark.parametrize("maths, floats",
                         [("system", "six"), ("portable", "six"), ("system", "exact"),
                          ("portable", "exact")])
def test_ring_lines_are_the_tool_files_byte_for_byte(world, tool_bake, maths, floats):
    out = tool_bake(maths, floats)
    ring = area_ids(*RING)
    assert sorted(path.name for path in out.glob("*.scenery.jsonl")) == sorted(
        landblock_file_name(landblock) for landblock in ring)
    placements = 0
    for landblock in ring:
        baked = world.bake(landblock, maths=maths)
        text = "".join(ostrevane.format_line(placement, floats=floats) + "\n"
                       for placement in baked)
        assert text.encode() == (out / landblock_file_name(landblock)).read_bytes(), hex(landblock)
        placements += len(baked)
    assert placements == int(manifest_rows(out)["all"][0])
    assert placements > 0


def test_array_fields_are_the_line_members_with_the_exact_values(world, tool_bake):
    out = tool_bake("system", "exact")
    array = world.bake(0xA9B4)
    lines = (out / landblock_file_name(0xA9B4)).read_text().splitlines()
    assert len(array) == len(lines) > 0
    members = list(json.loads(lines[0]))
    assert list(array.dtype.names) == members
    for name in members:
        integer = name == "obj_id" or name.startswith("source_")
        assert array.dtype[name] == (numpy.uint32 if integer else numpy.float32), name
    for record, line in zip(array, lines):
        for name, value in json.loads(line).items():
            if name == "obj_id":
                assert record[name] == int(value, 16)
            elif isinstance(value, int):
                assert record[name] == value, name
            else:
                # The exact form reads back to the same float32.
                assert record[name] == numpy.float32(value), name


def test_without_numpy_placements_are_named_tuples_of_the_same_values(world, monkeypatch):
    array = world.bake(0xA9B4, maths="portable")
    monkeypatch.setitem(sys.modules, "numpy", None)  # import numpy now fails
    tuples = world.bake(0xA9B4, maths="portable")
    assert isinstance(tuples, list)
    assert all(isinstance(placement, ostrevane.Placement) for placement in tuples)
    assert ostrevane.Placement._fields == array.dtype.names
    assert [tuple(placement) for placement in tuples] == [record.item() for record in array]
    assert [ostrevane.format_line(placement, floats="exact") for placement in tuples] == [
        ostrevane.format_line(record, floats="exact") for record in array]
    assert tuples[0].obj_id == array[0]["obj_id"] and tuples[0].qz == array[0]["qz"]


@pytest.mark.parametrize("without_numpy", [False, True])
def test_a_landblock_without_terrain_has_no_placements(world, monkeypatch, without_numpy):
    if without_numpy:
        monkeypatch.setitem(sys.modules, "numpy", None)
    assert len(world.bake(0x0000)) == 0


def test_a_line_is_the_same_from_a_record_a_named_tuple_or_a_plain_tuple(world):
    record = world.bake(0xA9B4)[0]
    named = ostrevane.Placement(*record.item())
    for floats in ("six", "exact"):
        line = ostrevane.format_line(record, floats=floats)
        assert ostrevane.format_line(named, floats=floats) == line
        assert ostrevane.format_line(tuple(record.item()), floats=floats) == line
    assert ostrevane.format_line(record) == ostrevane.format_line(record, floats="six")


def test_threads_bake_one_world_at_once_as_one_thread_does(world):
    ring = area_ids(*RING)
    alone = {landblock: world.bake(landblock).tobytes() for landblock in ring}
    with ThreadPoolExecutor(max_workers=4) as pool:
        together = list(pool.map(lambda landblock: world.bake(landblock).tobytes(), ring * 2))
    assert together == [alone[landblock] for landblock in ring * 2]
