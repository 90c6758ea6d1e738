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


# --- the side-view backdrop: the far wall of the house ---------------------
# The side view cuts the house open; behind the rooms lies the back wall of a
# long gallery in the dark: a skylight along the top, a row of tall windows
# between slim piers, wine wallpaper and a wainscot below. The night sky
# shows through the glass, full of falling stars. The picture never scrolls,
# and the closing scene in the front hall always shows it through the same
# panes of the hall's windows and the door's fanlight: the windows here are
# laid out so that those panes hold sky, with the mullions and transoms
# behind the hall windows' frames, and a falling star in each of them.
SKY_BAND = 91                      # the skylight runs along the top, y 0..91
GLASS_TOP, GLASS_BOTTOM = 134, 286  # the tall windows' glass
# tall windows: x range of the glass and the left edges of their mullions
WINDOWS = [((0, 250), (14, 62, 110, 158, 206)), ((266, 346), (304,)), ((362, 440), (399,)),
           ((452, 539), (494,)), ((556, 639), (596,))]
TRANSOMS = (188, 236)              # top edges, 3 px high
WAINSCOT = 318
# the cells of the front hall's windows and door in which the closing scene
# draws its stars (top-left corners); each star sits in the cell's middle
HALL_STAR_CELLS = ([(x, y) for x in (-32, 16, 64, 112, 160, 208, 448, 496) for y in (144, 192, 240)]
                   + [(208, 0), (208, 48), (352, 192), (400, 192)])


def backdrop_glass():
    """Boolean mask of the glass (where the sky shows) in the backdrop."""
    yy, xx = np.mgrid[0:H, 0:W]
    glass = yy <= SKY_BAND
    for (x0, x1), mullions in WINDOWS:
        pane = (xx >= x0) & (xx <= x1) & (yy >= GLASS_TOP) & (yy <= GLASS_BOTTOM)
        # round the top corners of each light into a small arch
        edges = [x0] + [m + 4 for m in mullions]
        ends = [m - 1 for m in mullions] + [x1]
        for a, b in zip(edges, ends):
            c, w = (a + b) / 2.0, (b - a) / 2.0 + 0.5
            head = (yy < GLASS_TOP + 10) & (xx >= a) & (xx <= b)
            pane &= ~(head & (((xx - c) / w) ** 2 + ((yy - GLASS_TOP - 10) / 12.0) ** 2 > 1.0))
        for m in mullions:
            pane &= ~((xx >= m) & (xx < m + 4))
        for t in TRANSOMS:
            pane &= ~((yy >= t) & (yy < t + 3))
        glass |= pane
    return glass


def streak(img, head, length, bright, angle=35, head_px=True):
    """A falling star: a bright head with a tail that thins and fades up to
    the upper right (stars fall toward the lower left)."""
    a = math.radians(angle)
    ux, uy = math.cos(a), -math.sin(a)  # from the head back along the tail
    hx, hy = head
    for i in range(length, 0, -1):
        t = i / length
        x, y = int(round(hx + ux * i)), int(round(hy + uy * i))
        alpha = int(255 * bright * (1 - t) ** 1.1)
        px(img, x, y, S.with_alpha(S.mix(S.WHITE, S.GHOST, t), alpha))
        if i < length * 0.6:  # a wider bright part behind the head
            px(img, x, y + 1, S.with_alpha(S.GHOST, int(alpha * 0.6)))
    if head_px:
        for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            px(img, hx + dx, hy + dy, S.with_alpha(S.GHOST, int(150 * bright)))
        px(img, hx, hy, S.WHITE)


def night_through_glass():
    """The sky behind the backdrop's glass: a deep gradient, fine stars, the
    moon over the skylight and a shower of falling stars."""
    r = S.rng_for("side-sky")
    img = sky(S.hexc("#070a1c"), S.hexc("#1c2654"))
    for _ in range(300):
        x, y = r.randrange(0, W), r.randrange(0, GLASS_BOTTOM + 1)
        b = r.random()
        px(img, x, y, S.mix(S.MOON, S.WHITE, b) if b > 0.55 else S.mix(S.NAVY, S.MOON, b * 1.6))
    moon(img, 74, 62, 18)
    sky_img, img = img, canvas(W, H)  # the falling stars go on a layer of their own
    # In the front hall every window's star trails a tail: the star the
    # scene draws in the middle of the cell is the head of a falling star.
    # Tails differ in length, slope and brightness, and some panes have a
    # second, smaller one low on the left.
    for cx, cy in HALL_STAR_CELLS:
        streak(img, (cx + 24, cy + 24), r.randrange(18, 30), r.uniform(0.8, 1.0), angle=r.randrange(28, 44),
               head_px=False)
        if r.random() < 0.45:
            streak(img, (cx + 12 + r.randrange(0, 4), cy + 34 + r.randrange(0, 4)), r.randrange(6, 11),
                   r.uniform(0.45, 0.8), angle=r.randrange(30, 42))
    for _ in range(14):
        head = (r.randrange(0, W), r.randrange(30, GLASS_BOTTOM))
        if any(cx - 6 <= head[0] <= cx + 54 and cy - 6 <= head[1] <= cy + 54 for cx, cy in HALL_STAR_CELLS):
            continue
        streak(img, head, r.randrange(10, 30), r.uniform(0.4, 0.85), angle=r.randrange(28, 44))
    sky_img.alpha_composite(img)
    return sky_img


def wine_wall():
    """The back wall in the dark: wallpaper with a small lozenge pattern,
    a cornice and frieze under the skylight and a wooden wainscot below."""
    paper = S.mix(S.shade(S.WALLPAPER, 0.40), S.NAVY, 0.25)
    dark = S.shade(paper, 0.7)
    gold = S.shade(S.GOLD, 0.28)
    a = np.zeros((H, W, 4), np.uint8)
    a[:, :] = paper
    yy, xx = np.mgrid[0:H, 0:W]
    u, v = xx % 24, yy % 24
    d = np.abs(u - 12) + np.abs(v - 12)
    a[(d == 9) & ((u + v) % 2 == 0)] = dark
    a[d == 0] = gold
    img = Image.fromarray(a, "RGBA")
    # cornice under the skylight and a frieze with small gilt blocks
    top = SKY_BAND + 1
    rect(img, (0, top, W - 1, top + 10), S.shade(S.WOOD_DARK, 0.7))
    line(img, [(0, top), (W - 1, top)], S.shade(S.WOOD_LIGHT, 0.7))
    line(img, [(0, top + 10), (W - 1, top + 10)], S.shade(S.GOLD, 0.45))
    for x in range(0, W, 12):
        rect(img, (x + 3, top + 3, x + 7, top + 6), S.shade(S.WOOD, 0.55))
    rect(img, (0, top + 11, W - 1, top + 12), S.BLACK)
    # dado rail and the wainscot panels
    rect(img, (0, WAINSCOT - 6, W - 1, WAINSCOT - 3), S.shade(S.GOLD, 0.42))
    line(img, [(0, WAINSCOT - 2), (W - 1, WAINSCOT - 2)], S.shade(S.GOLD_DARK, 0.4))
    rect(img, (0, WAINSCOT - 1, W - 1, H - 1), S.shade(S.WOOD_DARK, 0.62))
    for x0 in range(-20, W, 64):
        S.bevel(img, (x0 + 6, WAINSCOT + 14, x0 + 57, H - 24), S.shade(S.WOOD_DARK, 0.72),
                S.shade(S.WOOD, 0.55), S.shade(S.WOOD_DARK, 0.35))
        S.bevel(img, (x0 + 12, WAINSCOT + 20, x0 + 51, H - 30), S.shade(S.WOOD_DARK, 0.66),
                S.shade(S.WOOD_DARK, 0.4), S.shade(S.WOOD, 0.45))
    rect(img, (0, H - 12, W - 1, H - 1), S.shade(S.WOOD_DARK, 0.4))
    # the wall darkens toward the floor: the light comes from the windows
    shadow = canvas(W, H)
    for k in range(8):
        rect(shadow, (0, 300 + k * 22, W - 1, H - 1), S.with_alpha(S.BLACK, 16))
    img.alpha_composite(shadow)
    return img


def window_frames(img):
    """Casings and stone sills round the tall windows, drawn on the wall
    before the glass is cut in."""
    wood, wood_l, wood_d = S.shade(S.WOOD_DARK, 0.95), S.shade(S.WOOD, 0.8), S.shade(S.WOOD_DARK, 0.5)
    for (x0, x1), _ in WINDOWS:
        S.bevel(img, (x0 - 6, GLASS_TOP - 8, x1 + 6, GLASS_BOTTOM + 6), wood, wood_l, wood_d)
        rect(img, (x0 - 8, GLASS_TOP - 12, x1 + 8, GLASS_TOP - 9), S.shade(S.GOLD, 0.5))
        rect(img, (x0 - 10, GLASS_BOTTOM + 6, x1 + 10, GLASS_BOTTOM + 12), S.shade(S.STONE, 0.75))
        line(img, [(x0 - 10, GLASS_BOTTOM + 6), (x1 + 10, GLASS_BOTTOM + 6)], S.shade(S.STONE_LIGHT, 1.0))
        rect(img, (x0 - 8, GLASS_BOTTOM + 13, x1 + 8, GLASS_BOTTOM + 14), S.BLACK)


def candle(img, x, y):
    """A candle standing on a sill, with its warm light on the wall."""
    warm = canvas(W, H)
    for k in range(5, 0, -1):
        rr = 6 + k * 6
        ellipse(warm, (x - rr, y - 14 - rr, x + rr, y - 14 + rr), S.with_alpha(S.FLAME_MID, 8))
    img.alpha_composite(warm)
    rect(img, (x - 4, y - 1, x + 4, y), S.shade(S.GOLD, 0.75))
    rect(img, (x - 2, y - 12, x + 2, y - 2), S.PAPER)
    line(img, [(x + 2, y - 12), (x + 2, y - 2)], S.PAPER_DARK)
    ellipse(img, (x - 2, y - 19, x + 2, y - 13), S.FLAME_MID)
    px(img, x, y - 16, S.FLAME_CORE)


def side_backdrop():
    glass = backdrop_glass()
    wall = wine_wall()
    window_frames(wall)
    a = np.array(wall)
    sky_img = np.array(night_through_glass())
    a[glass] = sky_img[glass]
    img = Image.fromarray(a, "RGBA")
    # the skylight's glazing bars, and a faint sheen on the window glass
    bars = canvas(W, H)
    for x in range(40, W, 120):
        line(bars, [(x, 0), (x, SKY_BAND)], S.with_alpha(S.hexc("#2a3050"), 200))
    line(bars, [(0, 58), (W - 1, 58)], S.with_alpha(S.hexc("#2a3050"), 200))
    for x0 in range(-40, W, 150):
        poly(bars, [(x0, GLASS_BOTTOM), (x0 + 14, GLASS_BOTTOM), (x0 + 134, GLASS_TOP), (x0 + 120, GLASS_TOP)],
             S.with_alpha(S.MOON, 14))
    sheen = np.array(bars)
    sheen[~glass] = 0
    img.alpha_composite(Image.fromarray(sheen, "RGBA"))
    # moonlight falling in through the windows onto the wainscot
    light = canvas(W, H)
    for (x0, x1), mullions in WINDOWS:
        edges = [x0] + [m + 4 for m in mullions]
        ends = [m - 1 for m in mullions] + [x1]
        for a0, b0 in zip(edges, ends):
            poly(light, [(a0 + 30, GLASS_BOTTOM + 15), (b0 + 30, GLASS_BOTTOM + 15), (b0 + 96, H),
                         (a0 + 96, H)], S.with_alpha(S.MOON, 16))
    img.alpha_composite(light)
    # heavy curtains drawn back on the piers, and candles on two sills
    for x0, w in ((248, 20), (538, 20)):
        for i in range(w):
            fold = 0.5 + 0.22 * math.sin(i / 1.8)
            sway = int(3 * max(0.0, i - w / 2) / (w / 2))
            line(img, [(x0 + i, GLASS_TOP - 14), (x0 + i + sway, GLASS_BOTTOM + 4)], S.shade(S.CARPET, fold * 0.62))
        rect(img, (x0 - 2, GLASS_TOP - 16, x0 + w + 1, GLASS_TOP - 13), S.shade(S.GOLD, 0.55))
        rect(img, (x0 + 1, 214, x0 + w - 1, 217), S.shade(S.GOLD, 0.6))  # tie-back
    candle(img, 306, GLASS_BOTTOM + 5)
    candle(img, 598, GLASS_BOTTOM + 5)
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


def sparkle(im, cx, cy, r, core=None, tip=None, glow_a=70):
    """A star: a round bright core, four long tapering points with curved
    sides (an astroid) and four short diagonal ones, on a soft round glow.
    Supersampled, so the points thin out instead of ending square."""
    core = core or S.WHITE
    tip = tip or S.GHOST
    diag, core_r = r * 0.5, 0.9 + r * 0.13
    a = np.array(im).astype(np.float32) / 255.0
    n = 4  # samples per pixel side
    reach = int(math.ceil(r)) + 4
    k = math.sqrt(0.5)

    def inside(dx, dy):
        if dx * dx + dy * dy <= core_r * core_r:
            return True
        if math.sqrt(abs(dx)) + math.sqrt(abs(dy)) <= math.sqrt(r):
            return True
        ex, ey = abs(dx + dy) * k, abs(dx - dy) * k  # the diagonal points
        return math.sqrt(ex) + math.sqrt(ey) <= math.sqrt(diag)

    for y in range(cy - reach, cy + reach + 1):
        for x in range(cx - reach, cx + reach + 1):
            if not (0 <= x < im.width and 0 <= y < im.height):
                continue
            cover = sum(inside(x + (sx + 0.5) / n - (cx + 0.5), y + (sy + 0.5) / n - (cy + 0.5))
                        for sy in range(n) for sx in range(n))
            d = math.hypot(x - cx, y - cy)
            body = cover / (n * n)
            halo = max(0.0, 1.0 - d / (r * 0.5 + 3.0)) * glow_a / 255.0
            alpha = max(body, halo)
            if alpha <= 0:
                continue
            if body >= halo:
                c = np.array(S.mix(core, tip, min(1.0, max(0.0, d - core_r) / max(1.0, r - core_r)))[:3], np.float32)
            else:
                c = np.array(S.GHOST[:3], np.float32)
            c /= 255.0
            old_a = a[y, x, 3]
            out_a = alpha + old_a * (1 - alpha)
            a[y, x, :3] = (c * alpha + a[y, x, :3] * old_a * (1 - alpha)) / out_a
            a[y, x, 3] = out_a
    return Image.fromarray(np.clip(a * 255 + 0.5, 0, 255).astype(np.uint8), "RGBA")


# the star's size and the two faint companions' brightness in each frame of
# the twinkle (the 40-frame tile clock, 10 frames a frame)
TWINKLE = [(4.5, 0.9, 0.3), (5.5, 0.6, 0.6), (7.0, 0.3, 0.9), (5.5, 0.6, 0.5)]


def star_pic(k):
    """Twinkling star, frame k: an eight-pointed star that swells and
    shrinks, with two faint companions twinkling out of step. Everything
    stays on the lower pane of the side window drawn over it."""
    size, left, right = TWINKLE[k]
    im = canvas()
    for (x, y), b in (((15, 33), left), ((33, 18), right)):
        px(im, x, y, S.with_alpha(S.mix(S.MOON, S.WHITE, b), int(120 + 135 * b)))
        if b > 0.8:
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                px(im, x + dx, y + dy, S.with_alpha(S.MOON, 90))
    return sparkle(im, 24, 24, size, core=S.hexc("#fffbe8"), tip=S.hexc("#bfe6ff"))


def shooting_pic(k):
    """Frame 0 is the plain star; then it breaks loose and falls toward the
    lower left: 1 a flare with a short tail, 2 a long bright streak, 3 the
    head gone, a fading trail of dust."""
    if k == 0:
        return star_pic(0)
    im = canvas()
    a = math.radians(35)
    ux, uy = math.cos(a), -math.sin(a)  # from the head back along the tail
    head, length, fade = {1: ((19, 28), 9, 1.0), 2: ((9, 35), 30, 1.0), 3: ((-2, 43), 40, 0.45)}[k]
    hx, hy = head
    for i in range(length, 0, -1):
        t = i / length
        x, y = hx + ux * i, hy + uy * i
        al = int(255 * fade * (1 - t) ** 0.9)
        if k == 3 and i < 14:
            continue  # the head has burnt out
        px(im, int(round(x)), int(round(y)), S.with_alpha(S.mix(S.WHITE, S.GHOST, t), al))
        if i < length * 0.6:  # a wider, bright front part
            px(im, int(round(x)), int(round(y)) + 1, S.with_alpha(S.GHOST, int(al * 0.7)))
            if k == 2 and i < length * 0.3:
                px(im, int(round(x)) + 1, int(round(y)) + 1, S.with_alpha(S.GHOST, al // 2))
    if k == 3:
        rng = S.rng_for("shooting-dust")
        for _ in range(7):
            i = rng.uniform(14, 30)
            x, y = hx + ux * i + rng.choice((-1, 0, 1)), hy + uy * i + rng.choice((0, 1, 2))
            px(im, int(round(x)), int(round(y)), S.with_alpha(S.WHITE, rng.randrange(60, 140)))
        return im
    return sparkle(im, hx, hy, 5.5 if k == 1 else 4.0, core=S.hexc("#fffbe8"), tip=S.hexc("#bfe6ff"),
                   glow_a=110)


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
    """One cell per flight angle 45*d. The turret shot is a hot iron ball as
    wide as its hit circle (radius 6): a white-hot core in an orange shell,
    ringed in a dark outline so it stands out on carpet, wood and stone, and
    a tapering trail of fire and smoke behind it."""
    sheet = canvas(384, 48)
    core, shell, trail_c = {"hand": (S.FLAME_CORE, S.FLAME_OUT, S.FLAME_MID),
                            "smg": (S.WHITE, S.GHOST_DEEP, S.GHOST),
                            "sniper": (S.WHITE, S.hexc("#7a5ea8"), S.LILAC)}[kind]
    head_r = {"hand": 6, "smg": 4, "sniper": 4}[kind]
    trail = {"hand": 20, "smg": 14, "sniper": 24}[kind]
    for d in range(8):
        ang = math.radians(45 * d)
        dx, dy = math.cos(ang), -math.sin(ang)  # screen y points down
        cell = canvas()
        cx, cy = 24, 24
        # the trail: smoke far back, fire close behind the ball
        for i in range(trail, 0, -1):
            t = i / trail
            x, y = cx - dx * (i + head_r - 2), cy - dy * (i + head_r - 2)
            rr = max(0.8, (head_r - 1.5) * (1 - t) + 0.8)
            c = S.mix(trail_c, S.hexc("#5a5060"), min(1.0, t * 1.4))
            ellipse(cell, (round(x - rr), round(y - rr), round(x + rr), round(y + rr)),
                    S.with_alpha(c, int(235 * (1 - t) ** 0.8)))
        ball = canvas()
        ellipse(ball, (cx - head_r, cy - head_r, cx + head_r, cy + head_r), shell)
        ellipse(ball, (cx - head_r + 2, cy - head_r + 2, cx + head_r - 2, cy + head_r - 2), core)
        # a white glint toward the front
        gx, gy = round(cx + dx * 2 - 1), round(cy + dy * 2 - 1)
        ellipse(ball, (gx, gy, gx + 2, gy + 2), S.WHITE)
        ball = S.outline(ball, OUTLINE, diagonal=True)
        cell.alpha_composite(ball)
        cell = S.glow(cell, shell, 2, 0.45)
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
