"""Screens and world effects: data/graphics/background/, title/, gimmick/ and
bullet/.

The title pictures keep the areas where the menus are written calm (plain
sky); the game's name is drawn as a pixel logo in the top band (y < 85).
"""
import math
import os

import numpy as np
from PIL import Image

import style as S
from style import OUTLINE, TRANSPARENT, canvas, ellipse, line, paste, poly, px, rect, shade

W, H = 640, 480


# ---------------------------------------------------------------------------
# sky helpers
# ---------------------------------------------------------------------------
def sky(top, bottom, w=W, h=H):
    """Vertical gradient with ordered dithering between 8 bands."""
    a = np.zeros((h, w, 4), np.uint8)
    t = np.linspace(0, 1, h)[:, None]
    bayer = (S.BAYER4[np.arange(h)[:, None] % 4, np.arange(w)[None, :] % 4] + 0.5) / 16
    steps = 8
    q = np.floor(t * steps + bayer) / steps
    q = np.clip(q, 0, 1)
    for c in range(3):
        a[:, :, c] = (top[c] + (bottom[c] - top[c]) * q).astype(np.uint8)
    a[:, :, 3] = 255
    return Image.fromarray(a, "RGBA")


def stars(img, rng, n, box, dim=False):
    x0, y0, x1, y1 = box
    for _ in range(n):
        x, y = rng.randrange(x0, x1), rng.randrange(y0, y1)
        b = rng.random()
        c = S.WHITE if b > 0.85 and not dim else S.mix(S.MOON, S.WHITE, b * (0.5 if dim else 1))
        px(img, x, y, c)
        if b > 0.93 and not dim:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                px(img, x + dx, y + dy, S.mix(S.MOON, S.WHITE, 0.5))


def moon(img, cx, cy, r):
    glow = canvas(img.width, img.height)
    for k in range(6, 0, -1):
        rr = r + k * 5
        ellipse(glow, (cx - rr, cy - rr, cx + rr, cy + rr), S.with_alpha(S.MOON, 18))
    img.alpha_composite(glow)
    ellipse(img, (cx - r, cy - r, cx + r, cy + r), S.hexc("#f4f0d8"))
    # craters
    for dx, dy, rr in ((-r // 3, -r // 4, r // 5), (r // 4, r // 5, r // 4), (-r // 6, r // 2, r // 8)):
        ellipse(img, (cx + dx - rr, cy + dy - rr, cx + dx + rr, cy + dy + rr), S.hexc("#d8d4bc"))


def mansion(img, x0, ground, scale, rng, lit=True):
    """Silhouette of the mansion: central hall, two wings, towers, chimneys."""
    sil = S.hexc("#06081a")
    edge = S.hexc("#1e2850")
    u = scale

    def box(a, b, c, d):
        rect(img, (x0 + a * u, ground - d * u, x0 + c * u, ground - b * u), sil)

    box(0, 0, 40, 22)   # west wing
    box(70, 0, 110, 22)  # east wing
    box(30, 0, 80, 34)  # main hall
    poly(img, [(x0 + 28 * u, ground - 34 * u), (x0 + 55 * u, ground - 50 * u),
               (x0 + 82 * u, ground - 34 * u)], sil)
    poly(img, [(x0 - 2 * u, ground - 22 * u), (x0 + 20 * u, ground - 32 * u),
               (x0 + 42 * u, ground - 22 * u)], sil)
    poly(img, [(x0 + 68 * u, ground - 22 * u), (x0 + 90 * u, ground - 32 * u),
               (x0 + 112 * u, ground - 22 * u)], sil)
    box(8, 22, 14, 40)  # tower
    poly(img, [(x0 + 6 * u, ground - 40 * u), (x0 + 11 * u, ground - 52 * u),
               (x0 + 16 * u, ground - 40 * u)], sil)
    box(92, 28, 96, 38)  # chimney
    box(50, 40, 53, 48)
    # moonlit roof edges
    line(img, [(x0 + 28 * u, ground - 34 * u), (x0 + 55 * u, ground - 50 * u),
               (x0 + 82 * u, ground - 34 * u)], edge)
    line(img, [(x0 + 6 * u, ground - 40 * u), (x0 + 11 * u, ground - 52 * u)], edge)
    # windows: most dark, a few lit
    for wx in list(range(4, 38, 8)) + list(range(74, 108, 8)):
        for wy in (6, 14):
            lit_here = lit and rng.random() < 0.22
            c = S.FLAME_MID if lit_here else S.hexc("#141a3a")
            rect(img, (x0 + wx * u, ground - (wy + 5) * u, x0 + (wx + 3) * u, ground - wy * u), c)
    for wx in range(36, 76, 9):
        for wy in (8, 20):
            c = S.FLAME_MID if (lit and rng.random() < 0.3) else S.hexc("#141a3a")
            rect(img, (x0 + wx * u, ground - (wy + 7) * u, x0 + (wx + 4) * u, ground - wy * u), c)
    # the front door
    rect(img, (x0 + 51 * u, ground - 8 * u, x0 + 58 * u, ground), S.hexc("#2a1a10"))


def trees(img, rng, ground, x0, x1):
    sil = S.hexc("#04060f")
    x = x0
    while x < x1:
        h = rng.randrange(30, 90)
        w = rng.randrange(3, 6)
        rect(img, (x, ground - h, x + w, ground), sil)
        for k in range(5):
            by = ground - h + rng.randrange(0, h // 2)
            line(img, [(x + w // 2, by), (x + w // 2 + rng.choice((-1, 1)) * rng.randrange(8, 22),
                                          by - rng.randrange(4, 16))], sil, 2)
        x += rng.randrange(18, 50)


# ---------------------------------------------------------------------------
# logo: our own pixel letters
# ---------------------------------------------------------------------------
GLYPHS = {
    "V": ["10001", "10001", "10001", "10001", "01010", "01010", "00100", "00000", "00000"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01110", "00000", "00000"],
    "s": ["00000", "00000", "01111", "10000", "01110", "00001", "11110", "00000", "00000"],
    "p": ["00000", "00000", "11110", "10001", "10001", "10001", "11110", "10000", "10000"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000", "00000", "00000"],
    "i": ["00100", "00000", "01100", "00100", "00100", "00100", "01110", "00000", "00000"],
    "n": ["00000", "00000", "10110", "11001", "10001", "10001", "10001", "00000", "00000"],
}


def logo(text, cell):
    w = len(text) * 6 * cell
    h = 9 * cell
    im = canvas(w + 8, h + 8)
    for i, ch in enumerate(text):
        g = GLYPHS[ch]
        for gy, row in enumerate(g):
            for gx, bit in enumerate(row):
                if bit == "1":
                    x = 4 + (i * 6 + gx) * cell
                    y = 4 + gy * cell
                    t = gy / 8
                    rect(im, (x, y, x + cell - 1, y + cell - 1), S.mix(S.GOLD_LIGHT, S.GOLD_DARK, t))
                    if gy == 0 or g[gy - 1][gx] != "1":  # lit top edge of each stroke
                        rect(im, (x, y, x + cell - 1, y + 1), S.mix(S.WHITE, S.GOLD_LIGHT, t))
                    if gy == len(g) - 1 or g[gy + 1][gx] != "1":
                        rect(im, (x, y + cell - 1, x + cell - 1, y + cell - 1), S.GOLD_DARK)
    im = S.outline(im, OUTLINE, diagonal=True)
    return S.glow(im, S.GHOST, 4, 0.45)


# ---------------------------------------------------------------------------
# backgrounds
# ---------------------------------------------------------------------------
def title1():
    r = S.rng_for("title1")
    img = sky(S.NIGHT, S.NAVY)
    stars(img, r, 160, (0, 0, W, 330))
    moon(img, 560, 92, 34)
    trees(img, r, 470, 0, 200)
    mansion(img, 390, 470, 2, r)
    rect(img, (0, 462, W - 1, H - 1), S.hexc("#04060f"))
    # mist along the ground
    mist = canvas(W, H)
    for k in range(40):
        x = r.randrange(-40, W)
        y = r.randrange(430, 470)
        ellipse(mist, (x, y, x + r.randrange(60, 160), y + r.randrange(8, 18)),
                S.with_alpha(S.MOON, 28))
    img.alpha_composite(mist)
    lg = logo("Vesperine", 6)
    paste(img, lg, ((W - lg.width) // 2, 12))
    return img


def title2():
    r = S.rng_for("title2")
    img = sky(S.NIGHT, S.NAVY)
    stars(img, r, 90, (0, 0, W, H), dim=True)
    # a tall arched window of the hall with the moon behind it
    moon(img, 320, 170, 60)
    frame_c = S.hexc("#06081a")
    mask = canvas(W, H, S.WALLPAPER_DARK)
    ellipse(mask, (190, 40, 450, 300), TRANSPARENT)
    rect(mask, (190, 170, 450, 430), TRANSPARENT)
    img.alpha_composite(mask)
    for x in (254, 320, 386):
        rect(img, (x - 3, 40, x + 3, 430), frame_c)
    for y in (170, 300):
        rect(img, (190, y - 3, 450, y + 3), frame_c)
    # wallpaper stripes around the window, curtains
    for x in range(0, W, 24):
        if x < 180 or x > 460:
            rect(img, (x, 0, x + 3, H - 1), S.WALLPAPER)
    for x0, x1 in ((150, 200), (440, 490)):
        rect(img, (x0, 20, x1, 450), S.CARPET)
        for x in range(x0 + 6, x1, 10):
            line(img, [(x, 20), (x, 450)], S.WALLPAPER_DARK, 2)
    rect(img, (130, 10, 510, 24), S.GOLD_DARK)
    rect(img, (0, 430, W - 1, H - 1), S.WOOD_DARK)
    for x in range(0, W, 40):
        line(img, [(x, 430), (x, H - 1)], OUTLINE)
    return img


def plain_night():
    r = S.rng_for("plain")
    img = sky(S.NIGHT, shade(S.NAVY, 0.8))
    stars(img, r, 50, (0, 0, W, H), dim=True)
    return img


def side_backdrop():
    r = S.rng_for("side")
    img = sky(S.NIGHT, S.NAVY)
    stars(img, r, 120, (0, 0, W, 380), dim=True)
    moon(img, 120, 80, 26)
    trees(img, r, 480, 0, W)
    # far hills and a low outline of the estate
    pts = [(0, 420)] + [(x, 400 + int(14 * math.sin(x / 70.0))) for x in range(0, W + 1, 16)] + [(W, 480), (0, 480)]
    poly(img, pts, S.hexc("#0a0e22"))
    mansion(img, 330, 452, 2, r)  # the house itself, far behind the cut-away
    rect(img, (0, 452, W - 1, H - 1), S.hexc("#04060f"))
    return img


def memo_paper():
    r = S.rng_for("memo")
    w, h = 500, 480
    img = canvas(w, h, S.PAPER)
    a = np.array(img).astype(np.int16)
    noise = np.array([[r.randrange(-6, 7) for _ in range(w // 4)] for _ in range(h // 4)], np.int16)
    a[:, :, :3] += np.kron(noise, np.ones((4, 4), np.int16))[:, :, None]
    img = Image.fromarray(np.clip(a, 0, 255).astype(np.uint8), "RGBA")
    # aged edges
    for k in range(12):
        c = S.mix(S.PAPER_DARK, S.PAPER, k / 12)
        S.frame(img, (k, k, w - 1 - k, h - 1 - k), c)
    # ruled lines under each text row (text at y = 100 + 40j, 25 px tall)
    for j in range(9):
        y = 100 + 40 * j + 30
        line(img, [(20, y), (w - 20, y)], S.hexc("#b8c4d8"))
    line(img, [(60, 16), (60, h - 16)], S.hexc("#d8a0a0"))  # margin
    line(img, [(20, 72), (w - 20, 72)], S.PAPER_DARK)  # under the title
    # ragged transparent corners
    for cx, cy in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        for dy in range(6):
            for dx in range(6 - dy):
                px(img, abs(cx - dx), abs(cy - dy), TRANSPARENT)
    return img


def star_pic(k):
    """Twinkling star, frame k (size and brightness pulse)."""
    im = canvas()
    size = (2, 3, 4, 3)[k]
    core = (S.WHITE, S.WHITE, S.WHITE, S.GHOST)[k]
    cx, cy = 24, 24
    for d in range(1, size + 1):
        c = S.mix(S.WHITE, S.MOON, d / (size + 1))
        for dx, dy in ((d, 0), (-d, 0), (0, d), (0, -d)):
            px(im, cx + dx, cy + dy, c)
    px(im, cx, cy, core)
    if k == 2:
        for dx, dy in ((1, 1), (-1, 1), (1, -1), (-1, -1)):
            px(im, cx + dx, cy + dy, S.with_alpha(S.GHOST, 180))
    return im


def shooting_pic(k):
    if k == 0:
        return star_pic(0)
    im = canvas()
    # the streak runs from the upper right to the lower left
    head = {1: (34, 14), 2: (22, 26), 3: (10, 38)}[k]
    length = {1: 8, 2: 22, 3: 14}[k]
    fade = {1: 1.0, 2: 1.0, 3: 0.5}[k]
    for i in range(length):
        t = i / length
        a = int(255 * (1 - t) * fade)
        x, y = head[0] + i, head[1] - i
        px(im, x, y, S.with_alpha(S.mix(S.WHITE, S.GHOST, t), a))
        if i < length // 2:
            px(im, x + 1, y, S.with_alpha(S.GHOST, a // 2))
    hx, hy = head
    if k < 3:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            px(im, hx + dx, hy + dy, S.with_alpha(S.WHITE, 200))
    return im


# ---------------------------------------------------------------------------
# title screens
# ---------------------------------------------------------------------------
def veil():
    return canvas(W, H, S.BLACK)


def key_panel():
    img = canvas(320, 240, S.MOON)  # the game blends it at alpha 200
    a = np.array(img)
    # soft vertical gradient and a gold border
    for y in range(240):
        a[y, :, :3] = np.array(S.mix(S.MOON, S.NAVY, y / 239)[:3], np.uint8)
    img = Image.fromarray(a, "RGBA")
    S.frame(img, (2, 2, 317, 237), S.GOLD, 2)
    S.frame(img, (6, 6, 313, 233), S.with_alpha(S.GHOST, 160))
    return img


def frame_lines():
    img = canvas(W, H)
    S.frame(img, (0, 0, W - 1, H - 1), S.GOLD, 3)
    S.frame(img, (4, 4, W - 5, H - 5), S.GOLD_DARK)
    rect(img, (319, 0, 320, H - 1), S.GOLD)
    rect(img, (0, 239, W - 1, 240), S.GOLD)
    for x, y in ((320, 240), (320, 2), (320, H - 3), (2, 240), (W - 3, 240)):
        ellipse(img, (x - 4, y - 4, x + 4, y + 4), S.GOLD_LIGHT, S.GOLD_DARK)
    return img


# ---------------------------------------------------------------------------
# gimmicks: falling ceiling and flames
# ---------------------------------------------------------------------------
def ceiling_top():
    im = canvas()
    S.bevel(im, (1, 1, 46, 46), S.IRON_DARK, S.IRON, OUTLINE)
    S.bevel(im, (6, 6, 41, 41), S.STONE, S.STONE_LIGHT, S.STONE_DARK)
    # warning stripes round a central bolt: it comes down from above
    for k in range(-48, 48, 8):
        line(im, [(6 + k, 41), (41 + k, 6)], S.FLAME_OUT)
    S.bevel(im, (12, 12, 35, 35), S.STONE, S.STONE_LIGHT, S.STONE_DARK)
    ellipse(im, (19, 19, 28, 28), S.IRON, OUTLINE)
    for x, y in ((4, 4), (43, 4), (4, 43), (43, 43)):
        px(im, x, y, S.IRON_LIGHT)
    return im


def ceiling_side():
    im = canvas()
    S.bevel(im, (1, 0, 46, 33), S.STONE, S.STONE_LIGHT, S.STONE_DARK)
    rect(im, (1, 30, 46, 35), S.IRON_DARK)
    for x in range(3, 46, 8):
        poly(im, [(x, 36), (x + 6, 36), (x + 3, 46)], S.IRON_LIGHT, OUTLINE)
    for x in (8, 24, 40):
        px(im, x, 4, S.IRON_LIGHT)
    line(im, [(24, 0), (24, 0)], S.IRON)
    return S.outline(im)


def flame(k):
    im = canvas()
    sway = (0, 2, -2)[k]
    tall = (0, 3, 1)[k]
    layers = ((S.FLAME_OUT, 16, 36 + tall), (S.FLAME_MID, 11, 28 + tall), (S.FLAME_CORE, 6, 18 + tall))
    for c, half, height in layers:
        base = 44
        pts = [(24 - half, base), (24 + half, base)]
        pts.append((24 + half - 2 + sway // 2, base - height // 2))
        pts.append((24 + sway, base - height))
        pts.append((24 - half + 2 + sway // 2, base - height // 2))
        poly(im, pts, c)
        ellipse(im, (24 - half, base - half, 24 + half, base + 2), c)
    # sparks
    for sx, sy in ((12 + k * 5, 8 + k * 3), (34 - k * 4, 12 + k)):
        px(im, sx, sy, S.FLAME_CORE)
    return S.glow(im, S.FLAME_OUT, 3, 0.5)


# ---------------------------------------------------------------------------
# bullets: 8 cells by angle 45*d (0 right, 2 up, 4 left, 6 down)
# ---------------------------------------------------------------------------
def bullet_sheet(kind):
    sheet = canvas(384, 48)
    for d in range(8):
        ang = math.radians(45 * d)
        dx, dy = math.cos(ang), -math.sin(ang)  # screen y points down
        cell = canvas()
        cx, cy = 24, 24
        if kind == "hand":
            trail, head_r, core, glow_c = 14, 4, S.FLAME_CORE, S.FLAME_OUT
        elif kind == "smg":
            trail, head_r, core, glow_c = 10, 3, S.WHITE, S.GHOST
        else:
            trail, head_r, core, glow_c = 22, 3, S.WHITE, S.LILAC
        for i in range(trail, 0, -1):
            t = i / trail
            x = cx + 4 * dx - i * dx
            y = cy + 4 * dy - i * dy
            rr = max(1, head_r * (1 - t))
            c = S.with_alpha(S.mix(glow_c, S.FLAME_MID if kind == "hand" else glow_c, t), int(230 * (1 - t)))
            ellipse(cell, (round(x - rr), round(y - rr), round(x + rr), round(y + rr)), c)
        hx, hy = cx + 4 * dx, cy + 4 * dy
        ellipse(cell, (round(hx - head_r), round(hy - head_r), round(hx + head_r), round(hy + head_r)),
                glow_c)
        ellipse(cell, (round(hx - head_r + 1), round(hy - head_r + 1), round(hx + head_r - 1),
                       round(hy + head_r - 1)), core)
        cell = S.glow(cell, glow_c, 2, 0.5)
        paste(sheet, cell, (d * 48, 0))
    return sheet


# ---------------------------------------------------------------------------
# catalogue and build
# ---------------------------------------------------------------------------
def catalogue():
    """(folder, file stem, maker, expected size) for every picture here."""
    out = [
        ("background", "タイトル背景1", title1, (W, H)),
        ("background", "タイトル背景2", title2, (W, H)),
        ("background", "背景", plain_night, (W, H)),
        ("background", "サイドビュー背景", side_backdrop, (W, H)),
        ("background", "メモ用紙", memo_paper, (500, 480)),
    ]
    for k in range(4):
        out.append(("background", f"星{k + 1}", (lambda k=k: star_pic(k)), (48, 48)))
    for k in range(4):
        out.append(("background", f"流れ星{k + 1}", (lambda k=k: shooting_pic(k)), (48, 48)))
    out += [
        ("title", "タイトル暗幕用", veil, (W, H)),
        ("title", "キーコンフィグ暗幕用", key_panel, (320, 240)),
        ("title", "枠線", frame_lines, (W, H)),
        ("gimmick", "つり天井トップ", ceiling_top, (48, 48)),
        ("gimmick", "つり天井", ceiling_side, (48, 48)),
        ("gimmick", "炎1", lambda: flame(0), (48, 48)),
        ("gimmick", "炎2", lambda: flame(1), (48, 48)),
        ("gimmick", "炎3", lambda: flame(2), (48, 48)),
        ("bullet", "拳銃の弾総合", lambda: bullet_sheet("hand"), (384, 48)),
        ("bullet", "サブマシンガンの弾総合", lambda: bullet_sheet("smg"), (384, 48)),
        ("bullet", "スナイパーライフルの弾総合", lambda: bullet_sheet("sniper"), (384, 48)),
    ]
    return out


def build(out_dir, review_dir, names=None):
    made = {}
    for folder, stem, fn, size in catalogue():
        if names is not None and stem not in names:
            continue
        img = fn()
        assert img.size == size, (stem, img.size)
        S.save_png(img, os.path.join(out_dir, "graphics", folder, stem + ".png"))
        made[(folder, stem)] = img
    if review_dir is None or names is not None:
        return made
    # one sheet per folder; screen-sized pictures at half size on their own
    # sheet, small ones (cells, stars, bullets) at twice their size
    for folder in ("background", "title", "gimmick", "bullet"):
        stems = [stem for f, stem in made if f == folder]
        entries = list(enumerate(stems))
        big = [(str(i), made[(folder, s_)].resize((made[(folder, s_)].width // 2,
                                                   made[(folder, s_)].height // 2), Image.NEAREST))
               for i, s_ in entries if made[(folder, s_)].height > 48]
        small = [(str(i), made[(folder, s_)]) for i, s_ in entries if made[(folder, s_)].height <= 48]
        if big:
            S.contact_sheet(big, os.path.join(review_dir, folder + ".png"), scale=1, cols=3)
        if small:
            name = folder + ("_small.png" if big else ".png")
            S.contact_sheet(small, os.path.join(review_dir, name), scale=2,
                            cols=1 if folder == "bullet" else 8)
        S.write_index(entries, os.path.join(review_dir, folder + ".txt"))
    return made
