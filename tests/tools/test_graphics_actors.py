#!/usr/bin/env python3
"""Checks the actor and interface pictures: every file exists with the
exact pixel size its cut needs (a short sheet makes the whole cut fail to
load), the sheets carry real alpha, and drawing is deterministic.

VSP_DATA_DIR names the built data folder; when it lacks these pictures
they are generated into a temporary folder instead.
"""
import os
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "gfx"))

import numpy as np  # noqa: E402
from PIL import Image  # noqa: E402

import art_actors  # noqa: E402
import art_actors_ui  # noqa: E402

# relative path -> (width, height)
SIZES = {
    "graphics/character/主人公総合.png": (192, 384),
    "graphics/character/ジャンプ総合.png": (96, 192),
    "graphics/character/落下モーション総合.png": (144, 96),
    "graphics/character/待機総合.png": (336, 96),
    "graphics/character/死亡総合.png": (144, 96),
    "graphics/character/HP総合.png": (288, 10),
    "graphics/character/スタミナ総合.png": (432, 10),
    "graphics/character/フィオン総合.png": (192, 384),
    "graphics/character/フィオン死亡総合.png": (144, 96),
    "graphics/character/フィオン構え総合.png": (240, 48),
    "graphics/mob/低級霊1総合.png": (192, 384),
    "graphics/mob/妹総合.png": (192, 384),
    "graphics/mob/妹構え総合.png": (144, 48),
    "graphics/mob/執事総合1.png": (48, 96),
    "graphics/mob/台詞バー.png": (500, 110),
    "graphics/mob/台詞外枠.png": (500, 110),
    "graphics/effect/影.png": (48, 48),
    "graphics/effect/王冠.png": (48, 48),
    "graphics/effect/ダメージエフェクト.png": (48, 48),
    "graphics/effect/アイコン総合.png": (64, 96),
    "graphics/effect/付着した下級霊.png": (48, 48),
    "graphics/weapon/拳銃総合.png": (96, 384),
    "graphics/weapon/サブマシンガン総合.png": (96, 384),
    "graphics/weapon/素手総合.png": (96, 384),
    "graphics/weapon/剣総合.png": (96, 384),
    "graphics/weapon/盾総合.png": (96, 384),
    "graphics/weapon/スナイパーライフル総合.png": (160, 640),
    "graphics/weapon/武器耐久総合.png": (200, 10),
    "graphics/weapon/盾耐久総合.png": (200, 10),
    "graphics/weapon/拳銃弾.png": None,
    "graphics/weapon/サブマシンガン弾.png": None,
    "graphics/weapon/スナイパーライフル弾.png": None,
    "graphics/weapon/リロード警告文.png": None,
    "graphics/weapon/装備武器画面.png": None,
}

# the walk-type sheets: 4 x 8 cells, one row per facing
WALK_SHEETS = ["graphics/character/主人公総合.png", "graphics/character/フィオン総合.png",
               "graphics/mob/低級霊1総合.png", "graphics/mob/妹総合.png"]

_TMP = None


def data_dir():
    global _TMP
    d = os.environ.get("VSP_DATA_DIR")
    if d and all(os.path.exists(os.path.join(d, p)) for p in SIZES):
        return d
    if _TMP is None:
        _TMP = tempfile.TemporaryDirectory()
        art_actors.build(_TMP.name, None)
        art_actors_ui.build(_TMP.name, None)
    return _TMP.name


class PicturesTest(unittest.TestCase):
    def test_every_picture_exists_with_its_cut_size_and_alpha(self):
        d = data_dir()
        for rel, size in SIZES.items():
            with self.subTest(rel):
                im = Image.open(os.path.join(d, rel))
                self.assertEqual(im.mode, "RGBA")
                if size is not None:
                    self.assertEqual(im.size, size)
                self.assertIsNotNone(im.getbbox(), "picture is empty")

    def test_the_modules_write_exactly_the_table(self):
        written = [p[0] for p in art_actors.pictures()] + [p[0] for p in art_actors_ui.pictures()]
        self.assertCountEqual(written, SIZES.keys())

    def test_walk_sheets_have_a_figure_in_every_cell_and_distinct_facings(self):
        d = data_dir()
        for rel in WALK_SHEETS:
            im = Image.open(os.path.join(d, rel))
            rows = []
            for r in range(8):
                cells = [im.crop((c * 48, r * 48, c * 48 + 48, r * 48 + 48)) for c in range(4)]
                for c, cell in enumerate(cells):
                    with self.subTest(rel, row=r, col=c):
                        self.assertIsNotNone(cell.getbbox())
                # the walk frames differ (legs or bob), else the walk would freeze
                self.assertTrue(cells[1].tobytes() != cells[3].tobytes(), (rel, r))
                rows.append(cells[2].tobytes())
            # right/left and the diagonals are mirror pairs, front and back differ
            self.assertTrue(rows[0] != rows[1], rel)
            self.assertTrue(rows[2] != rows[3], rel)

    def test_her_rest_poses_float_and_are_not_the_death_pose(self):
        d = data_dir()
        idle = np.array(Image.open(os.path.join(d, "graphics/character/待機総合.png")))[:, :, 3].astype(int)
        death = np.array(Image.open(os.path.join(d, "graphics/character/死亡総合.png")))[:, :, 3].astype(int)

        def cell(a, row, col):
            return a[row * 48:(row + 1) * 48, col * 48:(col + 1) * 48]

        def bottom(mask):
            return int(np.nonzero(mask.any(axis=1))[0].max())
        for row in (0, 1):
            standing = bottom(cell(idle, row, 1) > 130)
            for col in (5, 6):  # curled up, then asleep: in the air, above her standing feet
                with self.subTest(row=row, frame=col):
                    self.assertLessEqual(bottom(cell(idle, row, col) > 130), standing - 5)
            asleep = cell(idle, row, 6) > 100
            for col in range(3):
                with self.subTest(row=row, death=col):
                    dead = cell(death, row, col) > 100
                    self.assertLess((asleep & dead).sum() / (asleep | dead).sum(), 0.7)

    def test_clinging_ghost_is_small_enough_to_count(self):
        # copies lie 5 to 12 px apart round the host: a ghost much larger
        # than that melts the copies into one cloud
        a = np.array(Image.open(os.path.join(data_dir(), "graphics/effect/付着した下級霊.png")))[:, :, 3]
        ys, xs = np.nonzero(a > 100)
        self.assertLessEqual(xs.max() - xs.min() + 1, 18)
        self.assertLessEqual(ys.max() - ys.min() + 1, 18)

    def test_message_frame_is_open_inside(self):
        im = Image.open(os.path.join(data_dir(), "graphics/mob/台詞外枠.png"))
        alpha = im.getchannel("A")
        # the text lines (y 40..90 of the window, x 10..490) stay clear
        self.assertIsNone(alpha.crop((6, 40, 494, 100)).getbbox())

    def test_drawing_is_deterministic(self):
        subset = ["graphics/character/主人公総合.png", "graphics/mob/低級霊1総合.png",
                  "graphics/effect/アイコン総合.png", "graphics/mob/執事総合1.png"]
        blobs = []
        for _ in range(2):
            with tempfile.TemporaryDirectory() as t:
                art_actors.build(t, None, only=subset)
                art_actors_ui.build(t, None, only=subset)
                blob = {}
                for rel in subset:
                    with open(os.path.join(t, rel), "rb") as f:
                        blob[rel] = f.read()
                blobs.append(blob)
        for rel in subset:
            self.assertTrue(blobs[0][rel] == blobs[1][rel], rel)


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=1).result
    sys.exit(0 if result.wasSuccessful() else 1)
