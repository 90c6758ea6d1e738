#!/usr/bin/env python3
"""Checks the world pictures (map tiles, backgrounds, title screens, traps,
bullets): every file exists with its exact pixel size, the empty tile is
fully transparent, screens are opaque, the facings and states a player must
tell apart really differ, and drawing is deterministic.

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

import art_world_map  # noqa: E402
import art_world_screens  # noqa: E402

# the 177 catalogue pictures plus the sister's diary icon, all 48 x 48
MAP_TILES = """
空白 タイル1 壁2 床1 壁1 床2 絨毯1 床スイッチ1 サイド床スイッチ1 押された床スイッチ1 サイド押された床スイッチ1
霊床スイッチ1 サイド霊床スイッチ1 押された霊床スイッチ1 サイド押された霊床スイッチ1 回転スイッチ1 押された回転スイッチ1 絨毯2
畳1 畳2 畳3 スイッチ右 サイドスイッチ右 スイッチ左 サイドスイッチ左 スイッチ上 スイッチ下 サイドスイッチ上 サイドスイッチ下
押されたスイッチ右 サイド押されたスイッチ右 押されたスイッチ左 サイド押されたスイッチ左 押されたスイッチ上 押されたスイッチ下
サイド押されたスイッチ上 サイド押されたスイッチ下 番兵 ブロック1 サイドブロック1 箪笥1 サイド箪笥1 サイド箪笥縦1 テーブル右1
サイドテーブル右1 テーブル左1 サイドテーブル左1 テーブル中1 サイドテーブル中1 サイド壁3 サイド壁4 壷1 サイド壷1
サイド壷縦1 トップ柵1 サイド柵1 サイド柵縦1 トップ柵2 イス1 サイドイス2 サイドイス縦2 イス2 サイドイス縦1 イス3
サイドイス1 イス4 サイド窓1 地下壁 本棚 サイド本棚上縦 サイド本棚上 本棚2 サイド本棚上縦3 サイド本棚上2 本棚3
サイド本棚下縦 サイド本棚下 サイド本棚下縦3 サイド本棚下2 机左上 サイド机左 サイド机左縦 机上 サイド机中央 サイド机中央縦
机右上 サイド机右 机左下 サイド机右縦 机下 机右下 椅子 サイド椅子 サイド椅子縦 棺1 サイド棺1 サイド棺縦 棺2 サイド棺2
玄関扉1 玄関扉2 玄関扉3 玄関扉4 武器庫拳銃 武器庫剣盾 武器庫サブマシンガン 武器庫スナイパーライフル アイテムハート アイテム肉
アイテム剣 アイテム盾 アイテム靴 アイテム本1 アイテム本2 アイテムドリンク1 アイテムドリンク2 梯子1 サイド梯子 サイド梯子縦
梯子1_2 ランタン ランタン2 ランタン3 消えてるランタン ダークマター ダークマター2 ダークマター3 ダークマター4 額縁1
サイド額縁縦1 ドア1 サイドドア1 サイドドア縦1 開いたドア1 開いたサイドドア縦1 ドア2 サイドドア2 開いたドア2
開いたサイドドア2 銃座1 サイド銃座1 サイド銃座縦1 銃座2 サイド銃座縦3 銃座3 サイド銃座3 銃座4 霊壁1 サイド霊壁1
霊壁1_2 霊レバー1 霊サイドレバー1 霊サイドレバー縦1 霊押されたレバー1 霊押されたサイドレバー1 霊押されたサイドレバー縦1
鉄格子 サイド鉄格子 鉄格子2 執事2 執事横2 執事横 執事後ろ 館主 館主横2 館主横 館主後ろ 囚人 メモ1 サイドメモ1
トロフィー1 霊鍵1 鈴 自分の日記 父の日記 花束 サイド花束 妹の日記
""".split()

SIZES = {f"graphics/map/{n}.png": (48, 48) for n in MAP_TILES}
SIZES.update({
    "graphics/background/タイトル背景1.png": (640, 480),
    "graphics/background/タイトル背景2.png": (640, 480),
    "graphics/background/背景.png": (640, 480),
    "graphics/background/サイドビュー背景.png": (640, 480),
    "graphics/background/メモ用紙.png": (500, 480),
    "graphics/title/タイトル暗幕用.png": (640, 480),
    "graphics/title/キーコンフィグ暗幕用.png": (320, 240),
    "graphics/title/枠線.png": (640, 480),
    "graphics/gimmick/つり天井トップ.png": (48, 48),
    "graphics/gimmick/つり天井.png": (48, 48),
    "graphics/bullet/拳銃の弾総合.png": (384, 48),
    "graphics/bullet/サブマシンガンの弾総合.png": (384, 48),
    "graphics/bullet/スナイパーライフルの弾総合.png": (384, 48),
})
for _k in range(1, 5):
    SIZES[f"graphics/background/星{_k}.png"] = (48, 48)
    SIZES[f"graphics/background/流れ星{_k}.png"] = (48, 48)
for _k in range(1, 4):
    SIZES[f"graphics/gimmick/炎{_k}.png"] = (48, 48)

OPAQUE = ["graphics/background/タイトル背景1.png", "graphics/background/タイトル背景2.png",
          "graphics/background/背景.png", "graphics/background/サイドビュー背景.png",
          "graphics/title/タイトル暗幕用.png"]


def build_into(folder, names=None):
    art_world_map.build(folder, None, names)
    art_world_screens.build(folder, None, names)


def data_dir():
    d = os.environ.get("VSP_DATA_DIR")
    if d and all(os.path.exists(os.path.join(d, p)) for p in SIZES):
        return d
    tmp = tempfile.mkdtemp(prefix="vsp_world_")
    build_into(tmp)
    return tmp


DATA = None


def load(rel):
    return np.array(Image.open(os.path.join(DATA, rel)).convert("RGBA"))


def centroid(a, mask):
    ys, xs = np.nonzero(mask)
    assert len(xs), "no matching pixels"
    return xs.mean() - (a.shape[1] - 1) / 2, ys.mean() - (a.shape[0] - 1) / 2


class WorldPictures(unittest.TestCase):
    def test_every_file_has_its_size_and_alpha(self):
        self.assertEqual(len(MAP_TILES), 178)
        for rel, size in SIZES.items():
            with self.subTest(rel):
                path = os.path.join(DATA, rel)
                self.assertTrue(os.path.exists(path))
                with Image.open(path) as im:
                    self.assertEqual(im.size, size)
                    self.assertEqual(im.mode, "RGBA")

    def test_look_alike_names_use_the_right_characters(self):
        for n in ("壷1", "サイド壷1", "サイド壷縦1"):
            self.assertIn("\u58f7", n)
            self.assertIn(n, MAP_TILES)
        for n in ("梯子1_2", "霊壁1_2"):
            self.assertIn(n, MAP_TILES)

    def test_empty_tile_is_fully_transparent(self):
        self.assertEqual(load("graphics/map/空白.png")[:, :, 3].max(), 0)

    def test_screens_are_opaque_and_overlays_transparent(self):
        for rel in OPAQUE:
            with self.subTest(rel):
                self.assertEqual(load(rel)[:, :, 3].min(), 255)
        self.assertLess(load("graphics/title/タイトル暗幕用.png")[:, :, :3].max(), 24)
        lines = load("graphics/title/枠線.png")[:, :, 3]
        for (x, y), want in (((160, 120), 0), ((480, 360), 0), ((320, 100), 255),
                             ((100, 240), 255), ((0, 10), 255), ((639, 470), 255)):
            with self.subTest(x=x, y=y):
                self.assertEqual(lines[y, x], want)
        for k in range(1, 5):
            for rel in (f"graphics/background/星{k}.png", f"graphics/background/流れ星{k}.png"):
                a = load(rel)[:, :, 3]
                self.assertEqual(a[0, 0] + a[0, 47] + a[47, 0] + a[47, 47], 0, rel)
        # the window panes are see-through so the night sky shows behind them
        self.assertEqual(load("graphics/map/サイド窓1.png")[10, 14, 3], 0)

    def test_stars_shine_through_the_window_glass(self):
        # the side view draws a star on the same cell as each window, so
        # every pixel of a still star must fall on clear glass, not on the
        # frame (the streaks of a shooting star may pass behind it)
        glass = load("graphics/map/サイド窓1.png")[:, :, 3] == 0
        stills = [f"graphics/background/星{k}.png" for k in range(1, 5)] + ["graphics/background/流れ星1.png"]
        for rel in stills:
            with self.subTest(rel):
                star = load(rel)[:, :, 3] > 0
                self.assertTrue(star.any())
                self.assertTrue(glass[star].all(), "part of the star is hidden by the window frame")

    def test_stars_are_stars_and_the_shooting_star_falls(self):
        # a star shines from a round heart, not only along a cross: the
        # whole 3 x 3 middle is lit in every frame of the twinkle
        for k in range(1, 5):
            with self.subTest(k=k):
                self.assertGreaterEqual(load(f"graphics/background/星{k}.png")[23:26, 23:26, 3].min(), 220)
        self.assertTrue(np.array_equal(load("graphics/background/流れ星1.png"), load("graphics/background/星1.png")))

        def head(k):  # the brightest point of a frame
            a = load(f"graphics/background/流れ星{k}.png").astype(int)
            y, x = np.unravel_index((a[:, :, :3].sum(axis=2) * a[:, :, 3]).argmax(), a.shape[:2])
            return x, y
        # it breaks loose and falls toward the lower left, as the long streak
        # of frame 2, and has burnt out in frame 3
        (x0, y0), (x1, y1), (x2, y2) = head(1), head(2), head(3)
        self.assertTrue(x2 < x1 < x0 and y2 > y1 > y0, (head(1), head(2), head(3)))
        xs = np.nonzero((load("graphics/background/流れ星3.png")[:, :, 3] > 60).any(axis=0))[0]
        self.assertGreaterEqual(xs.max() - xs.min(), 20)
        self.assertLess(load("graphics/background/流れ星4.png")[:, :, 3].max(), 160)

    def test_turret_shot_reads_as_a_ball_flying_ahead_of_its_trail(self):
        sheet = load("graphics/bullet/拳銃の弾総合.png").astype(int)
        yy, xx = np.mgrid[0:48, 0:48]
        for d in range(8):
            with self.subTest(cell=d):
                c = sheet[:, d * 48:(d + 1) * 48]
                alpha = c[:, :, 3]
                hot = (c[:, :, 0] > 240) & (c[:, :, 1] > 200) & (alpha > 200)
                self.assertGreater(int(hot.sum()), 40)  # a white-hot core several pixels wide
                ahead = np.array([(xx * hot).sum() / hot.sum() - (xx * alpha).sum() / alpha.sum(),
                                  (yy * hot).sum() / hot.sum() - (yy * alpha).sum() / alpha.sum()])
                direction = np.array([np.cos(np.radians(45 * d)), -np.sin(np.radians(45 * d))])
                self.assertGreater(float(ahead @ direction), 2.0)

    def test_turrets_point_where_their_code_says(self):
        # the red muzzle ring must sit on the side the gun faces
        cases = {"銃座1": (1, 0), "銃座2": (0, 1), "銃座3": (-1, 0), "銃座4": (0, -1),
                 "サイド銃座1": (1, 0), "サイド銃座3": (-1, 0)}
        for name, (dx, dy) in cases.items():
            with self.subTest(name):
                a = load(f"graphics/map/{name}.png").astype(int)
                red = (a[:, :, 0] > 150) & (a[:, :, 1] < 80) & (a[:, :, 3] > 0)
                cx, cy = centroid(a, red)
                if dx:
                    self.assertGreater(cx * dx, 10)
                if dy:
                    self.assertGreater(cy * dy, 10)
        # toward the viewer shows an open bore (dark centre), away does not
        toward = load("graphics/map/サイド銃座縦3.png").astype(int)
        away = load("graphics/map/サイド銃座縦1.png").astype(int)
        self.assertLess(toward[21:28, 20:27, :3].sum(axis=2).mean(), 60)
        self.assertGreater(away[21:28, 20:27, :3].sum(axis=2).mean(), 60)

    def test_states_differ_visibly(self):
        def bright_warm(name):
            a = load(f"graphics/map/{name}.png").astype(int)
            return int(((a[:, :, 0] > 230) & (a[:, :, 1] > 150) & (a[:, :, 2] < 150)
                        & (a[:, :, 3] > 200)).sum())
        for lit in ("ランタン", "ランタン2", "ランタン3"):
            self.assertGreater(bright_warm(lit), 20, lit)
        self.assertEqual(bright_warm("消えてるランタン"), 0)
        pairs = [("ドア1", "開いたドア1"), ("ドア2", "開いたドア2"),
                 ("サイドドア1", "開いたサイドドア2"), ("床スイッチ1", "押された床スイッチ1"),
                 ("霊レバー1", "霊押されたレバー1"), ("スイッチ右", "押されたスイッチ右"),
                 ("ダークマター", "ダークマター2"), ("ランタン", "ランタン2")]
        for a, b in pairs:
            with self.subTest(a=a, b=b):
                diff = np.abs(load(f"graphics/map/{a}.png").astype(int)
                              - load(f"graphics/map/{b}.png").astype(int)).sum(axis=2)
                self.assertGreater(int((diff > 60).sum()), 20)

    def test_drawing_is_deterministic(self):
        subset = ["壁2", "ランタン", "ダークマター3", "執事2", "机左上", "玄関扉2",
                  "タイトル背景1", "メモ用紙", "拳銃の弾総合", "炎2"]
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            build_into(a, subset)
            build_into(b, subset)
            files = []
            for root, _, fs in os.walk(a):
                files += [os.path.relpath(os.path.join(root, f), a) for f in fs]
            self.assertEqual(len(files), len(subset))
            for rel in files:
                with open(os.path.join(a, rel), "rb") as fa, open(os.path.join(b, rel), "rb") as fb:
                    self.assertEqual(fa.read(), fb.read(), rel)


if __name__ == "__main__":
    DATA = data_dir()
    result = unittest.main(exit=False).result
    sys.exit(0 if result.wasSuccessful() else 1)
