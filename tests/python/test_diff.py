"""ostrevane.diff: two bake directories compared, the dict of ostrevane-scenery diff --json."""
import json

import pytest

import ostrevane
from conftest import scenery

# Each side a bake by its maths and float form; the options of both the module and the tool.
CASES = [
    (("system", "six"), ("system", "six"), {}, []),
    (("system", "six"), ("portable", "six"), {}, []),
    (("system", "exact"), ("portable", "exact"), {}, []),
    (("system", "exact"), ("portable", "exact"), {"max_lines": 3}, ["--max-lines", 3]),
    (("system", "six"), ("portable", "six"), {"trust_manifests": True}, ["--trust-manifests"]),
    (("system", "six"), ("system", "exact"), {}, []),
]


@pytest.mark.parametrize("side_a, side_b, options, tool_options", CASES)
def test_report_is_the_tool_json(world, tool_bake, tmp_path, side_a, side_b, options,
                                 tool_options):
    a = tool_bake(*side_a)
    # B baked by the module, so that equal sides are two directories.
    b = tmp_path / "b"
    world.bake_area(0xA3AE, 0xAFBA, b, maths=side_b[0], floats=side_b[1])
    report = ostrevane.diff(a, b, **options)
    result = scenery("diff", "--json", *tool_options, a, b)
    assert result.returncode in (0, 1), result.stderr
    assert report == json.loads(result.stdout)
    assert report["identical"] == (result.returncode == 0)
    assert report["identical"] == (side_a == side_b)
