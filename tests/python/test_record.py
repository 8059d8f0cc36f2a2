"""World.record: a record of either archive as a dict, the JSON ostrevane-dat show prints."""
import json

import pytest

from conftest import dat

# The kinds of record, each with the archive that holds it and whether an id of it (the low
# 16 bits, else the top byte) marks it.
KINDS = [
    ("region", "portal", lambda id: id == 0x13000000),
    ("scene", "portal", lambda id: id >> 24 == 0x12),
    ("setup", "portal", lambda id: id >> 24 == 0x02 and id & 0xFFFF < 0xFFFE),
    ("gfx", "portal", lambda id: id >> 24 == 0x01 and id & 0xFFFF < 0xFFFE),
    ("landblock", "cell", lambda id: id & 0xFFFF == 0xFFFF),
    ("landblock-info", "cell", lambda id: id & 0xFFFF == 0xFFFE),
]


def archive_ids(path):
    """The ids of the archive's files, as ostrevane-dat list prints them first on each line."""
    result = dat("list", path)
    assert result.returncode == 0, result.stderr
    return [int(line.split()[0], 16) for line in result.stdout.splitlines()]


@pytest.mark.parametrize("kind, archive, marks", KINDS)
def test_a_record_of_each_kind_is_what_show_prints(world, world_paths, kind, archive, marks):
    path = dict(zip(("portal", "cell"), world_paths))[archive]
    ids = [id for id in archive_ids(path) if marks(id)]
    assert ids, f"the demo world holds no {kind} record"
    for id in (ids[0], ids[-1]):
        shown = dat("show", path, f"0x{id:08X}")
        assert shown.returncode == 0, shown.stderr
        record = world.record(id)
        assert record == json.loads(shown.stdout)
        assert record == world.record(id, kind=kind)
