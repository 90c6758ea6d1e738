"""World tiles: every picture of data/graphics/map/ (the tile catalogue and
the item icons).

Views: the top view is seen from above; the side views show the same thing
from the south (axis 1) or the west (axis 2). A side picture of a floor code
is the floor slab itself (the character stands on its top edge); side
pictures of standing objects fill the cell above the floor, so their feet sit
on the bottom row of the picture.

Pieces of larger things (desk, coffin, front door, bookshelves) are drawn
whole on a bigger canvas and cut into cells, so the pieces always meet.
"""
import math
import os

from PIL import Image

import style as S
from style import (CELL, OUTLINE, TRANSPARENT, bevel, canvas, ellipse, frame, line,
                   paste, poly, px, rect, shade)

PICTURES = {}  # file stem -> function returning a 48x48 RGBA image

# every picture of the folder in catalogue order (numbers on the contact
# sheet); the item icon of the sister's diary comes last
CATALOGUE = [
    "空白", "タイル1", "壁2", "床1", "壁1", "床2", "絨毯1", "床スイッチ1", "サイド床スイッチ1", "押された床スイッチ1",
    "サイド押された床スイッチ1", "霊床スイッチ1", "サイド霊床スイッチ1", "押された霊床スイッチ1", "サイド押された霊床スイッチ1", "回転スイッチ1",
    "押された回転スイッチ1", "絨毯2", "畳1", "畳2", "畳3", "スイッチ右", "サイドスイッチ右", "スイッチ左", "サイドスイッチ左", "スイッチ上",
    "スイッチ下", "サイドスイッチ上", "サイドスイッチ下", "押されたスイッチ右", "サイド押されたスイッチ右", "押されたスイッチ左", "サイド押されたスイッチ左",
    "押されたスイッチ上", "押されたスイッチ下", "サイド押されたスイッチ上", "サイド押されたスイッチ下", "番兵", "ブロック1", "サイドブロック1", "箪笥1",
    "サイド箪笥1", "サイド箪笥縦1", "テーブル右1", "サイドテーブル右1", "テーブル左1", "サイドテーブル左1", "テーブル中1", "サイドテーブル中1",
    "サイド壁3", "サイド壁4", "壷1", "サイド壷1", "サイド壷縦1", "トップ柵1", "サイド柵1", "サイド柵縦1", "トップ柵2", "イス1",
    "サイドイス2", "サイドイス縦2", "イス2", "サイドイス縦1", "イス3", "サイドイス1", "イス4", "サイド窓1", "地下壁", "本棚",
    "サイド本棚上縦", "サイド本棚上", "本棚2", "サイド本棚上縦3", "サイド本棚上2", "本棚3", "サイド本棚下縦", "サイド本棚下", "サイド本棚下縦3",
    "サイド本棚下2", "机左上", "サイド机左", "サイド机左縦", "机上", "サイド机中央", "サイド机中央縦", "机右上", "サイド机右", "机左下",
    "サイド机右縦", "机下", "机右下", "椅子", "サイド椅子", "サイド椅子縦", "棺1", "サイド棺1", "サイド棺縦", "棺2", "サイド棺2",
    "玄関扉1", "玄関扉2", "玄関扉3", "玄関扉4", "武器庫拳銃", "武器庫剣盾", "武器庫サブマシンガン", "武器庫スナイパーライフル", "アイテムハート",
    "アイテム肉", "アイテム剣", "アイテム盾", "アイテム靴", "アイテム本1", "アイテム本2", "アイテムドリンク1", "アイテムドリンク2", "梯子1",
    "サイド梯子", "サイド梯子縦", "梯子1_2", "ランタン", "ランタン2", "ランタン3", "消えてるランタン", "ダークマター", "ダークマター2",
    "ダークマター3", "ダークマター4", "額縁1", "サイド額縁縦1", "ドア1", "サイドドア1", "サイドドア縦1", "開いたドア1", "開いたサイドドア縦1",
    "ドア2", "サイドドア2", "開いたドア2", "開いたサイドドア2", "銃座1", "サイド銃座1", "サイド銃座縦1", "銃座2", "サイド銃座縦3",
    "銃座3", "サイド銃座3", "銃座4", "霊壁1", "サイド霊壁1", "霊壁1_2", "霊レバー1", "霊サイドレバー1", "霊サイドレバー縦1",
    "霊押されたレバー1", "霊押されたサイドレバー1", "霊押されたサイドレバー縦1", "鉄格子", "サイド鉄格子", "鉄格子2", "執事2", "執事横2",
    "執事横", "執事後ろ", "館主", "館主横2", "館主横", "館主後ろ", "囚人", "メモ1", "サイドメモ1", "トロフィー1", "霊鍵1", "鈴",
    "自分の日記", "父の日記", "花束", "サイド花束", "妹の日記",
]


def pic(*names):
    def deco(fn):
        for n in names:
            PICTURES[n] = (fn, n)
        return fn
    return deco


def cut(big, col, row):
    return big.crop((col * CELL, row * CELL, (col + 1) * CELL, (row + 1) * CELL))


def wrap_rect(im, box, c):
    """A rectangle that wraps around the picture's edges (for tiling)."""
    x0, y0, x1, y1 = box
    for dx in (-CELL, 0, CELL):
        for dy in (-CELL, 0, CELL):
            if x1 + dx >= 0 and x0 + dx < CELL and y1 + dy >= 0 and y0 + dy < CELL:
                rect(im, (x0 + dx, y0 + dy, x1 + dx, y1 + dy), c)


# ---------------------------------------------------------------------------
# floors
# ---------------------------------------------------------------------------
# Floors repeat every cell, so each is laid out to tile without showing the
# grid: flagstones and planks of several lengths whose joints fall at
# different places in each course, low contrast, and a little wear.
FLAG_COURSES = [(0, 23, [3, 27]), (24, 47, [15, 37])]


def stone_flags(r, base, grime=0.0):
    """Irregular flagstones in three courses; `grime` darkens and stains them
    (the worn stone along the walls)."""
    im = canvas(fill=shade(base, 0.62))
    for y0, y1, joints in FLAG_COURSES:
        xs = joints + [joints[0] + CELL]
        for x0, x1 in zip(xs, xs[1:]):
            tone = shade(base, r.uniform(0.9, 1.08) * (1 - 0.18 * grime))
            wrap_rect(im, (x0 + 1, y0 + 1, x1 - 1, y1 - 1), tone)
            wrap_rect(im, (x0 + 1, y0 + 1, x1 - 2, y0 + 1), shade(tone, 1.12))
            wrap_rect(im, (x0 + 2, y1 - 1, x1 - 1, y1 - 1), shade(tone, 0.88))
    S.speckle(im, (0, 0, 47, 47), r, [shade(base, 0.8), shade(base, 1.1)], 0.05 + 0.08 * grime)
    # a hairline crack across one flag
    x, y = r.randrange(8, 30), r.randrange(19, 24)
    for _ in range(7):
        px(im, x, y, shade(base, 0.6))
        x, y = x + 1, y + r.choice((-1, 0, 1))
    if grime:
        for _ in range(5):     # damp stains
            cx, cy = r.randrange(48), r.randrange(48)
            for dx in range(-2, 3):
                for dy in range(-1, 2):
                    if r.random() < 0.6:
                        px(im, (cx + dx) % 48, (cy + dy) % 48, shade(base, 0.7))
    return im


@pic("タイル1")
def tile1(r):
    return stone_flags(r, S.STONE)


@pic("床2")
def floor2(r):
    return stone_flags(r, shade(S.STONE, 0.86), grime=1.0)


PLANK_JOINTS = [5, 29, 17, 41, 11, 35]


def planks(r):
    """Floorboards along x, 8 px wide, each course butted at another place."""
    im = canvas()
    for j in range(CELL // 8):
        y0 = j * 8
        col = shade(S.WOOD, (0.94, 1.04, 0.98, 1.08, 0.92, 1.0)[j])
        rect(im, (0, y0, 47, y0 + 7), col)
        line(im, [(0, y0), (47, y0)], shade(col, 1.12))
        line(im, [(0, y0 + 7), (47, y0 + 7)], S.WOOD_DARK)
        seam = PLANK_JOINTS[j]
        line(im, [(seam, y0 + 1), (seam, y0 + 6)], S.WOOD_DARK)
        px(im, (seam + 2) % 48, y0 + 3, shade(col, 0.7))
        px(im, (seam - 3) % 48, y0 + 4, shade(col, 0.7))
        for _ in range(4):  # grain
            gx = r.randrange(0, 48)
            gy = y0 + r.randrange(2, 6)
            ln = r.randrange(5, 12)
            for k in range(ln):
                px(im, (gx + k) % 48, gy, shade(col, 0.88))
    return im


@pic("床1")
def floor1(r):
    return planks(r)


def carpet(r, base, light, motif):
    im = canvas(fill=base)
    # gold-dotted diamond lattice with a period of 24 px, so it tiles
    for y in range(CELL):
        for x in range(CELL):
            u, v = x % 24, y % 24
            d = abs(u - 12) + abs(v - 12)
            if d == 11:
                px(im, x, y, light)
            elif d <= 3 and motif == 1:
                px(im, x, y, S.GOLD if d <= 1 else light)
            elif motif == 2 and d == 5:
                px(im, x, y, shade(light, 0.8))
            elif motif == 2 and d == 0:
                px(im, x, y, S.GOLD_DARK)
    S.speckle(im, (0, 0, 47, 47), r, [shade(base, 0.85)], 0.05)
    return im


@pic("絨毯1")
def carpet1(r):
    return carpet(r, S.CARPET, S.CARPET_LIGHT, 1)


@pic("絨毯2")
def carpet2(r):
    # the deep, darker carpet: the border of the red carpets along the walls
    # and the whole floor of the library, the study and the parlour
    return carpet(r, shade(S.WALLPAPER, 0.85), shade(S.WALLPAPER, 1.25), 2)


def tatami(r, variant):
    straw = S.hexc("#b4a662")
    straw_d = S.hexc("#8c8046")
    im = canvas(fill=straw)
    for y in range(0, CELL, 2):
        line(im, [(0, y), (47, y)], straw_d if variant != 2 else straw)
    if variant == 2:
        for x in range(0, CELL, 2):
            line(im, [(x, 0), (x, 47)], straw_d)
    S.speckle(im, (0, 0, 47, 47), r, [shade(straw, 1.1), straw_d], 0.05)
    heri = S.NAVY
    if variant == 1:
        rect(im, (0, 0, 47, 3), heri)
        rect(im, (0, 44, 47, 47), heri)
    elif variant == 2:
        rect(im, (0, 0, 3, 47), heri)
        rect(im, (44, 0, 47, 47), heri)
    else:
        rect(im, (0, 0, 47, 3), heri)
        rect(im, (0, 0, 3, 47), heri)
        line(im, [(0, 24), (47, 24)], straw_d)
    return im


@pic("畳1")
def tatami1(r):
    return tatami(r, 1)


@pic("畳2")
def tatami2(r):
    return tatami(r, 2)


@pic("畳3")
def tatami3(r):
    return tatami(r, 3)


# ---------------------------------------------------------------------------
# walls and blocks
# ---------------------------------------------------------------------------
def bricks(r, base, dark, light, bw=16, bh=8, mortar=None):
    mortar = mortar or shade(dark, 0.8)
    im = canvas(fill=mortar)
    for j in range(CELL // bh):
        off = (bw // 2) * (j % 2)
        for i in range(-1, CELL // bw + 1):
            x0 = i * bw + off
            y0 = j * bh
            c = shade(base, r.uniform(0.85, 1.12))
            rect(im, (x0, y0, x0 + bw - 2, y0 + bh - 2), c)
            line(im, [(x0, y0), (x0 + bw - 2, y0)], light)
            line(im, [(x0, y0 + bh - 2), (x0 + bw - 2, y0 + bh - 2)], dark)
    S.speckle(im, (0, 0, 47, 47), r, [shade(base, 0.7)], 0.04)
    return im


# The walls seen from above. A wall cell whose south side faces a room
# shows its front face under a strip of its top ("壁2"); a wall cell with
# more wall to its south shows only its top ("番兵"), so runs of wall read
# as dark tops ending in a lit face toward the room below. The top's colour
# and grain are the same in both pictures, so the two meet without a seam.
WALL_TOP = S.hexc("#221d2a")
WALL_FACE = S.hexc("#625a6e")
WALL_MORTAR = S.hexc("#2a2431")
CAP = 10           # rows of wall top above the face in "壁2"


def wall_top_texture():
    """The top of a wall from above: dark stone laid in large courses, faint
    enough that a field of it reads as one dark mass. Tiles both ways."""
    r = S.rng_for("wall top")
    im = canvas(fill=WALL_TOP)
    for j in range(3):
        y0 = j * 16
        off = (j * 20) % CELL
        for i in range(2):
            x0 = off + i * 24
            wrap_rect(im, (x0, y0, x0 + 23, y0 + 15), shade(WALL_TOP, r.uniform(0.9, 1.12)))
            wrap_rect(im, (x0, y0 + 15, x0 + 23, y0 + 15), shade(WALL_TOP, 0.72))
            wrap_rect(im, (x0 + 23, y0, x0 + 23, y0 + 15), shade(WALL_TOP, 0.72))
    S.speckle(im, (0, 0, 47, 47), r, [shade(WALL_TOP, 0.7), shade(WALL_TOP, 1.3)], 0.05)
    return im


def stone_face(im, top, bottom, r, light=1.0):
    """Dressed stone courses between rows top and bottom, lit from above and
    darkening toward the floor; tiles along x."""
    courses = [(top, top + 10), (top + 11, top + 21), (top + 22, bottom)]
    for j, (y0, y1) in enumerate(courses):
        t = (y0 - top) / max(1, bottom - top)
        base = shade(WALL_FACE, light * (1.08 - 0.38 * t))
        off = 12 * (j % 2) + 4 * j
        for i in range(3):
            x0 = off + i * 16
            wrap_rect(im, (x0, y0, x0 + 15, y1), shade(base, r.uniform(0.92, 1.06)))
            wrap_rect(im, (x0, y0, x0 + 14, y0), shade(base, 1.22))
            wrap_rect(im, (x0 + 15, y0, x0 + 15, y1), WALL_MORTAR)
        line(im, [(0, y1), (47, y1)], WALL_MORTAR)
    S.speckle(im, (0, top, 47, bottom), r, [shade(WALL_FACE, 0.7), shade(WALL_FACE, 0.85)], 0.05)


@pic("壁2")
def wall2(r):
    im = wall_top_texture()
    # the front edge of the top catches a little light
    line(im, [(0, CAP - 1), (47, CAP - 1)], shade(WALL_FACE, 1.15))
    line(im, [(0, CAP), (47, CAP)], OUTLINE)
    stone_face(im, CAP + 1, 42, r)
    # skirting, and the shadow where the wall meets the floor
    rect(im, (0, 43, 47, 47), S.hexc("#1a1520"))
    line(im, [(0, 43), (47, 43)], S.hexc("#3a3040"))
    return im


@pic("番兵")
def sentinel(r):
    return wall_top_texture()


@pic("壁1")
def wall1(r):
    # floor slab under wooden floors: board edge on top, joists, plaster below
    im = canvas(fill=S.WALLPAPER_DARK)
    rect(im, (0, 0, 47, 7), S.WOOD_LIGHT)
    line(im, [(0, 0), (47, 0)], shade(S.WOOD_LIGHT, 1.25))
    rect(im, (0, 8, 47, 9), S.WOOD_DARK)
    rect(im, (0, 10, 47, 17), S.WOOD)
    for x in range(0, 48, 12):
        rect(im, (x + 2, 10, x + 7, 17), S.WOOD_DARK)
        line(im, [(x + 2, 10), (x + 7, 10)], S.WOOD)
    plaster = shade(S.STONE, 1.05)
    rect(im, (0, 18, 47, 47), plaster)
    S.speckle(im, (0, 18, 47, 47), r, [shade(plaster, 0.85), shade(plaster, 1.1)], 0.08)
    line(im, [(0, 18), (47, 18)], S.WOOD_DARK)
    frame(im, (0, 0, 47, 47), OUTLINE)
    return im


# Stone steps (code 102): the staircases are built of them, one level per
# cell, and the maze and the platform move the same blocks. From above a
# step shows three treads whose nosings catch the light; from the side it
# is dressed stone under a tread with a nosing, and a flight of them reads
# as stairs in profile.
STEP = S.hexc("#9a92a8")


@pic("ブロック1")
def block1(r):
    # three treads a cell (a cell is one level of climb), each lit at its
    # nosing and darkening toward the riser of the next
    im = canvas(fill=STEP)
    for k in range(3):
        x0 = 16 * k
        for x in range(x0, x0 + 16):
            t = (x - x0) / 15
            line(im, [(x, 0), (x, 47)], shade(STEP, 1.18 - 0.3 * t))
        line(im, [(x0, 0), (x0, 47)], shade(STEP, 1.45))
        line(im, [(x0 + 15, 0), (x0 + 15, 47)], shade(STEP, 0.5))
        line(im, [(x0 + 14, 0), (x0 + 14, 47)], shade(STEP, 0.7))
    S.speckle(im, (0, 0, 47, 47), r, [shade(STEP, 0.82), shade(STEP, 1.1)], 0.04)
    # the treads are worn paler down the middle of the flight
    for y in range(14, 34):
        for x in range(48):
            if (x + y) % 3 == 0 and x % 16 not in (0, 14, 15):
                px(im, x, y, shade(STEP, 1.12))
    return im


@pic("サイドブロック1")
def side_block1(r):
    im = canvas(fill=STEP)
    # dressed stone, two courses, darker toward the foot; tiles both ways
    for j, (y0, y1) in enumerate(((6, 26), (27, 47))):
        base = shade(STEP, 0.95 - 0.15 * j)
        for i in range(2):
            x0 = 12 * j + 24 * i + 6
            wrap_rect(im, (x0, y0, x0 + 23, y1), shade(base, r.uniform(0.93, 1.05)))
            wrap_rect(im, (x0, y0, x0 + 22, y0), shade(base, 1.15))
            wrap_rect(im, (x0 + 23, y0, x0 + 23, y1), shade(STEP, 0.55))
        line(im, [(0, y1), (47, y1)], shade(STEP, 0.55))
    S.speckle(im, (0, 6, 47, 47), r, [shade(STEP, 0.75), shade(STEP, 0.9)], 0.05)
    # the tread with its nosing and the shadow under it
    rect(im, (0, 0, 47, 3), shade(STEP, 1.3))
    line(im, [(0, 0), (47, 0)], shade(STEP, 1.55))
    rect(im, (0, 4, 47, 5), shade(STEP, 0.45))
    return im


def wallpaper_face(r, variant):
    im = canvas(fill=S.WALLPAPER)
    if variant == 3:
        for x in range(0, 48, 8):
            rect(im, (x, 0, x + 1, 30), S.WALLPAPER_DARK)
            px(im, x + 4, 6, S.GOLD)
            px(im, x + 4, 18, S.GOLD)
    else:
        for y in range(0, 30):
            for x in range(48):
                u, v = x % 16, y % 16
                d = abs(u - 8) + abs(v - 8)
                if d in (5, 6) and (u + v) % 2 == 0:
                    px(im, x, y, S.WALLPAPER_DARK)
                elif d == 0:
                    px(im, x, y, S.GOLD)
    # dado rail and wood wainscot
    rect(im, (0, 30, 47, 31), S.GOLD)
    line(im, [(0, 32), (47, 32)], S.GOLD_DARK)
    rect(im, (0, 33, 47, 47), S.WOOD)
    for x0 in (2, 26):
        bevel(im, (x0, 35, x0 + 19, 45), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    line(im, [(0, 47), (47, 47)], S.WOOD_DARK)
    return im


@pic("サイド壁3")
def side_wall3(r):
    return wallpaper_face(r, 3)


@pic("サイド壁4")
def side_wall4(r):
    return wallpaper_face(r, 4)


@pic("地下壁")
def basement_wall(r):
    im = canvas(fill=S.STONE_DARK)
    # rough irregular stones
    y = 0
    while y < 48:
        h = r.choice((10, 12, 14))
        x = -r.randrange(0, 10)
        while x < 48:
            w = r.choice((12, 16, 20))
            c = shade(S.STONE, r.uniform(0.7, 1.0))
            rect(im, (x + 1, y + 1, x + w - 1, y + h - 1), c)
            line(im, [(x + 1, y + 1), (x + w - 1, y + 1)], shade(c, 1.25))
            line(im, [(x + 1, y + h - 1), (x + w - 1, y + h - 1)], shade(c, 0.6))
            x += w
        y += h
    S.speckle(im, (0, 0, 47, 47), r, [S.STONE_DARK, shade(S.STONE, 1.2)], 0.07)
    frame(im, (0, 0, 47, 47), OUTLINE)
    return im


@pic("サイド窓1")
def side_window(r):
    im = wallpaper_face(r, 3)
    # window frame; panes are transparent so the night sky and stars show.
    # The scene drawing puts a star on the middle of the cell, so the middle
    # is one clear lower pane; the mullion divides only the small upper lights.
    rect(im, (8, 3, 39, 40), S.WOOD_DARK)
    rect(im, (10, 5, 37, 38), TRANSPARENT)
    rect(im, (10, 13, 37, 14), S.WOOD_DARK)
    rect(im, (23, 5, 24, 12), S.WOOD_DARK)
    frame(im, (7, 2, 40, 41), S.GOLD)
    rect(im, (6, 41, 41, 43), S.WOOD_LIGHT)
    line(im, [(6, 43), (41, 43)], S.WOOD_DARK)
    # moonlight through the panes: on the inner edge of the frame, the sill,
    # and a pale fall of it on the wall below
    moon = S.hexc("#b8c8f0")
    line(im, [(9, 39), (38, 39)], moon)
    line(im, [(9, 4), (9, 39)], shade(moon, 0.8))
    line(im, [(10, 15), (37, 15)], shade(moon, 0.7))
    line(im, [(7, 41), (40, 41)], moon)
    glow = Image.new("RGBA", (48, 48), TRANSPARENT)
    for y in range(44, 48):
        line(glow, [(9 - (y - 44), y), (38 + (y - 44), y)], S.with_alpha(moon, 70 - 14 * (y - 44)))
    im = Image.alpha_composite(im, glow)
    # a faint reflection in the glass, clear of the star
    a = Image.new("RGBA", (48, 48), TRANSPARENT)
    line(a, [(12, 11), (15, 6)], S.with_alpha(S.WHITE, 90))
    line(a, [(30, 36), (35, 29)], S.with_alpha(S.WHITE, 70))
    return Image.alpha_composite(im, a)


# ---------------------------------------------------------------------------
# switches
# ---------------------------------------------------------------------------
def plate_top(r, face, edge, pressed, mark=None, ghost=False):
    im = tile1(r)
    if pressed:
        rect(im, (9, 9, 38, 38), OUTLINE)
        bevel(im, (10, 10, 37, 37), shade(face, 0.6), shade(face, 0.45), shade(face, 0.75))
    else:
        rect(im, (8, 10, 39, 41), OUTLINE)  # drop shadow under the raised plate
        bevel(im, (8, 7, 39, 38), face, shade(face, 1.35), shade(edge, 0.8))
        rect(im, (9, 36, 38, 38), edge)
    if ghost:
        cx, cy = 24, 22 if not pressed else 24
        c = S.GHOST if not pressed else S.GHOST_DEEP
        ellipse(im, (cx - 7, cy - 7, cx + 7, cy + 7), None, c)
        poly(im, [(cx, cy - 4), (cx + 4, cy), (cx, cy + 4), (cx - 4, cy)], c)
    if mark:
        mark(im, 24, 22 if not pressed else 24, pressed)
    return im


def mark_target(im, cx, cy, pressed):
    c = S.CARPET_LIGHT if not pressed else S.CARPET
    ellipse(im, (cx - 7, cy - 7, cx + 7, cy + 7), c, OUTLINE)
    ellipse(im, (cx - 3, cy - 3, cx + 3, cy + 3), S.GOLD if not pressed else S.GOLD_DARK)


def mark_cross(im, cx, cy, pressed):
    c = S.GOLD if not pressed else S.GOLD_DARK
    rect(im, (cx - 9, cy - 2, cx + 9, cy + 2), c)
    rect(im, (cx - 2, cy - 9, cx + 2, cy + 9), c)
    # curved arrows hinting at the turn
    for a0 in (0, 180):
        pts = [(cx + int(12 * math.cos(math.radians(a))), cy + int(12 * math.sin(math.radians(a))))
               for a in range(a0 + 20, a0 + 80, 10)]
        line(im, pts, S.WHITE if not pressed else S.MOON)
        ex, ey = pts[-1]
        px(im, ex + (-1 if a0 == 0 else 1), ey, S.WHITE if not pressed else S.MOON)
    line(im, [(cx - 9, cy), (cx + 9, cy)], shade(c, 0.6))
    line(im, [(cx, cy - 9), (cx, cy + 9)], shade(c, 0.6))


def arrow(im, cx, cy, d, c, size=9, edge=OUTLINE):
    """Arrow pointing d in 'right', 'left', 'up', 'down'."""
    s = size
    shapes = {
        "right": [(cx - s, cy - 3), (cx, cy - 3), (cx, cy - s + 1), (cx + s, cy),
                  (cx, cy + s - 1), (cx, cy + 3), (cx - s, cy + 3)],
    }
    pts = shapes["right"]
    rot = {"right": 0, "up": 90, "left": 180, "down": 270}[d]
    a = math.radians(rot)
    out = []
    for x, y in pts:
        dx, dy = x - cx, y - cy
        out.append((cx + round(dx * math.cos(a) + dy * math.sin(a)),
                    cy + round(-dx * math.sin(a) + dy * math.cos(a))))
    poly(im, out, c, edge)


def mark_arrow(d):
    def m(im, cx, cy, pressed):
        arrow(im, cx, cy, d, S.GHOST if not pressed else S.GHOST_DEEP)
    return m


@pic("床スイッチ1")
def fswitch(r):
    return plate_top(r, S.IRON, S.IRON_DARK, False, mark_target)


@pic("押された床スイッチ1")
def fswitch_p(r):
    return plate_top(r, S.IRON, S.IRON_DARK, True, mark_target)


@pic("霊床スイッチ1")
def gswitch(r):
    return plate_top(r, S.MOON, S.NAVY, False, ghost=True)


@pic("押された霊床スイッチ1")
def gswitch_p(r):
    return plate_top(r, S.MOON, S.NAVY, True, ghost=True)


@pic("回転スイッチ1")
def rswitch(r):
    return plate_top(r, S.IRON, S.IRON_DARK, False, mark_cross)


@pic("押された回転スイッチ1")
def rswitch_p(r):
    return plate_top(r, S.IRON, S.IRON_DARK, True, mark_cross)


for _d, _jp in (("right", "右"), ("left", "左"), ("up", "上"), ("down", "下")):
    def _mk(d, pressed):
        return lambda r: plate_top(r, S.MOON, S.NAVY, pressed, mark_arrow(d))
    pic("スイッチ" + _jp)(_mk(_d, False))
    pic("押されたスイッチ" + _jp)(_mk(_d, True))


def plate_side(r, face, edge, pressed, d=None, ghost=False):
    """Floor slab seen from the side with a switch plate on its top."""
    im = canvas()
    slab = bricks(r, S.STONE, S.STONE_DARK, S.STONE_LIGHT)
    paste(im, slab.crop((0, 0, 48, 42)), (0, 6))
    frame(im, (0, 6, 47, 47), OUTLINE)
    if pressed:
        # flush: the plate sits in a notch in the slab top
        rect(im, (8, 6, 39, 10), OUTLINE)
        rect(im, (9, 7, 38, 9), shade(face, 0.6))
    else:
        rect(im, (7, 0, 40, 7), OUTLINE)
        rect(im, (8, 1, 39, 6), face)
        line(im, [(8, 1), (39, 1)], shade(face, 1.35))
        line(im, [(8, 6), (39, 6)], edge)
    if ghost:
        c = S.GHOST if not pressed else S.GHOST_DEEP
        rect(im, (20, 3 if not pressed else 8, 27, 4 if not pressed else 8), c)
    if d:
        # arrow painted on the slab front, bright while up
        rect(im, (12, 17, 35, 38), S.NAVY)
        frame(im, (12, 17, 35, 38), OUTLINE)
        arrow(im, 24, 27, d, S.GHOST if not pressed else S.GHOST_DEEP, size=8)
    return im


@pic("サイド床スイッチ1")
def sfswitch(r):
    return plate_side(r, S.IRON, S.IRON_DARK, False)


@pic("サイド押された床スイッチ1")
def sfswitch_p(r):
    return plate_side(r, S.IRON, S.IRON_DARK, True)


@pic("サイド霊床スイッチ1")
def sgswitch(r):
    return plate_side(r, S.MOON, S.NAVY, False, ghost=True)


@pic("サイド押された霊床スイッチ1")
def sgswitch_p(r):
    return plate_side(r, S.MOON, S.NAVY, True, ghost=True)


for _d, _jp in (("right", "右"), ("left", "左"), ("up", "上"), ("down", "下")):
    def _mks(d, pressed):
        return lambda r: plate_side(r, S.MOON, S.NAVY, pressed, d)
    pic("サイドスイッチ" + _jp)(_mks(_d, False))
    pic("サイド押されたスイッチ" + _jp)(_mks(_d, True))


# ---------------------------------------------------------------------------
# furniture
# ---------------------------------------------------------------------------
def finish(im):
    return S.outline(im)


@pic("箪笥1")
def chest_top(r):
    im = canvas()
    bevel(im, (3, 4, 44, 34), S.WOOD_LIGHT, shade(S.WOOD_LIGHT, 1.2), S.WOOD)
    for y in range(8, 32, 5):
        line(im, [(5, y), (42, y)], S.WOOD)
    rect(im, (3, 35, 44, 44), S.WOOD)  # front face, 3/4 view
    line(im, [(3, 39), (44, 39)], S.WOOD_DARK)
    px(im, 14, 37, S.GOLD)
    px(im, 33, 37, S.GOLD)
    px(im, 14, 42, S.GOLD)
    px(im, 33, 42, S.GOLD)
    return finish(im)


@pic("サイド箪笥1")
def chest_side(r):
    im = canvas()
    bevel(im, (2, 6, 45, 9), S.WOOD_LIGHT)
    rect(im, (4, 10, 43, 43), S.WOOD)
    for k in range(3):
        y0 = 12 + k * 10
        bevel(im, (6, y0, 41, y0 + 8), S.WOOD_LIGHT, shade(S.WOOD_LIGHT, 1.2), S.WOOD_DARK)
        rect(im, (13, y0 + 3, 15, y0 + 5), S.GOLD)
        rect(im, (32, y0 + 3, 34, y0 + 5), S.GOLD)
    rect(im, (5, 44, 8, 47), S.WOOD_DARK)
    rect(im, (39, 44, 42, 47), S.WOOD_DARK)
    return finish(im)


@pic("サイド箪笥縦1")
def chest_end(r):
    im = canvas()
    bevel(im, (12, 6, 35, 9), S.WOOD_LIGHT)
    rect(im, (14, 10, 33, 43), S.WOOD)
    bevel(im, (16, 13, 31, 40), shade(S.WOOD, 1.1), S.WOOD_LIGHT, S.WOOD_DARK)
    rect(im, (14, 10, 15, 43), S.WOOD_DARK)  # drawer fronts seen on edge
    rect(im, (15, 44, 18, 47), S.WOOD_DARK)
    rect(im, (29, 44, 32, 47), S.WOOD_DARK)
    return finish(im)


def table_top_strip():
    big = canvas(144, 48)
    rect(big, (3, 6, 140, 39), S.WOOD_LIGHT)
    line(big, [(3, 6), (140, 6)], shade(S.WOOD_LIGHT, 1.25))
    rect(big, (3, 40, 140, 44), S.WOOD)  # apron
    for x in range(10, 140, 13):
        line(big, [(x, 8), (x + 6, 8)], shade(S.WOOD_LIGHT, 0.85))
    # white runner with gold edging down the middle
    rect(big, (6, 17, 137, 28), S.WHITE)
    line(big, [(6, 17), (137, 17)], S.GOLD)
    line(big, [(6, 28), (137, 28)], S.GOLD)
    # candlestick and plates
    for cx in (24, 120):
        ellipse(big, (cx - 6, 9, cx + 6, 15), S.WHITE, S.IRON)
    rect(big, (70, 18, 73, 27), S.GOLD)
    rect(big, (71, 14, 72, 17), S.FLAME_CORE)
    return S.outline(big)


@pic("テーブル左1")
def table_l(r):
    return cut(table_top_strip(), 0, 0)


@pic("テーブル中1")
def table_m(r):
    return cut(table_top_strip(), 1, 0)


@pic("テーブル右1")
def table_r(r):
    return cut(table_top_strip(), 2, 0)


def table_side_strip():
    big = canvas(144, 48)
    bevel(big, (2, 22, 141, 26), S.WOOD_LIGHT, shade(S.WOOD_LIGHT, 1.25), S.WOOD_DARK)
    rect(big, (4, 27, 139, 30), S.WOOD)
    rect(big, (2, 14, 141, 21), TRANSPARENT)
    # cloth hanging over the top and a candlestick
    rect(big, (6, 21, 137, 23), S.WHITE)
    rect(big, (70, 13, 73, 21), S.GOLD)
    rect(big, (71, 9, 72, 12), S.FLAME_CORE)
    px(big, 71, 8, S.FLAME_MID)
    for lx in (6, 134):
        rect(big, (lx, 31, lx + 3, 47), S.WOOD_DARK)
        rect(big, (lx - 1, 45, lx + 4, 47), S.WOOD_DARK)
    return S.outline(big)


@pic("サイドテーブル左1")
def stable_l(r):
    return cut(table_side_strip(), 0, 0)


@pic("サイドテーブル中1")
def stable_m(r):
    return cut(table_side_strip(), 1, 0)


@pic("サイドテーブル右1")
def stable_r(r):
    return cut(table_side_strip(), 2, 0)


PORCELAIN = S.hexc("#dfe8f4")
VASE_BLUE = S.hexc("#3050a0")


@pic("壷1")
def vase_top(r):
    """The vase from above and a little in front, like everything that
    stands in the top view: its round belly, the painted band and the dark
    mouth in the rim at the top."""
    im = canvas()
    for y in range(12, 45):
        t = (y - 12) / 32
        w = int(5 + 13 * math.sin(min(1.0, t * 1.1) * math.pi * 0.85))
        rect(im, (24 - w, y, 23 + w, y), PORCELAIN)
        px(im, 23 + w, y, shade(PORCELAIN, 0.72))
        px(im, 22 + w, y, shade(PORCELAIN, 0.86))
    rect(im, (19, 9, 28, 12), PORCELAIN)     # neck
    ellipse(im, (15, 4, 32, 12), PORCELAIN, shade(PORCELAIN, 0.7))   # rim
    ellipse(im, (18, 6, 29, 10), S.NIGHT)    # the mouth
    for x in range(9, 38, 4):                # painted band
        line(im, [(x, 27), (x + 2, 31), (x + 4, 27)], VASE_BLUE)
    line(im, [(8, 24), (39, 24)], VASE_BLUE)
    line(im, [(8, 34), (39, 34)], VASE_BLUE)
    rect(im, (18, 43, 29, 45), VASE_BLUE)    # foot
    line(im, [(14, 17), (12, 29)], S.WHITE)  # glaze highlight
    return finish(im)


def vase_side(pattern):
    im = canvas()
    # silhouette row by row: neck, shoulder, belly, foot
    for y in range(8, 47):
        if y < 13:
            w = 6
        else:
            w = 6 + 12 * math.sin(min(1.0, (y - 13) / 26) * math.pi * 0.9)
        w = max(5, int(w))
        rect(im, (24 - w, y, 23 + w, y), PORCELAIN)
        if 24 - w + 2 < 23 + w - 2:
            px(im, 23 + w, y, shade(PORCELAIN, 0.7))
            px(im, 22 + w, y, shade(PORCELAIN, 0.85))
    rect(im, (16, 6, 31, 8), PORCELAIN)  # lip
    rect(im, (18, 44, 29, 46), VASE_BLUE)  # foot
    # painted band
    if pattern == 1:
        for x in range(10, 38, 4):
            line(im, [(x, 26), (x + 2, 30), (x + 4, 26)], VASE_BLUE)
        line(im, [(9, 22), (38, 22)], VASE_BLUE)
        line(im, [(9, 34), (38, 34)], VASE_BLUE)
    else:
        ellipse(im, (18, 23, 29, 34), None, VASE_BLUE)
        ellipse(im, (21, 26, 26, 31), VASE_BLUE)
        line(im, [(9, 20), (38, 20)], VASE_BLUE)
        line(im, [(9, 37), (38, 37)], VASE_BLUE)
    line(im, [(14, 18), (13, 30)], S.WHITE)
    return finish(im)


@pic("サイド壷1")
def vase_s1(r):
    return vase_side(1)


@pic("サイド壷縦1")
def vase_s2(r):
    return vase_side(2)


# railings: iron with gold finials
def rail_top(vertical):
    im = canvas()
    rect(im, (0, 21, 47, 26), S.IRON_DARK)
    line(im, [(0, 22), (47, 22)], S.IRON_LIGHT)
    for x in (4, 20, 36):
        ellipse(im, (x, 19, x + 8, 28), S.IRON, OUTLINE)
        ellipse(im, (x + 2, 21, x + 6, 25), S.GOLD)
    line(im, [(0, 20), (47, 20)], OUTLINE)
    line(im, [(0, 27), (47, 27)], OUTLINE)
    return S.rot90(im) if vertical else im


@pic("トップ柵1")
def rail_t1(r):
    return rail_top(False)


@pic("トップ柵2")
def rail_t2(r):
    return rail_top(True)


@pic("サイド柵1")
def rail_s1(r):
    im = canvas()
    rect(im, (0, 12, 47, 15), S.IRON)
    line(im, [(0, 12), (47, 12)], S.IRON_LIGHT)
    rect(im, (0, 42, 47, 44), S.IRON)
    for x in range(3, 48, 6):
        rect(im, (x, 16, x + 1, 41), S.IRON)
        px(im, x, 16, S.IRON_LIGHT)
        rect(im, (x, 8, x + 1, 11), S.IRON)
        poly(im, [(x - 1, 8), (x + 2, 8), (x + 1, 4), (x, 4)], S.GOLD)
    rect(im, (0, 45, 47, 47), S.IRON_DARK)
    return finish(im)


@pic("サイド柵縦1")
def rail_s2(r):
    im = canvas()
    rect(im, (19, 12, 28, 47), S.IRON)
    line(im, [(19, 12), (19, 47)], S.IRON_LIGHT)
    line(im, [(28, 12), (28, 47)], S.IRON_DARK)
    rect(im, (17, 10, 30, 15), S.IRON_DARK)
    rect(im, (17, 41, 30, 44), S.IRON_DARK)
    poly(im, [(20, 10), (27, 10), (24, 2)], S.GOLD)
    return finish(im)


# chairs: wood with red seat
SEAT = S.CARPET_LIGHT


def chair_top(back_side):
    """back_side: where the backrest is ('n','s','e','w'); the sitter faces away from it."""
    im = canvas()
    bevel(im, (12, 12, 35, 35), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    bevel(im, (14, 14, 33, 33), SEAT, shade(SEAT, 1.25), S.CARPET)
    back = {"n": (11, 6, 36, 11), "s": (11, 36, 36, 41),
            "w": (6, 11, 11, 36), "e": (36, 11, 41, 36)}[back_side]
    bevel(im, back, S.WOOD_LIGHT, shade(S.WOOD_LIGHT, 1.25), S.WOOD_DARK)
    return finish(im)


@pic("イス1")
def chair1(r):
    return chair_top("e")  # faces west


@pic("イス3")
def chair3(r):
    return chair_top("w")  # faces east


# Claudia's bed (and Letitia's) lies north to south, two cells: the head
# (code 115) against the north wall and the foot (code 117) south of it. The
# pictures of those two chair codes and the chair side pictures show the
# bed; the house has no chairs of that kind (its chairs are armchairs, 134).
SHEET = S.hexc("#d6dce8")
SHEET_D = S.hexc("#9ea6ba")
COVER = S.hexc("#8c5a6e")
COVER_D = S.hexc("#5e3a4c")


def bed_top_big():
    """The whole bed from above, 48 x 96, head to the north."""
    im = canvas(48, 96)
    rect(im, (4, 0, 43, 95), S.WOOD_DARK)
    # the headboard and the footboard
    bevel(im, (4, 0, 43, 7), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    bevel(im, (4, 89, 43, 95), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    for x in (4, 40):
        bevel(im, (x, 0, x + 3, 7), S.WOOD_LIGHT, S.GOLD_LIGHT, S.WOOD_DARK)
    # the sheet, shaded where it falls over the sides
    rect(im, (7, 8, 40, 88), SHEET)
    for x in (7, 8, 39, 40):
        line(im, [(x, 8), (x, 88)], SHEET_D)
    # the pillow
    bevel(im, (11, 11, 36, 25), S.WHITE, S.WHITE, SHEET_D)
    line(im, [(14, 18), (33, 18)], shade(SHEET, 0.95))
    line(im, [(11, 26), (36, 26)], SHEET_D)
    # the coverlet, turned down under a band of sheet with a lace edge
    rect(im, (7, 36, 40, 88), COVER)
    for x in (7, 40):
        line(im, [(x, 36), (x, 88)], COVER_D)
    rect(im, (7, 31, 40, 35), SHEET)
    for x in range(8, 40, 3):
        px(im, x, 36, S.WHITE)
    line(im, [(7, 37), (40, 37)], COVER_D)
    # quilting
    for y in range(44, 86, 10):
        for x in range(12, 38, 8):
            poly(im, [(x, y), (x + 3, y + 4), (x, y + 8), (x - 3, y + 4)], None, shade(COVER, 0.82))
    # a fold where a small body lay once
    line(im, [(16, 50), (22, 66)], shade(COVER, 1.15))
    return finish(im)


@pic("イス2")
def bed_head(r):
    return bed_top_big().crop((0, 0, 48, 48))


@pic("イス4")
def bed_foot(r):
    return bed_top_big().crop((0, 48, 48, 96))


def bed_profile_big():
    """The bed seen from the side, 96 x 48, head on the left."""
    im = canvas(96, 48)
    # legs and the side rail
    for x in (7, 85):
        rect(im, (x, 38, x + 3, 47), S.WOOD_DARK)
    rect(im, (5, 34, 90, 38), S.WOOD)
    line(im, [(5, 34), (90, 34)], S.WOOD_LIGHT)
    # mattress and sheet
    rect(im, (7, 26, 88, 33), SHEET)
    line(im, [(7, 26), (88, 26)], S.WHITE)
    line(im, [(7, 33), (88, 33)], SHEET_D)
    # the pillow at the head
    ellipse(im, (8, 19, 30, 28), S.WHITE, SHEET_D)
    # the coverlet over the body and down the side
    poly(im, [(36, 25), (88, 25), (88, 39), (36, 39)], COVER)
    line(im, [(36, 25), (88, 25)], shade(COVER, 1.2))
    for x in range(38, 88, 3):
        px(im, x, 39, COVER_D)
    rect(im, (32, 25, 36, 32), SHEET)
    # the high headboard with its finial, the low footboard
    bevel(im, (1, 6, 6, 47), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    ellipse(im, (0, 1, 7, 8), S.WOOD_LIGHT, S.WOOD_DARK)
    bevel(im, (89, 20, 94, 47), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    ellipse(im, (88, 15, 95, 22), S.WOOD_LIGHT, S.WOOD_DARK)
    return finish(im)


@pic("サイドイス2")
def bed_side_head(r):
    return bed_profile_big().crop((0, 0, 48, 48))


@pic("サイドイス1")
def bed_side_foot(r):
    return bed_profile_big().crop((48, 0, 96, 48))


@pic("サイドイス縦1")
def bed_end_head(r):
    """The head of the bed seen from its foot: the tall headboard and the
    pillow before it (the foot is drawn over this, nearer to the eye)."""
    im = canvas()
    bevel(im, (4, 8, 43, 47), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    ellipse(im, (4, 2, 43, 16), S.WOOD, S.WOOD_DARK)
    bevel(im, (9, 12, 38, 30), shade(S.WOOD, 0.85), S.WOOD, S.WOOD_DARK)
    for x in (1, 43):
        bevel(im, (x, 4, x + 3, 47), S.WOOD_LIGHT, S.GOLD_LIGHT, S.WOOD_DARK)
    bevel(im, (10, 24, 37, 31), S.WHITE, S.WHITE, SHEET_D)
    rect(im, (5, 32, 42, 36), SHEET)
    return finish(im)


@pic("サイドイス縦2")
def bed_end_foot(r):
    """The foot of the bed seen from the south: the low footboard under the
    end of the coverlet."""
    im = canvas()
    rect(im, (5, 26, 42, 30), COVER)
    line(im, [(5, 26), (42, 26)], shade(COVER, 1.2))
    bevel(im, (4, 30, 43, 47), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    bevel(im, (9, 33, 38, 43), shade(S.WOOD, 0.85), S.WOOD, S.WOOD_DARK)
    for x in (1, 43):
        bevel(im, (x, 24, x + 3, 47), S.WOOD_LIGHT, S.GOLD_LIGHT, S.WOOD_DARK)
    return finish(im)


# armchair
@pic("椅子")
def armchair_top(r):
    im = canvas()
    bevel(im, (6, 6, 41, 41), S.CARPET, S.CARPET_LIGHT, S.WALLPAPER_DARK)
    bevel(im, (6, 6, 41, 14), S.CARPET_LIGHT, shade(S.CARPET_LIGHT, 1.2), S.CARPET)  # back
    bevel(im, (6, 14, 12, 41), S.CARPET_LIGHT)  # arms
    bevel(im, (35, 14, 41, 41), S.CARPET_LIGHT)
    bevel(im, (13, 16, 34, 40), shade(S.CARPET, 1.1), S.CARPET_LIGHT, S.WALLPAPER_DARK)
    for x in (15, 24, 32):
        px(im, x, 10, S.GOLD)
    return finish(im)


@pic("サイド椅子")
def armchair_side(r):
    im = canvas()
    bevel(im, (8, 6, 16, 40), S.CARPET_LIGHT, shade(S.CARPET_LIGHT, 1.2), S.CARPET)  # back
    bevel(im, (10, 26, 40, 36), S.CARPET, S.CARPET_LIGHT, S.WALLPAPER_DARK)  # seat
    bevel(im, (14, 20, 38, 27), S.CARPET_LIGHT)  # arm
    ellipse(im, (33, 18, 41, 27), S.CARPET_LIGHT, S.CARPET)
    rect(im, (10, 37, 40, 39), S.WOOD)
    for x in (11, 37):
        rect(im, (x, 40, x + 2, 47), S.WOOD_DARK)
    return finish(im)


@pic("サイド椅子縦")
def armchair_front(r):
    im = canvas()
    bevel(im, (10, 5, 37, 30), S.CARPET_LIGHT, shade(S.CARPET_LIGHT, 1.2), S.CARPET)
    for x in (16, 24, 31):
        px(im, x, 12, S.GOLD)
    bevel(im, (13, 26, 34, 35), S.CARPET, S.CARPET_LIGHT, S.WALLPAPER_DARK)
    bevel(im, (5, 18, 12, 38), S.CARPET_LIGHT)
    bevel(im, (35, 18, 42, 38), S.CARPET_LIGHT)
    ellipse(im, (4, 15, 13, 22), S.CARPET_LIGHT, S.CARPET)
    ellipse(im, (34, 15, 43, 22), S.CARPET_LIGHT, S.CARPET)
    rect(im, (6, 39, 41, 40), S.WOOD)
    for x in (7, 38):
        rect(im, (x, 41, x + 2, 47), S.WOOD_DARK)
    return finish(im)


# bookshelves
BOOKS_A = [S.CARPET_LIGHT, S.MOON, S.GOLD, S.hexc("#3c6a4a"), S.WALLPAPER, S.PAPER_DARK]
BOOKS_B = [S.NAVY, S.hexc("#6a3c78"), S.CARPET, S.STONE_LIGHT, S.GOLD_DARK, S.MOON]


def shelf_face(r, upper, books):
    im = canvas()
    rect(im, (1, 0, 46, 47), S.WOOD_DARK)
    rect(im, (1, 0, 4, 47), S.WOOD)
    rect(im, (43, 0, 46, 47), S.WOOD)
    if upper:
        bevel(im, (0, 0, 47, 4), S.WOOD_LIGHT)  # crown moulding
        line(im, [(0, 5), (47, 5)], S.GOLD)
        tops = [6, 20, 36]
    else:
        tops = [4, 20]
        bevel(im, (0, 40, 47, 47), S.WOOD_LIGHT)  # plinth
    for t in tops:
        bottom = t + 11 if upper or t == 4 else t + 15
        if not upper and t == 20:
            bottom = 36
        x = 5
        while x < 42:
            w = r.choice((2, 3, 3, 4))
            h = r.randrange(bottom - t - 4, bottom - t + 1)
            c = r.choice(books)
            if x + w > 42:
                break
            if r.random() < 0.12:
                x += w  # gap on the shelf
                continue
            rect(im, (x, bottom - h, x + w - 1, bottom), c)
            px(im, x, bottom - h + 2, S.GOLD)
            line(im, [(x + w - 1, bottom - h), (x + w - 1, bottom)], shade(c, 0.65))
            x += w
        bevel(im, (1, bottom + 1, 46, bottom + 3), S.WOOD_LIGHT)
    return finish(im)


def shelf_end(r, upper, variant):
    im = canvas()
    rect(im, (14, 0, 33, 47), S.WOOD)
    line(im, [(14, 0), (14, 47)], S.WOOD_LIGHT)
    line(im, [(33, 0), (33, 47)], S.WOOD_DARK)
    inset = (17, 4, 30, 43)
    bevel(im, inset, shade(S.WOOD, 1.08), S.WOOD_LIGHT, S.WOOD_DARK)
    if variant == 3:
        ellipse(im, (20, 18, 27, 26), None, S.GOLD)
    else:
        line(im, [(19, 22), (28, 22)], S.WOOD_DARK)
    if upper:
        bevel(im, (12, 0, 35, 4), S.WOOD_LIGHT)
        line(im, [(12, 5), (35, 5)], S.GOLD)
    else:
        bevel(im, (12, 40, 35, 47), S.WOOD_LIGHT)
    return finish(im)


def shelf_top(r, books, vertical):
    im = canvas()
    bevel(im, (0, 4, 47, 43), S.WOOD_LIGHT, shade(S.WOOD_LIGHT, 1.2), S.WOOD_DARK)
    line(im, [(0, 8), (47, 8)], S.GOLD)
    # book tops peeking out along the front edge (south side)
    x = 2
    while x < 46:
        w = r.choice((2, 3, 3))
        rect(im, (x, 34, min(45, x + w - 1), 42), r.choice(books))
        x += w
    line(im, [(0, 33), (47, 33)], S.WOOD_DARK)
    im = finish(im)
    return S.rot90(im, 1) if vertical else im


@pic("本棚")
def shelf_t1(r):
    return shelf_top(r, BOOKS_A, False)


@pic("サイド本棚上縦")
def shelf_ue(r):
    return shelf_end(r, True, 1)


@pic("サイド本棚上")
def shelf_u(r):
    return shelf_face(r, True, BOOKS_A)


@pic("本棚2")
def shelf_t2(r):
    return shelf_top(r, BOOKS_B, False)


@pic("サイド本棚上縦3")
def shelf_ue3(r):
    return shelf_end(r, True, 3)


@pic("サイド本棚上2")
def shelf_u2(r):
    return shelf_face(r, True, BOOKS_B)


@pic("本棚3")
def shelf_t3(r):
    return shelf_top(r, BOOKS_A, True)


@pic("サイド本棚下縦")
def shelf_le(r):
    return shelf_end(r, False, 1)


@pic("サイド本棚下")
def shelf_l(r):
    return shelf_face(r, False, BOOKS_A)


@pic("サイド本棚下縦3")
def shelf_le3(r):
    return shelf_end(r, False, 3)


@pic("サイド本棚下2")
def shelf_l2(r):
    return shelf_face(r, False, BOOKS_B)


# desk, 3 x 2 cells
LEATHER = S.hexc("#2e5a46")


def desk_top_big():
    big = canvas(144, 96)
    bevel(big, (3, 4, 140, 84), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    rect(big, (3, 85, 140, 92), S.WOOD_DARK)  # front edge, 3/4 view
    for x in (20, 72, 124):
        rect(big, (x - 6, 87, x + 6, 89), S.GOLD_DARK)
    rect(big, (14, 14, 129, 74), LEATHER)
    frame(big, (14, 14, 129, 74), S.GOLD)
    # papers, inkwell, candle
    poly(big, [(40, 30), (66, 26), (70, 50), (44, 54)], S.PAPER)
    for k in range(4):
        line(big, [(45, 34 + 4 * k), (63, 31 + 4 * k)], S.PAPER_DARK)
    ellipse(big, (90, 26, 100, 36), S.NIGHT, S.IRON)
    line(big, [(96, 27), (106, 14)], S.WHITE)
    ellipse(big, (110, 50, 120, 60), S.GOLD, S.GOLD_DARK)
    ellipse(big, (113, 53, 117, 57), S.FLAME_CORE)
    return S.outline(big)


for _i, _n in enumerate(("机左上", "机上", "机右上", "机左下", "机下", "机右下")):
    def _mkd(i):
        return lambda r: cut(desk_top_big(), i % 3, i // 3)
    pic(_n)(_mkd(_i))


def desk_front_big():
    big = canvas(144, 48)
    bevel(big, (1, 12, 142, 17), S.WOOD_LIGHT, shade(S.WOOD_LIGHT, 1.2), S.WOOD_DARK)
    # things on the desk
    rect(big, (112, 6, 115, 11), S.GOLD)
    rect(big, (113, 2, 114, 5), S.FLAME_CORE)
    poly(big, [(50, 11), (70, 11), (68, 9), (52, 9)], S.PAPER)
    for x0 in (3, 100):  # drawer pedestals
        rect(big, (x0, 18, x0 + 40, 47), S.WOOD)
        for k in range(3):
            y0 = 19 + 9 * k
            bevel(big, (x0 + 2, y0, x0 + 38, y0 + 7), S.WOOD_LIGHT, shade(S.WOOD_LIGHT, 1.2),
                  S.WOOD_DARK)
            rect(big, (x0 + 18, y0 + 3, x0 + 21, y0 + 4), S.GOLD)
    rect(big, (44, 18, 99, 22), S.WOOD)  # kneehole apron
    rect(big, (56, 19, 87, 21), S.WOOD_DARK)
    return S.outline(big)


@pic("サイド机左")
def sdesk_l(r):
    return cut(desk_front_big(), 0, 0)


@pic("サイド机中央")
def sdesk_m(r):
    return cut(desk_front_big(), 1, 0)


@pic("サイド机右")
def sdesk_r(r):
    return cut(desk_front_big(), 2, 0)


def desk_end_big():
    big = canvas(96, 48)
    bevel(big, (1, 12, 94, 17), S.WOOD_LIGHT, shade(S.WOOD_LIGHT, 1.2), S.WOOD_DARK)
    rect(big, (3, 18, 92, 47), S.WOOD)
    bevel(big, (6, 21, 44, 44), shade(S.WOOD, 1.1), S.WOOD_LIGHT, S.WOOD_DARK)
    bevel(big, (51, 21, 89, 44), shade(S.WOOD, 1.1), S.WOOD_LIGHT, S.WOOD_DARK)
    rect(big, (70, 6, 73, 11), S.GOLD)
    rect(big, (71, 2, 72, 5), S.FLAME_CORE)
    return S.outline(big)


@pic("サイド机左縦")
def sdesk_le(r):
    return cut(desk_end_big(), 0, 0)


@pic("サイド机中央縦")
def sdesk_me(r):
    im = canvas()
    bevel(im, (0, 12, 47, 17), S.WOOD_LIGHT, shade(S.WOOD_LIGHT, 1.2), S.WOOD_DARK)
    rect(im, (0, 18, 47, 22), S.WOOD)
    rect(im, (0, 23, 47, 40), S.WOOD_DARK)  # the modesty panel in shadow
    line(im, [(0, 40), (47, 40)], S.WOOD)
    poly(im, [(10, 11), (30, 11), (28, 9), (12, 9)], S.PAPER)
    return S.outline(im)


@pic("サイド机右縦")
def sdesk_re(r):
    return cut(desk_end_big(), 1, 0)


# coffins: along x, head to the west
COFFIN = S.hexc("#3a2418")


def coffin_top_big():
    big = canvas(96, 48)
    pts = [(4, 18), (20, 8), (90, 12), (92, 24), (90, 36), (20, 40), (4, 30)]
    poly(big, pts, COFFIN)
    inner = [(8, 19), (21, 11), (87, 15), (88, 24), (87, 33), (21, 37), (8, 29)]
    poly(big, inner, S.WOOD_DARK, shade(S.WOOD, 0.9))
    # gold cross on the lid
    rect(big, (30, 22, 60, 25), S.GOLD)
    rect(big, (38, 16, 41, 31), S.GOLD)
    line(big, [(21, 11), (87, 15)], S.WOOD)
    return S.outline(big)


@pic("棺1")
def coffin_t1(r):
    return cut(coffin_top_big(), 0, 0)


@pic("棺2")
def coffin_t2(r):
    return cut(coffin_top_big(), 1, 0)


def coffin_side_big():
    big = canvas(96, 48)
    rect(big, (3, 26, 92, 45), COFFIN)
    bevel(big, (1, 22, 94, 27), S.WOOD_DARK, S.WOOD, OUTLINE)  # lid edge
    for x in (14, 46, 78):
        rect(big, (x, 33, x + 5, 36), S.IRON)  # handles
        px(big, x, 32, S.IRON_LIGHT)
    line(big, [(3, 45), (92, 45)], OUTLINE)
    rect(big, (6, 46, 10, 47), S.WOOD_DARK)
    rect(big, (85, 46, 89, 47), S.WOOD_DARK)
    return S.outline(big)


@pic("サイド棺1")
def coffin_s1(r):
    return cut(coffin_side_big(), 0, 0)


@pic("サイド棺2")
def coffin_s2(r):
    return cut(coffin_side_big(), 1, 0)


@pic("サイド棺縦")
def coffin_end(r):
    im = canvas()
    poly(im, [(10, 22), (38, 22), (40, 28), (36, 45), (12, 45), (8, 28)], COFFIN)
    bevel(im, (8, 20, 40, 24), S.WOOD_DARK, S.WOOD, OUTLINE)
    rect(im, (21, 30, 27, 33), S.IRON)
    rect(im, (13, 46, 17, 47), S.WOOD_DARK)
    rect(im, (31, 46, 35, 47), S.WOOD_DARK)
    return finish(im)


# front door: 2 x 2 cells, arched glass on top (transparent glass)
def front_door_big():
    big = canvas(96, 96, S.WALLPAPER_DARK)
    bb = bricks(S.rng_for("front"), S.STONE, S.STONE_DARK, S.STONE_LIGHT)
    for ox in (0, 48):
        for oy in (0, 48):
            paste(big, bb, (ox, oy))
    # door frame
    ellipse(big, (10, 6, 85, 60), S.GOLD)
    rect(big, (10, 33, 85, 95), S.GOLD)
    ellipse(big, (13, 9, 82, 57), S.WOOD_DARK)
    rect(big, (13, 33, 82, 95), S.WOOD_DARK)
    # arched fanlight: transparent glass with iron tracery
    ellipse(big, (18, 13, 77, 53), TRANSPARENT)
    rect(big, (18, 33, 77, 38), S.WOOD_DARK)
    for x in (32, 47, 48, 63):
        line(big, [(x, 13), (x, 33)], S.IRON)
    line(big, [(18, 26), (77, 26)], S.IRON)
    # the two leaves
    for x0 in (16, 49):
        bevel(big, (x0, 39, x0 + 30, 94), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
        bevel(big, (x0 + 4, 43, x0 + 26, 64), shade(S.WOOD, 1.1), S.WOOD_LIGHT, S.WOOD_DARK)
        bevel(big, (x0 + 4, 68, x0 + 26, 90), shade(S.WOOD, 1.1), S.WOOD_LIGHT, S.WOOD_DARK)
    line(big, [(47, 39), (47, 94)], OUTLINE)
    ellipse(big, (41, 64, 45, 68), S.GOLD)
    ellipse(big, (50, 64, 54, 68), S.GOLD)
    rect(big, (8, 93, 87, 95), S.STONE_LIGHT)  # threshold
    return big


for _i in range(4):
    def _mkf(i):
        return lambda r: cut(front_door_big(), i % 2, i // 2)
    pic(f"玄関扉{_i + 1}")(_mkf(_i))


# ---------------------------------------------------------------------------
# pickups and items (same picture in every view; they sit on the floor)
# ---------------------------------------------------------------------------
def pedestal(im):
    ellipse(im, (8, 38, 39, 46), S.with_alpha(S.GHOST, 110))
    ellipse(im, (12, 40, 35, 44), S.with_alpha(S.WHITE, 140))


@pic("武器庫拳銃")
def w_gun(r):
    im = canvas()
    pedestal(im)
    rect(im, (12, 18, 36, 23), S.IRON)
    line(im, [(12, 18), (36, 18)], S.IRON_LIGHT)
    poly(im, [(14, 24), (22, 24), (20, 36), (13, 36)], S.WOOD)
    rect(im, (22, 24, 25, 27), S.IRON_DARK)
    return finish(im)


@pic("武器庫剣盾")
def w_sword(r):
    im = canvas()
    pedestal(im)
    poly(im, [(22, 10), (36, 10), (36, 26), (29, 34), (22, 26)], S.MOON, S.GOLD)
    line(im, [(29, 12), (29, 30)], S.GOLD)
    line(im, [(8, 38), (26, 8)], S.IRON_LIGHT, 2)
    line(im, [(8, 30), (16, 36)], S.GOLD, 2)
    return finish(im)


@pic("武器庫サブマシンガン")
def w_smg(r):
    im = canvas()
    pedestal(im)
    rect(im, (8, 17, 40, 23), S.IRON_DARK)
    rect(im, (36, 19, 44, 21), S.IRON)
    rect(im, (20, 24, 24, 36), S.IRON)
    poly(im, [(8, 23), (14, 23), (12, 32), (6, 32)], S.WOOD)
    line(im, [(10, 17), (36, 17)], S.IRON_LIGHT)
    return finish(im)


@pic("武器庫スナイパーライフル")
def w_snipe(r):
    im = canvas()
    pedestal(im)
    line(im, [(4, 32), (44, 14)], S.IRON, 3)
    poly(im, [(4, 30), (14, 26), (16, 33), (6, 37)], S.WOOD)
    rect(im, (20, 16, 30, 19), S.IRON_DARK)
    px(im, 30, 17, S.GHOST)
    return finish(im)


@pic("アイテムハート")
def i_heart(r):
    im = canvas()
    ellipse(im, (10, 12, 25, 27), S.CARPET_LIGHT)
    ellipse(im, (23, 12, 38, 27), S.CARPET_LIGHT)
    poly(im, [(10, 21), (38, 21), (24, 38)], S.CARPET_LIGHT)
    ellipse(im, (14, 15, 19, 20), S.WHITE)
    return finish(im)


@pic("アイテム肉")
def i_meat(r):
    im = canvas()
    ellipse(im, (10, 14, 34, 36), S.hexc("#a4503a"))
    ellipse(im, (14, 18, 30, 32), S.hexc("#c87050"))
    line(im, [(32, 22), (42, 14)], S.WHITE, 3)
    ellipse(im, (39, 10, 45, 16), S.WHITE)
    return finish(im)


@pic("アイテム剣")
def i_sword(r):
    im = canvas()
    line(im, [(12, 38), (36, 10)], S.IRON_LIGHT, 3)
    line(im, [(8, 30), (20, 42)], S.GOLD, 3)
    line(im, [(8, 42), (12, 38)], S.WOOD_DARK, 3)
    return finish(im)


@pic("アイテム盾")
def i_shield(r):
    im = canvas()
    poly(im, [(10, 8), (38, 8), (38, 26), (24, 42), (10, 26)], S.MOON, S.GOLD)
    poly(im, [(14, 12), (34, 12), (34, 25), (24, 37), (14, 25)], S.NAVY)
    rect(im, (22, 14, 25, 33), S.GOLD)
    rect(im, (16, 20, 31, 23), S.GOLD)
    return finish(im)


@pic("アイテム靴")
def i_shoes(r):
    im = canvas()
    for ox in (0, 14):
        poly(im, [(8 + ox, 18), (16 + ox, 18), (16 + ox, 30), (26 + ox, 34), (26 + ox, 38),
                  (8 + ox, 38)], S.WOOD)
        rect(im, (8 + ox, 36, 26 + ox, 38), S.WOOD_DARK)
        px(im, 12 + ox, 22, S.GOLD)
    return finish(im)


def book(im, cover, band, x0=12, y0=10):
    rect(im, (x0, y0, x0 + 23, y0 + 29), cover)
    rect(im, (x0 + 21, y0 + 1, x0 + 24, y0 + 30), S.PAPER)
    line(im, [(x0, y0), (x0 + 23, y0)], shade(cover, 1.3))
    rect(im, (x0, y0, x0 + 3, y0 + 29), shade(cover, 0.7))
    frame(im, (x0 + 6, y0 + 4, x0 + 18, y0 + 25), band)


@pic("アイテム本1")
def i_book1(r):
    im = canvas()
    book(im, S.NAVY, S.GOLD)
    return finish(im)


@pic("アイテム本2")
def i_book2(r):
    im = canvas()
    book(im, S.hexc("#3c6a4a"), S.PAPER)
    return finish(im)


def bottle(im, liquid):
    rect(im, (21, 8, 26, 15), S.with_alpha(S.WHITE, 230))
    rect(im, (20, 6, 27, 8), S.WOOD)
    ellipse(im, (12, 14, 35, 41), S.with_alpha(S.WHITE, 220))
    ellipse(im, (14, 22, 33, 39), liquid)
    px(im, 16, 18, S.WHITE)
    px(im, 17, 17, S.WHITE)


@pic("アイテムドリンク1")
def i_drink1(r):
    im = canvas()
    bottle(im, S.CARPET_LIGHT)
    return finish(im)


@pic("アイテムドリンク2")
def i_drink2(r):
    im = canvas()
    bottle(im, S.GHOST)
    return finish(im)


# ---------------------------------------------------------------------------
# ladders, lanterns, dark matter
# ---------------------------------------------------------------------------
@pic("梯子1")
def ladder_t1(r):
    im = canvas()
    rect(im, (13, 0, 16, 47), S.WOOD)
    rect(im, (31, 0, 34, 47), S.WOOD)
    for y in range(3, 48, 8):
        rect(im, (17, y, 30, y + 2), S.WOOD_LIGHT)
        line(im, [(17, y + 2), (30, y + 2)], S.WOOD_DARK)
    line(im, [(13, 0), (13, 47)], S.WOOD_LIGHT)
    line(im, [(31, 0), (31, 47)], S.WOOD_LIGHT)
    return finish(im)


@pic("梯子1_2")
def ladder_t2(r):
    return S.rot90(ladder_t1(r))


@pic("サイド梯子")
def ladder_face(r):
    return ladder_t1(r)


@pic("サイド梯子縦")
def ladder_edge(r):
    im = canvas()
    rect(im, (21, 0, 26, 47), S.WOOD)
    line(im, [(21, 0), (21, 47)], S.WOOD_LIGHT)
    for y in range(3, 48, 8):
        rect(im, (19, y, 28, y + 2), S.WOOD_DARK)
        rect(im, (20, y, 27, y), S.WOOD_LIGHT)
    return finish(im)


def lantern(frame_no, lit):
    im = canvas()
    # body: iron cap, glass cage, base
    poly(im, [(17, 13), (31, 13), (27, 8), (21, 8)], S.IRON)
    ellipse(im, (21, 3, 27, 9), None, S.IRON)
    rect(im, (16, 13, 31, 15), S.IRON_DARK)
    glass = S.with_alpha(S.FLAME_CORE, 200) if lit else S.with_alpha(S.NAVY, 235)
    rect(im, (18, 16, 29, 35), glass)
    for x in (17, 23, 30):
        rect(im, (x, 16, x, 35), S.IRON)
    rect(im, (16, 36, 31, 39), S.IRON_DARK)
    rect(im, (14, 40, 33, 44), S.IRON)
    line(im, [(14, 40), (33, 40)], S.IRON_LIGHT)
    if lit:
        sway = (0, 1, 0, -1)[frame_no]
        tall = (0, 2, 1, 2)[frame_no]
        poly(im, [(20, 34), (27, 34), (25 + sway, 24 - tall), (22 + sway, 19 - tall)], S.FLAME_OUT)
        poly(im, [(21, 34), (26, 34), (25 + sway, 27 - tall), (23 + sway, 22 - tall)], S.FLAME_MID)
        rect(im, (22, 29, 25, 33), S.FLAME_CORE)
    else:
        rect(im, (23, 30, 24, 34), S.WHITE)  # cold wick
        px(im, 23, 29, OUTLINE)
        line(im, [(25, 27), (24, 24), (26, 21), (25, 18)], S.with_alpha(S.STONE_LIGHT, 140))
    im = S.outline(im)
    if lit:
        im = S.glow(im, S.FLAME_MID, 9 + (0, 1, 0, 2)[frame_no], 0.55)
    return im


@pic("ランタン")
def lantern0(r):
    return lantern(0, True)


@pic("ランタン2")
def lantern1(r):
    return lantern(1, True)


@pic("ランタン3")
def lantern3(r):
    return lantern(3, True)


@pic("消えてるランタン")
def lantern_out(r):
    return lantern(0, False)


def dark_matter(k):
    r = S.rng_for("darkmatter")
    im = canvas()
    blobs = [(r.uniform(14, 34), r.uniform(14, 34), r.uniform(6, 11), r.uniform(0, 6.28))
             for _ in range(7)]
    a = k * math.pi / 2
    for bx, by, rad, ph in blobs:
        x = bx + 3 * math.cos(a + ph)
        y = by + 3 * math.sin(a + ph)
        rr = rad + 1.5 * math.sin(a * 2 + ph)
        ellipse(im, (round(x - rr), round(y - rr), round(x + rr), round(y + rr)), S.BLACK)
    # violet swirl inside and a glint
    violet = S.hexc("#5a2a8a")
    for t in range(0, 40):
        ang = t * 0.35 + a
        rad = 2 + t * 0.33
        px(im, round(24 + rad * math.cos(ang)), round(24 + rad * math.sin(ang)), violet)
    px(im, 24 + (k % 2) * 2, 22, S.GHOST)
    px(im, 19, 26 + (k // 2), S.LILAC)
    # a violet rim so it reads against the dark floor
    im = S.outline(im, S.hexc("#8a4ac8"))
    im = S.outline(im, OUTLINE)
    return im


for _k, _n in enumerate(("ダークマター", "ダークマター2", "ダークマター3", "ダークマター4")):
    def _mkdm(k):
        return lambda r: dark_matter(k)
    pic(_n)(_mkdm(_k))


# ---------------------------------------------------------------------------
# doors, turrets, ghost walls, levers, bars, portrait frame
# ---------------------------------------------------------------------------
# The portrait butler hangs on a north wall: from above it is drawn at the
# top of the floor cell just south of the wall's face, as if on that face,
# hanging from a nail on its cord. The floor level is drawn at brightness
# 185, so its colours are painted brighter than they should look.
LIFT = 255 / 185


def lift(c):
    return shade(c, LIFT)


@pic("額縁1")
def frame_top(r):
    im = canvas()
    # shadow on the wall below the frame
    a = canvas()
    rect(a, (12, 33, 37, 35), S.with_alpha(S.BLACK, 110))
    paste(im, a)
    # the canvas: the butler painted half-length on a dark ground
    rect(im, (12, 5, 35, 30), lift(S.WALLPAPER_DARK))
    ellipse(im, (14, 6, 33, 24), lift(S.WALLPAPER))
    poly(im, [(13, 30), (15, 22), (20, 19), (27, 19), (32, 22), (34, 30)], lift(S.hexc("#1a1a24")))
    poly(im, [(21, 20), (26, 20), (25, 30), (22, 30)], lift(S.hexc("#d8d8e0")))
    rect(im, (23, 21, 24, 22), S.OUTLINE)
    ellipse(im, (19, 8, 28, 19), lift(S.hexc("#e6c2a4")))
    poly(im, [(18, 13), (19, 8), (23, 6), (28, 8), (29, 13), (26, 10), (21, 10)], lift(S.hexc("#a8a8b4")))
    for x in (21, 25):
        px(im, x, 13, S.OUTLINE)
        px(im, x + 1, 13, lift(S.GHOST))
    line(im, [(22, 16), (25, 16)], lift(S.hexc("#8a8a98")))
    # the gilded frame with its corner studs
    frame(im, (10, 3, 37, 32), lift(S.GOLD), width=2)
    line(im, [(10, 3), (37, 3)], S.GOLD_LIGHT)
    line(im, [(10, 3), (10, 32)], S.GOLD_LIGHT)
    line(im, [(11, 32), (37, 32)], S.GOLD_DARK)
    frame(im, (12, 5, 35, 30), S.GOLD_DARK)
    for (x, y) in ((10, 3), (37, 3), (10, 32), (37, 32)):
        px(im, x, y, S.FLAME_CORE)
    # its cord and nail
    line(im, [(14, 3), (23, 0)], S.IRON_LIGHT)
    line(im, [(33, 3), (24, 0)], S.IRON_LIGHT)
    return finish(im)


@pic("サイド額縁縦1")
def frame_edge(r):
    # seen along the north wall (which is on the left): the frame's edge
    # hangs flat against it at head height
    im = canvas()
    bevel(im, (1, 8, 5, 38), S.GOLD, S.GOLD_LIGHT, S.GOLD_DARK)
    for y in range(11, 37, 5):
        px(im, 3, y, S.GOLD_DARK)
    line(im, [(5, 8), (8, 2)], S.IRON_LIGHT)
    px(im, 8, 2, S.IRON)
    a = canvas()
    rect(a, (6, 10, 7, 38), S.with_alpha(S.BLACK, 90))
    paste(im, a)
    return finish(im)


def door_top(open_, variant):
    """Door in a wall running north-south (passage along x)."""
    im = canvas()
    stone = S.STONE_LIGHT
    # jambs at both ends of the doorway
    bevel(im, (16, 0, 31, 5), stone, shade(stone, 1.2), S.STONE_DARK)
    bevel(im, (16, 42, 31, 47), stone, shade(stone, 1.2), S.STONE_DARK)
    leaf = S.WOOD if variant == 1 else S.WALLPAPER
    if not open_:
        bevel(im, (17, 6, 30, 41), leaf, shade(leaf, 1.35), shade(leaf, 0.6))
        line(im, [(23, 7), (23, 40)], shade(leaf, 0.75))  # planks
        for y in (10, 36):
            rect(im, (17, y, 30, y + 1), S.IRON)
        rect(im, (31, 21, 33, 26), S.GOLD)  # handles on both faces
        rect(im, (14, 21, 16, 26), S.GOLD)
    else:
        # swung open against the wall: leaf lies along the jamb, passage clear
        bevel(im, (31, 4, 45, 9), leaf, shade(leaf, 1.35), shade(leaf, 0.6))
        rect(im, (42, 10, 44, 11), S.GOLD)
    im = finish(im)
    return im if variant == 1 else S.rot90(im)


@pic("ドア1")
def door1(r):
    return door_top(False, 1)


@pic("開いたドア1")
def door1o(r):
    return door_top(True, 1)


@pic("ドア2")
def door2(r):
    return door_top(False, 2)


@pic("開いたドア2")
def door2o(r):
    return door_top(True, 2)


def door_face(variant):
    im = canvas()
    leaf = S.WOOD if variant == 1 else S.WALLPAPER
    # frame
    rect(im, (6, 0, 41, 47), S.GOLD_DARK)
    rect(im, (7, 0, 40, 47), S.WOOD_DARK)
    bevel(im, (9, 2, 38, 47), leaf, shade(leaf, 1.35), shade(leaf, 0.6))
    bevel(im, (12, 5, 35, 22), shade(leaf, 1.1), shade(leaf, 1.4), shade(leaf, 0.6))
    bevel(im, (12, 26, 35, 44), shade(leaf, 1.1), shade(leaf, 1.4), shade(leaf, 0.6))
    ellipse(im, (31, 23, 35, 27), S.GOLD, OUTLINE)
    rect(im, (32, 29, 33, 31), OUTLINE)  # keyhole
    return finish(im)


@pic("サイドドア1")
def sdoor1(r):
    return door_face(1)


@pic("サイドドア2")
def sdoor2(r):
    return door_face(2)


@pic("サイドドア縦1")
def sdoor_edge(r):
    im = canvas()
    bevel(im, (20, 2, 27, 47), S.WOOD, S.WOOD_LIGHT, S.WOOD_DARK)
    rect(im, (19, 0, 28, 1), S.GOLD_DARK)
    rect(im, (28, 23, 29, 27), S.GOLD)
    rect(im, (18, 23, 19, 27), S.GOLD)
    return finish(im)


def open_door_face(variant):
    im = canvas()
    leaf = S.WOOD if variant == 1 else S.WALLPAPER
    rect(im, (6, 0, 41, 47), S.GOLD_DARK)
    rect(im, (8, 2, 39, 47), TRANSPARENT)  # open doorway
    rect(im, (7, 0, 40, 1), S.WOOD_DARK)
    rect(im, (7, 0, 8, 47), S.WOOD_DARK)
    rect(im, (39, 0, 40, 47), S.WOOD_DARK)
    # the leaf swung inward, seen at a steep angle against the left jamb
    poly(im, [(9, 2), (16, 6), (16, 44), (9, 47)], leaf, shade(leaf, 0.6))
    line(im, [(10, 3), (10, 46)], shade(leaf, 1.35))
    rect(im, (14, 24, 15, 27), S.GOLD)
    return finish(im)


@pic("開いたサイドドア縦1")
def sdoor_open1(r):
    return open_door_face(1)


@pic("開いたサイドドア2")
def sdoor_open2(r):
    return open_door_face(2)


MUZZLE = S.CARPET_LIGHT


def turret_top_east():
    im = canvas()
    # square iron base with rivets, round turret, barrel pointing east
    bevel(im, (8, 8, 39, 39), S.IRON_DARK, S.IRON, OUTLINE)
    for x, y in ((10, 10), (37, 10), (10, 37), (37, 37)):
        px(im, x, y, S.IRON_LIGHT)
    ellipse(im, (12, 12, 35, 35), S.IRON, OUTLINE)
    ellipse(im, (15, 15, 30, 30), S.IRON_LIGHT)
    rect(im, (28, 20, 46, 27), S.IRON)
    line(im, [(28, 20), (46, 20)], S.IRON_LIGHT)
    line(im, [(28, 27), (46, 27)], S.IRON_DARK)
    rect(im, (43, 19, 47, 28), MUZZLE)  # red muzzle ring shows the facing
    rect(im, (46, 22, 47, 25), OUTLINE)
    ellipse(im, (19, 19, 26, 26), S.CARPET)  # sight
    return S.outline(im)


@pic("銃座1")
def turret1(r):
    return turret_top_east()


@pic("銃座2")
def turret2(r):
    return S.rot90(turret_top_east(), 3)  # south


@pic("銃座3")
def turret3(r):
    return S.rot90(turret_top_east(), 2)  # west


@pic("銃座4")
def turret4(r):
    return S.rot90(turret_top_east(), 1)  # north


def turret_base(im):
    poly(im, [(10, 47), (37, 47), (33, 34), (14, 34)], S.IRON_DARK)
    line(im, [(14, 34), (33, 34)], S.IRON)
    for x in (14, 23, 32):
        px(im, x, 42, S.IRON_LIGHT)


@pic("サイド銃座1")
def sturret_r(r):
    im = canvas()
    turret_base(im)
    ellipse(im, (11, 14, 34, 37), S.IRON)
    ellipse(im, (14, 17, 26, 27), S.IRON_LIGHT)
    rect(im, (28, 20, 46, 27), S.IRON)
    line(im, [(28, 20), (46, 20)], S.IRON_LIGHT)
    rect(im, (43, 19, 47, 28), MUZZLE)
    rect(im, (46, 22, 47, 25), OUTLINE)
    return finish(im)


@pic("サイド銃座3")
def sturret_l(r):
    return S.flip_h(sturret_r(r))


@pic("サイド銃座縦3")
def sturret_toward(r):
    # muzzle pointing at the viewer: a big open bore ringed in red
    im = canvas()
    turret_base(im)
    ellipse(im, (8, 11, 39, 40), S.IRON)
    ellipse(im, (11, 13, 24, 22), S.IRON_LIGHT)
    ellipse(im, (14, 15, 33, 34), MUZZLE, OUTLINE)
    ellipse(im, (17, 18, 30, 31), S.BLACK)
    ellipse(im, (20, 21, 27, 28), OUTLINE)
    px(im, 19, 20, S.FLAME_MID)
    return finish(im)


@pic("サイド銃座縦1")
def sturret_away(r):
    # muzzle pointing away: the closed back of the turret, a hatch, no bore
    im = canvas()
    turret_base(im)
    rect(im, (21, 4, 26, 12), S.IRON_DARK)  # barrel going away, seen short
    rect(im, (22, 3, 25, 5), shade(MUZZLE, 0.6))
    ellipse(im, (8, 11, 39, 40), S.IRON)
    ellipse(im, (11, 13, 24, 22), S.IRON_LIGHT)
    bevel(im, (16, 18, 31, 33), S.IRON_DARK, S.IRON_LIGHT, OUTLINE)
    for x, y in ((18, 20), (29, 20), (18, 31), (29, 31)):
        px(im, x, y, S.IRON_LIGHT)
    rect(im, (19, 25, 28, 26), OUTLINE)
    return finish(im)


def ghost_wall(streak_vertical):
    r = S.rng_for("ghostwall")
    a = canvas()
    for y in range(CELL):
        for x in range(CELL):
            u, v = (x, y) if streak_vertical else (y, x)
            w = math.sin(v * 0.45 + math.sin(u * 0.25) * 2.0)
            alpha = 120 + int(60 * w)
            c = S.mix(S.GHOST_DEEP, S.GHOST, (w + 1) / 2)
            a.putpixel((x, y), S.with_alpha(c, alpha))
    for _ in range(14):
        x, y = r.randrange(2, 46), r.randrange(2, 46)
        px(a, x, y, S.WHITE)
    frame(a, (0, 0, 47, 47), S.with_alpha(S.WHITE, 200))
    return a


@pic("霊壁1")
def gwall1(r):
    return ghost_wall(True)


@pic("霊壁1_2")
def gwall2(r):
    return ghost_wall(False)


@pic("サイド霊壁1")
def gwall_edge(r):
    full = ghost_wall(True)
    im = canvas()
    paste(im, full.crop((18, 0, 30, 48)), (18, 0))
    line(im, [(18, 0), (18, 47)], S.with_alpha(S.WHITE, 200))
    line(im, [(29, 0), (29, 47)], S.with_alpha(S.WHITE, 200))
    return im


def lever_side(pulled, edge_view):
    im = canvas()
    # stone base box with a slot, ghost-blue handle knob
    bevel(im, (12, 34, 35, 47), S.STONE, S.STONE_LIGHT, S.STONE_DARK)
    if edge_view:
        bevel(im, (18, 34, 29, 47), S.STONE, S.STONE_LIGHT, S.STONE_DARK)
        im = canvas()
        bevel(im, (17, 34, 30, 47), S.STONE, S.STONE_LIGHT, S.STONE_DARK)
    rect(im, (21, 33, 26, 35), OUTLINE)
    if not pulled:
        # handle up and leaning back
        line(im, [(24, 34), (16 if not edge_view else 24, 10)], S.IRON, 3)
        kx, ky = (16, 10) if not edge_view else (24, 10)
    else:
        line(im, [(24, 34), (36 if not edge_view else 24, 26 if not edge_view else 22)], S.IRON, 3)
        kx, ky = (36, 26) if not edge_view else (24, 22)
    ellipse(im, (kx - 4, ky - 4, kx + 4, ky + 4), S.GHOST, S.GHOST_DEEP)
    px(im, kx - 1, ky - 2, S.WHITE)
    im = finish(im)
    return S.glow(im, S.GHOST, 3, 0.35) if not pulled else im


@pic("霊レバー1")
def lever_top(r):
    im = canvas()
    bevel(im, (12, 12, 35, 35), S.STONE, S.STONE_LIGHT, S.STONE_DARK)
    rect(im, (22, 14, 25, 33), OUTLINE)  # slot running north-south
    line(im, [(24, 24), (24, 8)], S.IRON, 3)  # handle leans north
    ellipse(im, (20, 3, 28, 11), S.GHOST, S.GHOST_DEEP)
    return S.glow(finish(im), S.GHOST, 3, 0.35)


@pic("霊サイドレバー1")
def lever_s1(r):
    return lever_side(False, False)


@pic("霊サイドレバー縦1")
def lever_s2(r):
    return lever_side(False, True)


@pic("霊押されたレバー1")
def lever_top_p(r):
    im = canvas()
    bevel(im, (12, 12, 35, 35), S.STONE, S.STONE_LIGHT, S.STONE_DARK)
    rect(im, (22, 14, 25, 33), OUTLINE)
    line(im, [(24, 24), (24, 40)], S.IRON, 3)  # pulled toward the south
    ellipse(im, (20, 37, 28, 45), S.GHOST_DEEP, S.NAVY)
    return finish(im)


@pic("霊押されたサイドレバー1")
def lever_s1p(r):
    return lever_side(True, False)


@pic("霊押されたサイドレバー縦1")
def lever_s2p(r):
    return lever_side(True, True)


def bars(vertical=True):
    im = canvas()
    for x in range(3, 48, 8):
        rect(im, (x, 0, x + 2, 47), S.IRON)
        line(im, [(x, 0), (x, 47)], S.IRON_LIGHT)
        line(im, [(x + 2, 0), (x + 2, 47)], S.IRON_DARK)
    for y in (4, 42):
        rect(im, (0, y, 47, y + 3), S.IRON_DARK)
        line(im, [(0, y), (47, y)], S.IRON)
        for x in range(4, 48, 8):
            px(im, x, y + 1, S.IRON_LIGHT)
    im = finish(im)
    return im if vertical else S.rot90(im)


@pic("鉄格子")
def bars1(r):
    return bars(True)


@pic("サイド鉄格子")
def bars_edge(r):
    im = canvas()
    rect(im, (21, 0, 26, 47), S.IRON)
    line(im, [(21, 0), (21, 47)], S.IRON_LIGHT)
    for y in (4, 42):
        rect(im, (17, y, 30, y + 3), S.IRON_DARK)
    return finish(im)


@pic("鉄格子2")
def bars2(r):
    return bars(False)


# ---------------------------------------------------------------------------
# the people of the house
# ---------------------------------------------------------------------------
SKIN = S.hexc("#f0c8a0")
SKIN_D = S.hexc("#c89878")


def person(view, hair, coat, coat_d, trousers, shirt=None, beard=None, buttons=None,
           ragged=False, chains=False):
    """A 48x48 standing figure. view: 'front', 'back', 'right' (left = mirrored)."""
    im = canvas()
    cx = 24
    # legs and shoes
    if view == "right":
        rect(im, (cx - 3, 36, cx + 1, 44), trousers)
        rect(im, (cx - 3, 44, cx + 4, 45), OUTLINE)
    else:
        rect(im, (cx - 5, 36, cx - 2, 44), trousers)
        rect(im, (cx + 1, 36, cx + 4, 44), trousers)
        rect(im, (cx - 6, 44, cx - 2, 45), OUTLINE)
        rect(im, (cx + 1, 44, cx + 5, 45), OUTLINE)
    # body / coat
    if view == "right":
        poly(im, [(cx - 6, 19), (cx + 4, 19), (cx + 5, 38), (cx - 8, 38)], coat)
        line(im, [(cx - 6, 19), (cx - 8, 38)], coat_d)
        rect(im, (cx - 2, 21, cx + 1, 33), coat_d)  # arm
        rect(im, (cx - 2, 33, cx + 1, 35), SKIN)
        if shirt:
            rect(im, (cx + 2, 19, cx + 4, 26), shirt)
    else:
        poly(im, [(cx - 8, 19), (cx + 7, 19), (cx + 9, 38), (cx - 10, 38)], coat)
        rect(im, (cx - 11, 21, cx - 8, 33), coat_d)
        rect(im, (cx + 8, 21, cx + 11, 33), coat_d)
        rect(im, (cx - 11, 33, cx - 8, 35), SKIN)
        rect(im, (cx + 8, 33, cx + 11, 35), SKIN)
        if view == "front":
            if shirt:
                poly(im, [(cx - 3, 19), (cx + 2, 19), (cx, 27)], shirt)
                px(im, cx - 1, 20, OUTLINE)
                px(im, cx, 20, OUTLINE)
            line(im, [(cx - 1, 27), (cx - 1, 37)], coat_d)
            if buttons:
                for y in (24, 28, 32):
                    px(im, cx + 1, y, buttons)
                    px(im, cx - 3, y, buttons)
        else:
            line(im, [(cx - 1, 28), (cx - 1, 38)], coat_d)
    if ragged:
        for x in range(cx - 9, cx + 9, 3):
            px(im, x, 38, TRANSPARENT)
            px(im, x + 1, 37, shade(coat, 0.7))
    # head
    ellipse(im, (cx - 6, 6, cx + 6, 19), SKIN)
    if view == "front":
        ellipse(im, (cx - 7, 4, cx + 7, 12), hair)
        rect(im, (cx - 7, 8, cx - 5, 14), hair)
        rect(im, (cx + 5, 8, cx + 7, 14), hair)
        px(im, cx - 3, 13, OUTLINE)
        px(im, cx + 2, 13, OUTLINE)
        if beard:
            poly(im, [(cx - 6, 14), (cx + 6, 14), (cx + 4, 20), (cx, 22), (cx - 4, 20)], beard)
            rect(im, (cx - 2, 16, cx + 1, 16), SKIN_D)
        else:
            rect(im, (cx - 1, 16, cx, 16), SKIN_D)
    elif view == "back":
        ellipse(im, (cx - 7, 4, cx + 7, 18), hair)
    else:
        ellipse(im, (cx - 7, 4, cx + 5, 12), hair)
        rect(im, (cx - 7, 8, cx - 2, 16), hair)
        px(im, cx + 3, 13, OUTLINE)
        px(im, cx + 7, 14, SKIN)
        if beard:
            poly(im, [(cx - 1, 14), (cx + 6, 14), (cx + 5, 20), (cx + 1, 21)], beard)
    if chains:
        for x in range(cx - 12, cx + 12, 3):
            px(im, x, 34 + (x % 2), S.IRON_LIGHT)
        rect(im, (cx - 12, 32, cx - 7, 35), S.IRON)
        rect(im, (cx + 7, 32, cx + 12, 35), S.IRON)
        for y in range(38, 46, 2):
            px(im, cx - 12, y, S.IRON_LIGHT)
    im = S.outline(im)
    return im


BUTLER = dict(hair=S.hexc("#a8a8b4"), coat=S.hexc("#1c1c26"), coat_d=S.hexc("#2e2e3c"),
              trousers=S.hexc("#24242e"), shirt=S.WHITE)
MASTER = dict(hair=S.hexc("#4a3020"), coat=S.hexc("#7a1e26"), coat_d=S.hexc("#521018"),
              trousers=S.hexc("#2a1c1c"), shirt=S.WHITE, beard=S.hexc("#4a3020"), buttons=S.GOLD)


def people(prefix, kw):
    pic(prefix[0])(lambda r: person("front", **kw))
    pic(prefix[1])(lambda r: person("right", **kw))
    pic(prefix[2])(lambda r: S.flip_h(person("right", **kw)))
    pic(prefix[3])(lambda r: person("back", **kw))


people(("執事2", "執事横2", "執事横", "執事後ろ"), BUTLER)
people(("館主", "館主横2", "館主横", "館主後ろ"), MASTER)


@pic("囚人")
def prisoner(r):
    """Madoc behind the bars of his cell, gripping them: the bars line up
    with those of the iron-bar cells beside him, so the row reads as one
    grille with him in it."""
    im = person("front", hair=S.hexc("#9a9088"), coat=S.hexc("#8c6e48"),
                coat_d=S.hexc("#5e4a32"), trousers=S.hexc("#4e443a"),
                beard=S.hexc("#b0a69c"), ragged=True, chains=True)
    # thin bars on the centres of the bars beside him, so he shows between
    for x in range(4, 48, 8):
        line(im, [(x - 1, 0), (x - 1, 47)], S.IRON_LIGHT)
        line(im, [(x, 0), (x, 47)], S.IRON_DARK)
    for y in (4, 42):
        rect(im, (0, y, 47, y + 3), S.IRON_DARK)
        line(im, [(0, y), (47, y)], S.IRON)
    # his hands round the two bars before his face
    for x in (19, 27):
        rect(im, (x - 2, 24, x + 1, 27), SKIN)
        line(im, [(x - 2, 28), (x + 1, 28)], SKIN_D)
    return im


# ---------------------------------------------------------------------------
# memos, key items, bouquet
# ---------------------------------------------------------------------------
@pic("メモ1")
def memo(r):
    im = canvas()
    poly(im, [(10, 12), (34, 8), (38, 36), (14, 40)], S.PAPER)
    for k in range(5):
        line(im, [(15, 17 + 4 * k), (32, 14 + 4 * k)], S.PAPER_DARK)
    poly(im, [(34, 8), (38, 36), (35, 34)], S.PAPER_DARK)
    return finish(im)


@pic("サイドメモ1")
def memo_side(r):
    im = canvas()
    poly(im, [(8, 45), (36, 45), (40, 40), (14, 42)], S.PAPER)
    line(im, [(8, 46), (38, 46)], S.PAPER_DARK)
    return finish(im)


def star_gem(im, cx, cy, r_out, r_in):
    pts = []
    for i in range(10):
        a = math.radians(-90 + 36 * i)
        rr = r_out if i % 2 == 0 else r_in
        pts.append((cx + round(rr * math.cos(a)), cy + round(rr * math.sin(a))))
    poly(im, pts, S.GOLD, S.GOLD_DARK)
    inner = [(cx + (x - cx) // 2, cy + (y - cy) // 2) for x, y in pts]
    poly(im, inner, S.GOLD_LIGHT)
    ellipse(im, (cx - 3, cy - 3, cx + 3, cy + 3), S.GHOST)
    px(im, cx - 1, cy - 1, S.WHITE)


@pic("トロフィー1")
def trophy(r):
    im = canvas()
    star_gem(im, 24, 25, 18, 8)
    return S.glow(finish(im), S.GOLD_LIGHT, 3, 0.4)


@pic("霊鍵1")
def ghost_key(r):
    im = canvas()
    ellipse(im, (8, 8, 22, 22), None, S.GHOST)
    ellipse(im, (9, 9, 21, 21), None, S.GHOST)
    line(im, [(19, 19), (38, 38)], S.GHOST, 3)
    line(im, [(31, 31), (27, 35)], S.GHOST, 3)
    line(im, [(36, 36), (32, 40)], S.GHOST, 3)
    px(im, 12, 11, S.WHITE)
    return S.glow(finish(im), S.GHOST, 3, 0.5)


@pic("鈴")
def bells(r):
    im = canvas()
    for cx, cy in ((17, 27), (31, 25)):
        ellipse(im, (cx - 8, cy - 8, cx + 8, cy + 8), S.GOLD, S.GOLD_DARK)
        line(im, [(cx - 7, cy + 1), (cx + 7, cy + 1)], S.GOLD_DARK)
        rect(im, (cx - 1, cy + 3, cx, cy + 5), OUTLINE)
        px(im, cx - 3, cy - 4, S.GOLD_LIGHT)
    # red cord joining them
    line(im, [(17, 19), (24, 10), (31, 17)], S.CARPET_LIGHT, 2)
    poly(im, [(22, 8), (26, 8), (28, 13), (20, 13)], S.CARPET_LIGHT)
    return finish(im)


@pic("自分の日記")
def own_diary(r):
    im = canvas()
    book(im, S.hexc("#d8e4f4"), S.GHOST)
    ellipse(im, (20, 19, 27, 27), S.GHOST)  # pale ghost-blue emblem
    return finish(im)


@pic("父の日記")
def father_diary(r):
    im = canvas()
    book(im, S.hexc("#6a1a22"), S.GOLD)
    rect(im, (22, 18, 25, 30), S.GOLD)
    rect(im, (19, 21, 28, 23), S.GOLD)
    return finish(im)


@pic("妹の日記")
def sister_diary(r):
    im = canvas()
    book(im, S.LILAC, S.WHITE)
    ellipse(im, (19, 19, 28, 28), S.hexc("#f0b8d0"))  # a flower on the cover
    px(im, 23, 23, S.GOLD)
    line(im, [(22, 40), (20, 46)], S.CARPET_LIGHT, 2)  # ribbon bookmark
    return finish(im)


ROSE = S.CARPET_LIGHT
LILY = S.WHITE
STEM = S.hexc("#3c6a4a")


@pic("花束")
def bouquet_top(r):
    im = canvas()
    poly(im, [(24, 24), (44, 38), (40, 44)], S.PAPER)
    for x, y, c in ((16, 16, ROSE), (26, 13, LILY), (32, 20, ROSE), (20, 26, LILY),
                    (12, 24, LILY), (26, 25, ROSE)):
        ellipse(im, (x - 5, y - 5, x + 5, y + 5), c, shade(c, 0.6))
        px(im, x, y, S.GOLD)
    return finish(im)


@pic("サイド花束")
def bouquet_side(r):
    im = canvas()
    poly(im, [(17, 28), (31, 28), (26, 46), (22, 46)], S.PAPER)
    line(im, [(24, 30), (24, 44)], STEM)
    for x, y, c in ((18, 20, ROSE), (24, 15, LILY), (30, 20, ROSE), (21, 26, LILY),
                    (28, 26, ROSE)):
        ellipse(im, (x - 5, y - 5, x + 5, y + 5), c, shade(c, 0.6))
        px(im, x, y, S.GOLD)
    rect(im, (21, 33, 27, 35), S.MOON)  # ribbon
    return finish(im)


@pic("空白")
def blank(r):
    return canvas()


# ---------------------------------------------------------------------------
# build
# ---------------------------------------------------------------------------
def render(name):
    fn, n = PICTURES[name]
    img = fn(S.rng_for(n))
    assert img.size == (CELL, CELL), (name, img.size)
    return img


# top view picture, side axis 1, side axis 2, for the "three views" sheet
VIEW_TRIPLES = [
    ("空白", "空白", "空白"), ("タイル1", "壁2", "壁2"), ("床1", "壁1", "壁1"),
    ("床2", "壁2", "壁2"), ("絨毯1", "壁1", "壁1"), ("壁2", "サイド壁3", "サイド壁3"),
    ("壁2", "サイド窓1", "サイド窓1"), ("壁2", "地下壁", "地下壁"),
    ("床スイッチ1", "サイド床スイッチ1", "サイド床スイッチ1"),
    ("押された床スイッチ1", "サイド押された床スイッチ1", "サイド押された床スイッチ1"),
    ("霊床スイッチ1", "サイド霊床スイッチ1", "サイド霊床スイッチ1"),
    ("押された霊床スイッチ1", "サイド押された霊床スイッチ1", "サイド押された霊床スイッチ1"),
    ("スイッチ右", "サイドスイッチ右", "サイドスイッチ左"),
    ("押されたスイッチ右", "サイド押されたスイッチ右", "サイド押されたスイッチ左"),
    ("霊床スイッチ1", "サイドスイッチ上", "サイドスイッチ上"),
    ("番兵", "番兵", "番兵"), ("ブロック1", "サイドブロック1", "サイドブロック1"),
    ("箪笥1", "サイド箪笥1", "サイド箪笥縦1"),
    ("テーブル左1", "サイドテーブル左1", "サイドテーブル左1"),
    ("テーブル中1", "サイドテーブル中1", "サイドテーブル中1"),
    ("テーブル右1", "サイドテーブル右1", "サイドテーブル右1"),
    ("壷1", "サイド壷1", "サイド壷縦1"), ("トップ柵1", "サイド柵1", "サイド柵縦1"),
    ("トップ柵2", "サイド柵縦1", "サイド柵1"),
    ("イス1", "サイドイス2", "サイドイス縦2"), ("イス2", "サイドイス縦1", "サイドイス2"),
    ("イス3", "サイドイス1", "サイドイス縦1"), ("イス4", "サイドイス縦2", "サイドイス1"),
    ("本棚", "サイド本棚上縦", "サイド本棚上"), ("本棚3", "サイド本棚下", "サイド本棚下縦3"),
    ("机左上", "サイド机左", "サイド机左縦"), ("机上", "サイド机中央", "サイド机中央縦"),
    ("机右下", "サイド机右", "サイド机右縦"), ("椅子", "サイド椅子", "サイド椅子縦"),
    ("棺1", "サイド棺1", "サイド棺縦"), ("棺2", "サイド棺2", "サイド棺縦"),
    ("ドア1", "サイドドア1", "サイドドア縦1"), ("開いたドア1", "サイドドア縦1", "開いたサイドドア縦1"),
    ("ドア2", "サイドドア2", "サイドドア1"), ("開いたドア2", "開いたサイドドア2", "サイドドア縦1"),
    ("銃座1", "サイド銃座1", "サイド銃座縦1"), ("銃座2", "サイド銃座縦3", "サイド銃座1"),
    ("銃座3", "サイド銃座3", "サイド銃座縦3"), ("銃座4", "サイド銃座縦1", "サイド銃座3"),
    ("霊壁1", "霊壁1", "サイド霊壁1"), ("霊壁1_2", "サイド霊壁1", "霊壁1"),
    ("霊レバー1", "霊サイドレバー1", "霊サイドレバー縦1"),
    ("霊押されたレバー1", "霊押されたサイドレバー1", "霊押されたサイドレバー縦1"),
    ("鉄格子", "鉄格子", "サイド鉄格子"), ("鉄格子2", "サイド鉄格子", "鉄格子"),
    ("梯子1", "サイド梯子", "サイド梯子縦"), ("梯子1_2", "サイド梯子縦", "サイド梯子"),
    ("ランタン", "ランタン2", "ランタン3"), ("消えてるランタン", "消えてるランタン", "消えてるランタン"),
    ("ダークマター", "ダークマター2", "ダークマター3"),
    ("額縁1", "空白", "サイド額縁縦1"), ("執事2", "執事横2", "執事横"),
    ("館主", "館主横2", "館主後ろ"), ("メモ1", "サイドメモ1", "サイドメモ1"),
    ("花束", "サイド花束", "サイド花束"),
]


assert sorted(PICTURES) == sorted(CATALOGUE), set(PICTURES) ^ set(CATALOGUE)


def build(out_dir, review_dir, names=None):
    map_dir = os.path.join(out_dir, "graphics", "map")
    os.makedirs(map_dir, exist_ok=True)
    images = {}
    for name in (CATALOGUE if names is None else [n for n in names if n in PICTURES]):
        images[name] = render(name)
        S.save_png(images[name], os.path.join(map_dir, name + ".png"))
    if review_dir is None or names is not None:
        return images
    items = [(str(i), images[n]) for i, n in enumerate(CATALOGUE)]
    S.contact_sheet(items, os.path.join(review_dir, "map.png"), scale=2, cols=12)
    S.write_index(list(enumerate(CATALOGUE)), os.path.join(review_dir, "map.txt"))
    # each object in its three views: top | side axis 1 | side axis 2
    triples = []
    for i, (a, b, c) in enumerate(VIEW_TRIPLES):
        strip = canvas(48 * 3 + 8, 48, (30, 30, 40, 255))
        for k, n in enumerate((a, b, c)):
            paste(strip, images[n], (k * 52, 0))
        triples.append((str(i), strip))
    S.contact_sheet(triples, os.path.join(review_dir, "map_views.png"), scale=2, cols=4)
    S.write_index([(i, " | ".join(t)) for i, t in enumerate(VIEW_TRIPLES)],
                  os.path.join(review_dir, "map_views.txt"))
    return images
