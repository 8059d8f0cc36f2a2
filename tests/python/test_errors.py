"""Failures raise ostrevane.Error: its text the chain's report as the tools print it after
"Error: ", its chain the messages, outermost first."""
import pathlib

import pytest

import ostrevane
from conftest import RING, dat, reported_error, scenery


def check_chain(error):
    """What every ostrevane.Error holds, whatever failed."""
    assert isinstance(error, Exception)
    assert isinstance(error.chain, list) and error.chain
    assert all(isinstance(message, str) and message for message in error.chain)
    text = str(error)
    assert text.splitlines()[0] == error.chain[0]
    for message in error.chain[1:]:
        assert message.splitlines()[0] in text
    # A report of several messages says what caused the first.
    assert ("Caused by:" in text) == (len(error.chain) > 1)


def write_prefix(source, destination, length):
    destination.write_bytes(source.read_bytes()[:length])
    return destination


def zeroed(source, destination):
    destination.write_bytes(bytes(source.stat().st_size))
    return destination


# Worlds that do not open: (portal, cell) made from the demo world's paths and a temporary
# directory. The module must raise what ostrevane-scenery reports for the same paths.
BROKEN_WORLDS = {
    "missing portal": lambda p, c, tmp: (tmp / "missing.dat", c),
    "missing cell": lambda p, c, tmp: (p, tmp / "missing.dat"),
    "portal cut inside its header": lambda p, c, tmp: (write_prefix(p, tmp / "cut.dat", 330), c),
    "portal cut inside its directory": lambda p, c, tmp: (write_prefix(p, tmp / "cut.dat", 1100),
                                                          c),
    "portal of zero bytes only": lambda p, c, tmp: (zeroed(p, tmp / "zero.dat"), c),
    "cell cut inside its header": lambda p, c, tmp: (p, write_prefix(c, tmp / "cut.dat", 400)),
    "archives swapped": lambda p, c, tmp: (c, p),
    "a directory as the portal": lambda p, c, tmp: (tmp, c),
}


@pytest.mark.parametrize("make", BROKEN_WORLDS.values(), ids=BROKEN_WORLDS.keys())
def test_a_world_that_does_not_open_raises_the_tool_report(world_paths, tmp_path, make):
    portal, cell = make(pathlib.Path(world_paths[0]), pathlib.Path(world_paths[1]), tmp_path)
    with pytest.raises(ostrevane.Error) as raised:
        ostrevane.World(portal, cell)
    check_chain(raised.value)
    tool = scenery("bake", "--quiet", "--portal", portal, "--cell", cell, "--out",
                   tmp_path / "out")
    assert str(raised.value) == reported_error(tool)


def foreign_file(out):
    out.mkdir()
    (out / "notes.txt").write_text("not a bake\n")


def regular_file(out):
    out.write_text("a file where the directory should be\n")


# Bakes into a directory that fail: (first, last, how the directory is prepared).
BROKEN_BAKES = {
    "an area without terrain": (0x0000, 0x0101, lambda out: None),
    "a directory holding what no bake wrote": (0xA9B4, 0xA9B4, foreign_file),
    "a file where the directory should be": (0xA9B4, 0xA9B4, regular_file),
}


@pytest.mark.parametrize("first, last, prepare", BROKEN_BAKES.values(), ids=BROKEN_BAKES.keys())
def test_a_bake_that_fails_raises_the_tool_report(world, world_paths, tmp_path, first, last,
                                                  prepare):
    out = tmp_path / "out"
    prepare(out)
    with pytest.raises(ostrevane.Error) as raised:
        world.bake_area(first, last, out, jobs=1)
    check_chain(raised.value)
    tool = scenery("bake", "--quiet", "--area", f"0x{first:04X}:0x{last:04X}", "--portal",
                   world_paths[0], "--cell", world_paths[1], "--out", out)
    assert str(raised.value) == reported_error(tool)


# Records that cannot be shown: (id, kind given, the archive ostrevane-dat show reads: the module
# reads landblock kinds from the cell archive, the others from the portal archive).
BROKEN_RECORDS = {
    "a landblock info that is not there": (0x0200FFFE, None, 1),
    "a setup model that is not there": (0x02FFFFF0, None, 0),
    "the region read as a scene": (0x13000000, "scene", 0),
    "a landblock kind, read from the cell archive": (0x13000000, "landblock", 1),
}


@pytest.mark.parametrize("id, kind, archive", BROKEN_RECORDS.values(),
                         ids=BROKEN_RECORDS.keys())
def test_a_record_that_cannot_be_shown_raises_the_tool_report(world, world_paths, id, kind,
                                                              archive):
    with pytest.raises(ostrevane.Error) as raised:
        world.record(id, kind=kind)
    check_chain(raised.value)
    as_kind = ["--as", kind] if kind else []
    tool = dat("show", world_paths[archive], f"0x{id:08X}", *as_kind)
    assert str(raised.value) == reported_error(tool)


def test_a_diff_of_a_missing_directory_raises_the_tool_report(tool_bake, tmp_path):
    missing = tmp_path / "missing"
    with pytest.raises(ostrevane.Error) as raised:
        ostrevane.diff(tool_bake(), missing)
    check_chain(raised.value)
    assert str(raised.value) == reported_error(scenery("diff", "--json", tool_bake(), missing))


# Arguments out of range or not known: each call and the text the error must name it by.
BAD_ARGUMENTS = {
    "landblock id past 0xFFFF": (lambda w, out: w.bake(0x10000), "0x10000"),
    "negative landblock id": (lambda w, out: w.bake(-1), "-0x1"),
    "huge landblock id": (lambda w, out: w.bake(1 << 80), hex(1 << 80)),
    "area corner past 0xFFFF": (lambda w, out: w.bake_area(0xA9B4, 0x1A9B4, out), "0x1a9b4"),
    "area corners the wrong way": (lambda w, out: w.bake_area(0xAFBA, 0xA3AE, out),
                                   "0xAFBA:0xA3AE"),
    "maths name": (lambda w, out: w.bake(0xA9B4, maths="fast"), "'fast'"),
    "maths name of an area bake": (lambda w, out: w.bake_area(*RING, out, maths="System"),
                                   "'System'"),
    "float form": (lambda w, out: w.bake_area(*RING, out, floats="seven"), "'seven'"),
    "no jobs": (lambda w, out: w.bake_area(*RING, out, jobs=0), "jobs 0"),
    "too many jobs": (lambda w, out: w.bake_area(*RING, out, jobs=1025), "jobs 1025"),
    "file id past 32 bits": (lambda w, out: w.record(1 << 32), "0x100000000"),
    "file id of no kind": (lambda w, out: w.record(0x05000000), "0x05000000"),
    "record kind": (lambda w, out: w.record(0x13000000, kind="texture"), "'texture'"),
    "placement of three members": (lambda w, out: ostrevane.format_line((1, 2.0, 3.0)), "not 3"),
    "placement id below zero": (
        lambda w, out: ostrevane.format_line((-1,) + (0.0,) * 8 + (0, 0, 0)), "obj_id -1"),
    "placement index past 32 bits": (
        lambda w, out: ostrevane.format_line((1,) + (0.0,) * 8 + (0, 0, 1 << 32)),
        f"source_obj_idx {1 << 32}"),
    "placement float form": (
        lambda w, out: ostrevane.format_line((1,) + (0.0,) * 8 + (0, 0, 0), floats="hex"),
        "'hex'"),
}


@pytest.mark.parametrize("call, named", BAD_ARGUMENTS.values(), ids=BAD_ARGUMENTS.keys())
def test_a_bad_argument_raises_an_error_naming_it(world, tmp_path, call, named):
    out = tmp_path / "out"
    with pytest.raises(ostrevane.Error) as raised:
        call(world, out)
    check_chain(raised.value)
    # The root cause names the value.
    assert named in raised.value.chain[-1]
    assert not out.exists()


@pytest.mark.parametrize("call", [
    lambda w: w.bake("0xA9B4"),
    lambda w: w.bake(True),
    lambda w: w.bake(0xA9B4, maths=None),
    lambda w: w.bake_area(0xA3AE, 0xAFBA, None),
    lambda w: w.bake_area(0xA3AE, 0xAFBA, "out", jobs=2.0),
    lambda w: ostrevane.format_line((1,) + ("x",) * 8 + (0, 0, 0)),
    lambda w: ostrevane.format_line(5),
], ids=["id text", "id bool", "maths None", "out None", "jobs float", "member text",
        "placement integer"])
def test_an_argument_of_the_wrong_type_raises_type_error(world, call):
    with pytest.raises(TypeError):
        call(world)


def test_an_error_made_in_python_has_an_empty_chain():
    error = ostrevane.Error("made here")
    assert str(error) == "made here" and tuple(error.chain) == ()
    assert issubclass(ostrevane.Error, Exception)
