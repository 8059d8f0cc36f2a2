"""World.bake_area: an area baked into a directory, the same files and manifest as
ostrevane-scenery bake writes, whatever the number of threads."""
import pytest

from conftest import RING, bake_summary, directory_bytes, manifest_rows


@pytest.mark.parametrize("area, jobs, maths, floats", [
    (RING, 1, "system", "six"),
    (RING, 2, "portable", "six"),
    ((0xA8B3, 0xAAB5), 3, "system", "exact"),
    ((0xA9B4, 0xA9B4), None, "portable", "exact"),
])
def test_directory_is_the_tool_bake_byte_for_byte(world, tool_bake, tmp_path, area, jobs, maths,
                                                  floats):
    out = tmp_path / "bake"
    summary = world.bake_area(*area, out, jobs=jobs, maths=maths, floats=floats)
    expected = tool_bake(maths, floats, area)
    assert directory_bytes(out) == directory_bytes(expected)
    rows = manifest_rows(expected)
    assert summary == {
        "manifest": str(out / "manifest.tsv"),
        "text_sha256": rows["all"][1],
        "bits_sha256": rows["all"][2],
        **bake_summary(expected),
    }
    assert summary["placements"] == int(rows["all"][0])


def test_a_second_bake_into_the_directory_leaves_only_its_own_files(world, tool_bake, tmp_path):
    out = tmp_path / "bake"
    world.bake_area(*RING, out, jobs=2)
    world.bake_area(0xA9B4, 0xA9B4, str(out), jobs=1, maths="portable", floats="exact")
    assert directory_bytes(out) == directory_bytes(tool_bake("portable", "exact",
                                                             (0xA9B4, 0xA9B4)))
