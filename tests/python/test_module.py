"""The module as a whole: its version, and the world's paths as given."""
import os
import pathlib

import ostrevane
from conftest import scenery


def test_version_is_the_tools_version():
    result = scenery("--version")
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[0] == f"ostrevane-scenery {ostrevane.__version__}"


def test_the_world_keeps_its_paths_as_given(world_paths):
    portal, cell = world_paths
    for given in ((portal, cell), (pathlib.Path(portal), pathlib.Path(cell)),
                  (os.fsencode(portal), os.fsencode(cell))):
        world = ostrevane.World(*given)
        assert (world.portal, world.cell) == (portal, cell)
