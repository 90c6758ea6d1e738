"""The shipped mansion passes the map validator; small breaks of it fail
with the cell named. Also checks the built layer files when VSP_DATA_DIR
points at a built data folder."""
import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "map"))

import mapsrc  # noqa: E402
import validate  # noqa: E402

SHIPPED = mapsrc.load(os.path.join(ROOT, "content", "map"))


def problems(m, rule):
    return [p for p in validate.validate(m) if p.rule == rule]


class ShippedMap(unittest.TestCase):
    def test_passes_every_rule(self):
        self.assertEqual([str(p) for p in validate.validate(SHIPPED)], [])

    def test_built_files_match_the_sources(self):
        data = os.environ.get("VSP_DATA_DIR")
        if not data or not os.path.isdir(os.path.join(data, "excel", "map")):
            self.skipTest("no built data folder")
        sys.path.insert(0, os.path.join(ROOT, "tools", "tables"))
        import tablelib
        for layer, name in (("ml", "ストーリー用初期マップ.csv"), ("rl", "ストーリー用初期道マップ.csv"),
                            ("cl", "ストーリー用初期キャラクターマップ.csv")):
            path = os.path.join(data, "excel", "map", name)
            self.assertEqual(tablelib.check_map_file(path), [])
            with open(path, "rb") as f:
                raw = f.read()
            self.assertEqual(raw.count(b"\r\n"), 800)
            self.assertEqual(mapsrc.read_layer_file(path), getattr(SHIPPED, layer))


class BrokenMap(unittest.TestCase):
    def broken(self, *changes):
        m = SHIPPED.copy()
        for layer, c, r, l, v in changes:
            m.set(layer, c, r, l, v)
        return m

    def test_breaks_are_reported_with_their_cell(self):
        cases = [
            # a missing pad: both pads beside Matsu in the pantry
            ("pad", [("cl", 10, 3, 8, 0), ("cl", 9, 2, 8, 0)], (10, 2, 7)),
            # an open flame lane: a gap in room A's stop line on level 7
            ("flame-lane", [("cl", 3, 36, 7, 0)], (3, 28, 7)),
            # a floor without headroom: a floor tile above the hall floor
            ("headroom", [("ml", 30, 30, 7, 2)], (30, 30, 8)),
            # a weapon pickup in the story map
            ("char-code", [("cl", 30, 30, 8, 3)], (30, 30, 8)),
            # the iron bars missing
            ("iron-bars", [("cl", 21, 21, 7, 0)], (21, 21, 7)),
            # a pad in Claudia's carpeted room on a patch of wood
            ("room-floor", [("ml", 34, 2, 4, 2)], (34, 2, 4)),
        ]
        for rule, changes, cell in cases:
            with self.subTest(rule=rule):
                found = problems(self.broken(*changes), rule)
                self.assertTrue(found, rule)
                self.assertIn(cell, [p.cell for p in found])
                self.assertIn("(%d,%d,%d)" % cell, " ".join(str(p) for p in found))

    def test_a_fifth_npc_is_too_many(self):
        found = problems(self.broken(("cl", 30, 30, 7, 121), ("cl", 31, 30, 7, 122)), "npc-count")
        self.assertEqual(len(found), 1)
        self.assertIsNotNone(found[0].cell)

    def test_road_leg_through_a_wall(self):
        # a wall across the parlour between the two doors Fion walks through
        found = problems(self.broken(("ml", 36, 16, 7, 107)), "road")
        self.assertIn((36, 16, 7), [p.cell for p in found])

    def test_warp_landing_must_be_nearest(self):
        # a stray stair destination nearer than the intended landing
        m = self.broken(("rl", 24, 21, 10, 5))
        m2 = self.broken(("rl", 23, 21, 10, 5))
        self.assertTrue(problems(m2, "road"))
        self.assertEqual([str(p) for p in problems(m, "road-order")], [])

    def test_staircase_needs_headroom(self):
        # close the stairwell above the grand stair's top step
        found = problems(self.broken(("ml", 32, 23, 4, 2), ("ml", 31, 23, 4, 2), ("ml", 30, 23, 4, 2)),
                         "staircase")
        self.assertTrue(any("level 8" in p.message for p in found))


class RoomFloors(unittest.TestCase):
    # Two rooms on a wooden storey (floor-code 2): a carpeted room (whose
    # carpet has a dark border along the walls) with a wooden strip to the
    # north, and a room with no plain floor at all, joined by a door.
    PLAN = [
        "#########",
        "#.......#",
        "#,,,,,,,#",
        "#,,,,,,,#",
        "#,,p,,,k#",
        "#,,,,,,,#",
        "##D######",
        "#pk@#####",
        "#########",
    ]

    def compile(self):
        legend = mapsrc.read_legend(os.path.join(ROOT, "content", "map", "legend.txt"))
        plan = [row.ljust(mapsrc.W) for row in self.PLAN] + [" " * mapsrc.W] * (mapsrc.H - len(self.PLAN))
        head = {"legend": legend, "floor": 8, "space": (5, 7), "floor_code": 2}
        m = mapsrc.Map()
        mapsrc.apply_plan(head, plan, "fixture", 0, m)
        return m

    def test_objects_lie_on_the_floor_of_their_room(self):
        m = self.compile()
        cases = [((3, 4), 4, "pad in the carpet"), ((7, 4), 11, "chest against the wall: the border"),
                 ((2, 6), 11, "door: the nearest floor on either side"),
                 ((1, 7), 2, "a room with no plain floor: the storey's floor"),
                 ((1, 1), 2, "plain floor keeps its own code")]
        for (c, r), want, what in cases:
            with self.subTest(what):
                self.assertEqual(m.get("ml", c, r, 8), want)
        self.assertEqual(problems(m, "room-floor"), [])

    def test_validator_reports_a_patch_under_an_object(self):
        m = self.compile()
        m.set("ml", 3, 4, 8, 2)     # the pad on wood, as the old compiler gave it
        m.set("ml", 1, 1, 8, 1)     # a plain floor cell may differ: not reported
        self.assertEqual([p.cell for p in problems(m, "room-floor")], [(3, 4, 8)])


if __name__ == "__main__":
    unittest.main()
