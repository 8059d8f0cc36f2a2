"""What the module's tests share: a demo world written by the build's make-demo-world, and the
build's tools run on it, whose output the module's must equal.

The tools come from the environment CTest gives the tests: OSTREVANE_TEST_DEMO_WORLD_TOOL,
OSTREVANE_TEST_SCENERY_TOOL and OSTREVANE_TEST_DAT_TOOL; the module from PYTHONPATH.
"""
import os
import re
import subprocess

import pytest

# The determinism tool's ring, 13 x 13 landblocks around 0xA9B4: every command's default area.
RING = (0xA3AE, 0xAFBA)


def area_ids(first, last):
    """The landblocks of the rectangle, x (high byte) major, as the tools order them."""
    return [x << 8 | y for x in range(first >> 8, (last >> 8) + 1)
            for y in range(first & 0xFF, (last & 0xFF) + 1)]


def landblock_file_name(landblock):
    return f"0x{landblock:04X}.scenery.jsonl"


def tool(variable):
    path = os.environ.get(variable)
    if not path:
        pytest.fail(f"{variable} does not name the tool (CTest sets it)")
    return path


def run_tool(variable, *arguments):
    return subprocess.run([tool(variable), *map(str, arguments)], capture_output=True, text=True,
                          check=False)


def scenery(*arguments):
    return run_tool("OSTREVANE_TEST_SCENERY_TOOL", *arguments)


def dat(*arguments):
    return run_tool("OSTREVANE_TEST_DAT_TOOL", *arguments)


def reported_error(result):
    """What a tool printed after "Error: " on standard error, without the last line feed."""
    assert result.returncode != 0, result.stderr
    assert "Error: " in result.stderr, result.stderr
    return result.stderr.split("Error: ", 1)[1].removesuffix("\n")


def directory_bytes(directory):
    """Every file of the directory by name, with its bytes."""
    return {entry.name: entry.read_bytes() for entry in directory.iterdir()}


def manifest_rows(directory):
    """The manifest's rows by their first column, each the list of its other columns."""
    text = (directory / "manifest.tsv").read_text()
    return {row.split("\t")[0]: row.split("\t")[1:] for row in text.splitlines()}


def bake_summary(out):
    """The summary line of the tool's bake into `out` (by tool_bake), as numbers."""
    stderr = out.with_name(out.name + ".stderr").read_text()
    found = re.search(r"baked (\d+) landblocks, (\d+) placements in .* s; skipped (\d+) landblock, "
                      r"(\d+) scene and (\d+) model records", stderr)
    assert found, stderr
    landblocks, placements, *skipped = map(int, found.groups())
    return {"landblocks": landblocks, "placements": placements,
            "skipped": dict(zip(("landblock", "scene", "model"), skipped))}


@pytest.fixture(scope="session")
def world_paths(tmp_path_factory):
    """The demo world's portal and cell archives, as the paths given to the module and tools."""
    directory = tmp_path_factory.mktemp("world")
    result = run_tool("OSTREVANE_TEST_DEMO_WORLD_TOOL", directory)
    assert result.returncode == 0, result.stderr
    return str(directory / "client_portal.dat"), str(directory / "client_cell_1.dat")


@pytest.fixture(scope="session")
def world(world_paths):
    import ostrevane
    return ostrevane.World(*world_paths)


@pytest.fixture(scope="session")
def tool_bake(world_paths, tmp_path_factory):
    """ostrevane-scenery bake of an area on one thread, into a directory of its own, made once
    per maths, float form and area."""
    bakes = {}

    def bake(maths="system", floats="six", area=RING):
        key = (maths, floats, area)
        if key not in bakes:
            out = tmp_path_factory.mktemp("tool-bake")
            portal, cell = world_paths
            result = scenery("bake", "--quiet", "--jobs", 1, "--maths", maths, "--floats", floats,
                             "--area", f"0x{area[0]:04X}:0x{area[1]:04X}", "--portal", portal,
                             "--cell", cell, "--out", out)
            assert result.returncode == 0, result.stderr
            out.with_name(out.name + ".stderr").write_text(result.stderr)
            bakes[key] = out
        return bakes[key]

    return bake
