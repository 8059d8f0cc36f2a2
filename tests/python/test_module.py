"""The module as a whole: its version, and the world's paths as given."""
import os
import pathlib
import sys
import threading
import time

import pytest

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


# Calls of the module that work without the interpreter lock, each given the world, the demo
# world's paths and a directory of its own.
UNLOCKED_CALLS = {
    "World": lambda world, paths, tmp: ostrevane.World(*paths),
    "bake": lambda world, paths, tmp: world.bake(0xA9B4, maths="portable"),
    "bake_area": lambda world, paths, tmp: world.bake_area(0xA9B4, 0xA9B5, tmp, jobs=1),
    "record": lambda world, paths, tmp: world.record(0x13000000),
    "diff": lambda world, paths, tmp: ostrevane.diff(tmp, tmp),
}


@pytest.mark.parametrize("call", UNLOCKED_CALLS.values(), ids=UNLOCKED_CALLS.keys())
def test_other_threads_run_while_the_module_works(world, world_paths, tmp_path, call):
    world.bake_area(0xA9B4, 0xA9B5, tmp_path, jobs=1)
    started = threading.Event()
    seen = threading.Event()
    finished = []

    def work():
        started.set()
        # Until this thread has been seen running, for at most half a minute.
        deadline = time.monotonic() + 30
        while not seen.is_set() and time.monotonic() < deadline:
            call(world, world_paths, tmp_path)
        finished.append(True)

    # With so long a switch interval, the interpreter hands the lock to this thread only when the
    # worker gives it up itself: inside the module's calls.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        worker = threading.Thread(target=work)
        worker.start()
        started.wait()
        ran_meanwhile = not finished
        seen.set()
    finally:
        sys.setswitchinterval(interval)
    worker.join()
    assert ran_meanwhile
    assert finished
