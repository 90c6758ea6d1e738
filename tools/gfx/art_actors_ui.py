#!/usr/bin/env python3
"""Interface and effect pictures that go with the actors: the talking
portrait of the butler, the message window (fill and frame), the shadow,
the emote icons, the gauges, the crown and damage flash, and the weapon
sheets (loaded by the game but never drawn; they are kept small and tidy
at their exact cut sizes).

Run standalone with --out <data dir> --review <review dir>.
"""
import argparse
import math
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)

import style as S  # noqa: E402
import art_actors as A  # noqa: E402

C = S.CELL
hexc = S.hexc


# --- the portrait butler ----------------------------------------------------
def portrait(mouth_open):
    """The butler Adolf painted in a gilded frame, one 48 x 48 cell."""
    img = S.canvas()
    # canvas of the painting: dark burgundy, lighter behind the head
    S.rect(img, (6, 3, 41, 44), S.WALLPAPER_DARK)
    S.ellipse(img, (10, 6, 37, 36), S.WALLPAPER)
    # tailcoat and shoulders
    coat, coat_l = hexc("#1a1a24"), hexc("#34344a")
    S.poly(img, [(9, 44), (12, 32), (19, 28), (29, 28), (36, 32), (39, 44)], coat)
    S.line(img, [(12, 33), (18, 29)], coat_l)
    # white shirt front and the black bow tie
    S.poly(img, [(20, 29), (28, 29), (26, 44), (22, 44)], hexc("#e8e8f0"))
    S.poly(img, [(20, 30), (24, 32), (20, 34)], S.OUTLINE)
    S.poly(img, [(28, 30), (24, 32), (28, 34)], S.OUTLINE)
    for y in (37, 41):
        S.px(img, 24, y, hexc("#9a9aa8"))
    # neck and head
    skin, skin_d = hexc("#e6c2a4"), hexc("#b48c70")
    S.rect(img, (22, 25, 26, 29), skin_d)
    S.ellipse(img, (17, 11, 31, 27), skin)
    S.ellipse(img, (27, 13, 31, 26), skin_d)
    # grey hair, combed back, grey side whiskers
    grey, grey_l, grey_d = hexc("#a8a8b4"), hexc("#dadae4"), hexc("#6a6a78")
    S.poly(img, [(16, 18), (17, 11), (21, 8), (28, 8), (32, 11), (32, 18), (30, 14), (24, 12), (18, 14)], grey)
    S.line(img, [(20, 10), (27, 9)], grey_l)
    S.rect(img, (16, 17, 17, 23), grey_d)
    S.rect(img, (31, 17, 32, 23), grey_d)
    # eyes with a faint ghostly glint, eyebrows, moustache
    for x in (20, 27):
        S.line(img, [(x - 1, 16), (x + 1, 16)], grey_d)
        S.rect(img, (x, 18, x + 1, 19), S.OUTLINE)
        S.px(img, x + 1, 18, S.GHOST)
    S.line(img, [(21, 22), (27, 22)], grey)
    if mouth_open:
        S.rect(img, (22, 23, 26, 25), hexc("#4a1418"))
        S.line(img, [(23, 23), (25, 23)], hexc("#f0f0f0"))
    else:
        S.line(img, [(22, 24), (26, 24)], hexc("#6a3a30"))
    # the gilded frame: 3 px, light top-left, dark bottom-right, studs
    S.frame(img, (3, 0, 44, 47), S.GOLD, width=3)
    S.line(img, [(4, 1), (43, 1)], S.GOLD_LIGHT)
    S.line(img, [(4, 1), (4, 46)], S.GOLD_LIGHT)
    S.line(img, [(5, 46), (43, 46)], S.GOLD_DARK)
    S.line(img, [(43, 2), (43, 46)], S.GOLD_DARK)
    S.frame(img, (5, 2, 42, 45), S.GOLD_DARK)
    for (x, y) in ((4, 1), (43, 1), (4, 46), (43, 46), (24, 1), (24, 46)):
        S.px(img, x, y, S.FLAME_CORE)
    S.frame(img, (2, 0, 45, 47), S.OUTLINE)
    return img


def portrait_sheet():
    out = S.canvas(48, 96)
    out.alpha_composite(portrait(False), dest=(0, 0))
    out.alpha_composite(portrait(True), dest=(0, 48))
    return out


# --- message window ---------------------------------------------------------
BAR_W, BAR_H = 500, 110


def message_bar():
    """Dark panel under the text; the game draws it at alpha 150."""
    a = np.zeros((BAR_H, BAR_W, 4), np.uint8)
    top, bot = np.array(S.NAVY[:3], np.float32), np.array(S.NIGHT[:3], np.float32)
    for y in range(BAR_H):
        t = y / (BAR_H - 1)
        a[y, :, :3] = (top * (1 - t) + bot * t).astype(np.uint8)
    a[:, :, 3] = 235
    # rounded corners
    yy, xx = np.mgrid[0:BAR_H, 0:BAR_W]
    for (cx, cy, sx, sy) in ((4, 4, -1, -1), (BAR_W - 5, 4, 1, -1),
                             (4, BAR_H - 5, -1, 1), (BAR_W - 5, BAR_H - 5, 1, 1)):
        corner = ((xx - cx) * sx > 0) & ((yy - cy) * sy > 0) & \
            (((xx - cx) ** 2 + (yy - cy) ** 2) > 16)
        a[corner] = 0
    return Image.fromarray(a, "RGBA")


def message_frame():
    """Border and name plate, transparent inside. The name is written at
    (10, 10) and the two lines at (10, 40) and (10, 70) in a 20 px font, so
    the border stays within 3 px of the edge (inner width 494)."""
    img = S.canvas(BAR_W, BAR_H)
    W, H = BAR_W - 1, BAR_H - 1
    S.frame(img, (0, 0, W, H), S.OUTLINE)
    S.frame(img, (1, 1, W - 1, H - 1), S.GOLD)
    S.line(img, [(2, 2), (W - 2, 2)], S.GOLD_DARK)
    S.line(img, [(2, 2), (2, H - 2)], S.GOLD_DARK)
    S.line(img, [(1, 1), (W - 1, 1)], S.GOLD_LIGHT)
    # cut the corners round to match the panel
    for (x, y) in ((0, 0), (W, 0), (0, H), (W, H)):
        S.px(img, x, y, S.TRANSPARENT)
    # corner ornaments: small gold diamonds set into the border
    for (x, y) in ((5, 5), (W - 5, 5), (5, H - 5), (W - 5, H - 5)):
        S.poly(img, [(x, y - 2), (x + 2, y), (x, y + 2), (x - 2, y)], S.GOLD, outline=S.GOLD_DARK)
    # name plate: a gold rule under the name that fades out to the right,
    # with a cyan ghost-light stone at its start
    for x in range(8, 190):
        t = (x - 8) / 182.0
        S.px(img, x, 35, S.with_alpha(S.GOLD, int(255 * (1 - t) ** 0.8)))
        S.px(img, x, 36, S.with_alpha(S.GOLD_DARK, int(200 * (1 - t) ** 0.8)))
    S.poly(img, [(8, 33), (10, 35), (8, 37), (6, 35)], S.GHOST, outline=S.OUTLINE)
    return img


# --- effects ----------------------------------------------------------------
def shadow():
    """Soft dark ellipse; the game stretches it 5 px below the actor's cell,
    so its centre sits low where the feet are."""
    yy, xx = np.mgrid[0:C, 0:C].astype(np.float32)
    d = np.sqrt(((xx + 0.5 - 24) / 15.0) ** 2 + ((yy + 0.5 - 39) / 5.5) ** 2)
    alpha = np.clip(1.0 - d, 0, 1) ** 0.6 * 220
    a = np.zeros((C, C, 4), np.uint8)
    a[:, :, :3] = S.BLACK[:3]
    # quantise the falloff into a few steps so it stays crisp
    a[:, :, 3] = (np.round(alpha / 44) * 44).clip(0, 220).astype(np.uint8)
    return Image.fromarray(a, "RGBA")


def crown():
    img = S.canvas()
    S.poly(img, [(10, 34), (10, 16), (17, 25), (24, 12), (31, 25), (38, 16), (38, 34)], S.GOLD)
    S.rect(img, (10, 31, 38, 36), S.GOLD_DARK)
    S.line(img, [(10, 31), (38, 31)], S.GOLD_LIGHT)
    for x, c in ((15, S.CARPET_LIGHT), (24, S.GHOST), (33, S.CARPET_LIGHT)):
        S.ellipse(img, (x - 2, 32, x + 2, 36), c)
    for (x, y) in ((10, 16), (24, 12), (38, 16)):
        S.ellipse(img, (x - 2, y - 2, x + 2, y + 2), S.FLAME_CORE)
    S.line(img, [(14, 22), (14, 30)], S.GOLD_LIGHT)
    return S.outline(img)


def damage_flash():
    img = S.canvas()
    pts = []
    for i in range(16):
        r = 20 if i % 2 == 0 else 8
        a = math.radians(i * 22.5 + 11)
        pts.append((24 + r * math.cos(a), 24 + r * math.sin(a)))
    S.poly(img, pts, S.FLAME_OUT)
    inner = [(24 + (x - 24) * 0.6, 24 + (y - 24) * 0.6) for x, y in pts]
    S.poly(img, inner, S.FLAME_MID)
    S.ellipse(img, (19, 19, 29, 29), S.FLAME_CORE)
    S.ellipse(img, (22, 22, 26, 26), S.WHITE)
    return S.outline(img)


# --- emote icons --------------------------------------------------------------
BANG = [".###.", ".###.", ".###.", ".###.", "..#..", "..#..", ".....", ".###.", ".###."]
DROP = ["..#..", ".###.", ".###.", "#####", "#####", ".###."]
QUERY = [".####.", "##..##", "....##", "...##.", "..##..", "..##..", "......", "..##..", "..##.."]


def _glyph(img, rows, x0, y0, col):
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch == "#":
                S.px(img, x0 + i, y0 + j, col)


def _bubble(c, dy=0):
    """A small speech bubble filling the cell, its tail at the bottom left:
    the marks inside read on any floor or wall behind the actor."""
    S.rect(c, (2, 1 + dy, 13, 11 + dy), S.WHITE)
    S.rect(c, (1, 2 + dy, 14, 10 + dy), S.WHITE)
    S.rect(c, (3, 12 + dy, 5, 12 + dy), S.WHITE)
    S.px(c, 3, 13 + dy, S.WHITE)


def emote_icons():
    out = S.canvas(64, 96)
    for frame in range(4):
        cells = {}
        # row 0: "..." with the dots lighting up one after the other
        c = S.canvas(16, 16)
        _bubble(c)
        for k in range(3):
            lit = k <= frame if frame < 3 else True
            col = S.NAVY if lit else S.MOON
            y = 6 if not (frame == 3 and k == 1) else 5
            S.rect(c, (3 + k * 4, y, 4 + k * 4, y + 1), col)
        cells[0] = c
        # row 1: "!" that pops up and settles
        c = S.canvas(16, 16)
        dy = (-1, 0, -1, 0)[frame]
        _bubble(c, dy)
        _glyph(c, BANG, 5, 2 + dy, S.FLAME_OUT)
        _glyph(c, BANG[:3], 5, 2 + dy, S.FLAME_MID)
        cells[1] = c
        # row 2: "?" swaying from side to side
        c = S.canvas(16, 16)
        dx = (0, 1, 0, -1)[frame]
        _bubble(c)
        _glyph(c, QUERY, 5 + dx, 2, S.GHOST_DEEP)
        _glyph(c, QUERY[:2], 5 + dx, 2, S.NAVY)
        cells[2] = c
        # row 4: sweat drops sliding down
        c = S.canvas(16, 16)
        for k, (x, y0) in enumerate(((2, 1), (9, 4))):
            y = y0 + (frame * 2 + k * 3) % 6
            _glyph(c, DROP, x, y, S.GHOST)
            S.px(c, x + 1, y + 3, S.WHITE)
        cells[4] = c
        for row, cell in cells.items():
            out.alpha_composite(S.outline(cell), dest=(frame * 16, row * 16))
    return out


# --- gauges -------------------------------------------------------------------
def gauge(cell_w, cell_h, fills):
    """Cell 0 is the empty frame, the following cells the fills."""
    out = S.canvas(cell_w * (1 + len(fills)), cell_h)
    fr = S.canvas(cell_w, cell_h)
    S.rect(fr, (0, 0, cell_w - 1, cell_h - 1), S.OUTLINE)
    S.rect(fr, (1, 1, cell_w - 2, cell_h - 2), S.NIGHT)
    S.frame(fr, (1, 1, cell_w - 2, cell_h - 2), S.GOLD_DARK)
    S.line(fr, [(1, 1), (cell_w - 2, 1)], S.GOLD)
    out.alpha_composite(fr, dest=(0, 0))
    for i, col in enumerate(fills):
        f = S.canvas(cell_w, cell_h)
        S.rect(f, (2, 2, cell_w - 3, cell_h - 3), col)
        S.line(f, [(2, 2), (cell_w - 3, 2)], S.shade(col, 1.35))
        S.line(f, [(2, cell_h - 3), (cell_w - 3, cell_h - 3)], S.shade(col, 0.6))
        out.alpha_composite(f, dest=((i + 1) * cell_w, 0))
    return out


# --- weapons (never drawn) ---------------------------------------------------------
def _gun(img, length, body, barrel_w=2, stock=False):
    """A gun lying along +x, centred on the cell."""
    cx, cy = img.width // 2, img.height // 2
    x0 = cx - length // 2
    S.rect(img, (x0 + 4, cy - barrel_w // 2 - 1, x0 + length, cy + barrel_w // 2 - 1), S.IRON)
    S.rect(img, (x0, cy - 3, x0 + length // 2, cy + 1), body)
    S.rect(img, (x0 + 2, cy + 1, x0 + 5, cy + 6), S.WOOD_DARK)
    if stock:
        S.poly(img, [(x0 - 8, cy - 2), (x0, cy - 3), (x0, cy + 2), (x0 - 8, cy + 5)], S.WOOD)
    S.line(img, [(x0 + 4, cy - barrel_w // 2 - 1), (x0 + length, cy - barrel_w // 2 - 1)], S.IRON_LIGHT)


def _sword(img):
    cx, cy = img.width // 2, img.height // 2
    S.rect(img, (cx - 4, cy - 1, cx + 14, cy + 1), S.IRON_LIGHT)
    S.line(img, [(cx - 4, cy), (cx + 14, cy)], S.WHITE)
    S.rect(img, (cx - 6, cy - 4, cx - 5, cy + 4), S.GOLD)
    S.rect(img, (cx - 12, cy - 1, cx - 7, cy + 1), S.WOOD_DARK)


def _shield(img):
    cx, cy = img.width // 2, img.height // 2
    S.poly(img, [(cx - 7, cy - 9), (cx + 7, cy - 9), (cx + 7, cy + 2), (cx, cy + 10), (cx - 7, cy + 2)], S.WOOD)
    S.poly(img, [(cx - 5, cy - 7), (cx + 5, cy - 7), (cx + 5, cy + 1), (cx, cy + 7), (cx - 5, cy + 1)], S.CARPET)
    S.line(img, [(cx, cy - 7), (cx, cy + 7)], S.GOLD)


def _fist(img):
    cx, cy = img.width // 2, img.height // 2
    S.ellipse(img, (cx - 3, cy - 4, cx + 5, cy + 4), hexc("#f2c194"))
    for k in (-2, 0, 2):
        S.px(img, cx + 4, cy + k, hexc("#c08a64"))


FACING_ANGLE = {0: 270, 1: 90, 2: 0, 3: 180, 4: 225, 5: 315, 6: 45, 7: 135}


def weapon_sheet(draw, size=48, effect="flash"):
    """2 x 8 cells: row = facing, column 0 at rest, column 1 in use."""
    out = S.canvas(2 * size, 8 * size)
    for f in range(8):
        for k in range(2):
            c = S.canvas(size, size)
            draw(c)
            if k == 1:
                x, y = size // 2 + size // 3, size // 2
                if effect == "flash":
                    S.poly(c, [(x, y - 3), (x + 5, y), (x, y + 3)], S.FLAME_MID)
                    S.px(c, x + 1, y, S.FLAME_CORE)
                else:
                    S.line(c, [(x - 2, y - 6), (x + 2, y), (x - 2, y + 6)], S.with_alpha(S.WHITE, 180))
            c = S.outline(c).rotate(FACING_ANGLE[f], resample=Image.NEAREST)
            out.alpha_composite(c, dest=(k * size, f * size))
    return out


def ammo_icon(n, col, w=24, h=24):
    img = S.canvas(w, h)
    for i in range(n):
        x = 4 + i * (w - 8) // max(1, n)
        S.rect(img, (x, 8, x + 3, h - 5), S.GOLD)
        S.rect(img, (x, 4, x + 3, 8), col)
        S.px(img, x, 9, S.GOLD_LIGHT)
    return S.outline(img)


# tiny 5 x 7 capitals for the reload caption
FONT5 = {
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
}


def reload_caption():
    img = S.canvas(96, 24)
    x = 6
    for ch in "RELOAD!":
        for j, row in enumerate(FONT5[ch]):
            for i, c in enumerate(row):
                if c == "#":
                    S.rect(img, (x + 2 * i, 5 + 2 * j, x + 2 * i + 1, 6 + 2 * j), S.FLAME_MID)
        x += 12
    return S.outline(img)


def equip_panel():
    img = S.canvas(160, 64)
    S.rect(img, (0, 0, 159, 63), S.OUTLINE)
    S.rect(img, (1, 1, 158, 62), S.NAVY)
    S.frame(img, (2, 2, 157, 61), S.GOLD)
    for i in range(3):
        x = 10 + i * 50
        S.rect(img, (x, 12, x + 40, 52), S.NIGHT)
        S.frame(img, (x, 12, x + 40, 52), S.GOLD_DARK)
    return img


# ---------------------------------------------------------------------------
def pictures():
    fr = ["cell"]
    wrows = A.FACING_NAMES
    return [
        ("graphics/mob/執事総合1.png", portrait_sheet, (48, 48), ["closed", "open"]),
        ("graphics/mob/台詞バー.png", message_bar, (BAR_W, BAR_H), ["bar"]),
        ("graphics/mob/台詞外枠.png", message_frame, (BAR_W, BAR_H), ["frame"]),
        ("graphics/effect/影.png", shadow, (48, 48), fr),
        ("graphics/effect/王冠.png", crown, (48, 48), fr),
        ("graphics/effect/ダメージエフェクト.png", damage_flash, (48, 48), fr),
        ("graphics/effect/アイコン総合.png", emote_icons, (16, 16),
         ["...", "!", "?", "-", "sweat", "-"]),
        ("graphics/character/HP総合.png",
         lambda: gauge(144, 10, [S.CARPET_LIGHT]), (144, 10), ["hp"]),
        ("graphics/character/スタミナ総合.png",
         lambda: gauge(144, 10, [S.GHOST_DEEP, S.FLAME_MID]), (144, 10), ["stamina"]),
        ("graphics/weapon/拳銃総合.png", lambda: weapon_sheet(lambda c: _gun(c, 16, S.IRON_DARK)),
         (48, 48), wrows),
        ("graphics/weapon/サブマシンガン総合.png",
         lambda: weapon_sheet(lambda c: _gun(c, 22, S.IRON_DARK, stock=True)), (48, 48), wrows),
        ("graphics/weapon/素手総合.png", lambda: weapon_sheet(_fist, effect="swing"), (48, 48), wrows),
        ("graphics/weapon/剣総合.png", lambda: weapon_sheet(_sword, effect="swing"), (48, 48), wrows),
        ("graphics/weapon/盾総合.png", lambda: weapon_sheet(_shield, effect="swing"), (48, 48), wrows),
        ("graphics/weapon/スナイパーライフル総合.png",
         lambda: weapon_sheet(lambda c: _gun(c, 40, S.WOOD_DARK, stock=True), size=80),
         (80, 80), wrows),
        ("graphics/weapon/武器耐久総合.png", lambda: gauge(100, 10, [S.IRON_LIGHT]), (100, 10), ["dur"]),
        ("graphics/weapon/盾耐久総合.png", lambda: gauge(100, 10, [S.WOOD_LIGHT]), (100, 10), ["dur"]),
        ("graphics/weapon/拳銃弾.png", lambda: ammo_icon(1, S.IRON_LIGHT), (24, 24), fr),
        ("graphics/weapon/サブマシンガン弾.png", lambda: ammo_icon(3, S.IRON_LIGHT), (24, 24), fr),
        ("graphics/weapon/スナイパーライフル弾.png", lambda: ammo_icon(2, S.CARPET_LIGHT), (24, 24), fr),
        ("graphics/weapon/リロード警告文.png", reload_caption, (96, 24), fr),
        ("graphics/weapon/装備武器画面.png", equip_panel, (160, 64), fr),
    ]


def build(out_dir, review_dir, only=None):
    done = []
    for rel, make, cell, rows in pictures():
        if only is not None and rel not in only:
            continue
        img = make()
        S.save_png(img, os.path.join(out_dir, rel))
        done.append((rel, img, cell, rows))
    if review_dir:
        by_folder = {}
        for e in done:
            by_folder.setdefault(e[0].split("/")[-2], []).append(e)
        for folder, entries in by_folder.items():
            A.review_sheet(entries, os.path.join(review_dir, "actors", f"{folder}-ui.png"))
    return [e[0] for e in done]


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--review", required=True)
    args = ap.parse_args(argv)
    build(args.out, args.review)
    return 0


if __name__ == "__main__":
    sys.exit(main())
