"""Shared palette and small drawing helpers for the procedural art.

Every art module draws on RGBA PIL images with these helpers so the whole
game keeps one look: crisp pixel art, strong contrast, painted at full
brightness (the game darkens tiles by depth), a 1 px dark outline around
sprites and objects.

Everything here is deterministic: callers pass a seeded random.Random, and
save_png writes no metadata, so the same sources give the same bytes.
"""
import os
import random

import numpy as np
from PIL import Image, ImageDraw, ImageFont

CELL = 48  # every world picture is authored at 48 x 48


def hexc(s, a=255):
    """'#rrggbb' -> (r, g, b, a)."""
    s = s.lstrip("#")
    return (int(s[0:2], 16), int(s[2:4], 16), int(s[4:6], 16), a)


# --- palette ---------------------------------------------------------------
TRANSPARENT = (0, 0, 0, 0)
OUTLINE = hexc("#0a0a14")
NIGHT = hexc("#0b0f24")
NAVY = hexc("#161d3a")
MOON = hexc("#5a6fa8")
WHITE = hexc("#e8f4ff")
GHOST = hexc("#9fe6ff")
WALLPAPER = hexc("#5e1f2c")
WALLPAPER_DARK = hexc("#3a1019")
GOLD = hexc("#d4a84a")
WOOD = hexc("#7a5334")
WOOD_LIGHT = hexc("#9b6b43")
WOOD_DARK = hexc("#4a311e")
CARPET = hexc("#8e2230")
CARPET_LIGHT = hexc("#b83040")
STONE = hexc("#5c5c68")
STONE_DARK = hexc("#3c3c46")
IRON = hexc("#6c7078")
FLAME_MID = hexc("#ffb030")
FLAME_OUT = hexc("#ff6020")
FLAME_CORE = hexc("#fff080")

# a few derived tones used across modules
GOLD_DARK = hexc("#8a6a26")
GOLD_LIGHT = hexc("#f0d488")
STONE_LIGHT = hexc("#80808e")
IRON_DARK = hexc("#40444c")
IRON_LIGHT = hexc("#a0a4ac")
GHOST_DEEP = hexc("#4aa8d0")
LILAC = hexc("#b49ad8")
PAPER = hexc("#e8dcc0")
PAPER_DARK = hexc("#b8a888")
BLACK = hexc("#05050a")


# --- colour maths ----------------------------------------------------------
def shade(c, f):
    """Scale the RGB of c by f (alpha kept), clamped to 0..255."""
    return tuple(max(0, min(255, int(round(v * f)))) for v in c[:3]) + (c[3] if len(c) > 3 else 255,)


def mix(a, b, t):
    """Linear blend a -> b by t in 0..1 (alpha blended too)."""
    a = tuple(a) + (255,) * (4 - len(a))
    b = tuple(b) + (255,) * (4 - len(b))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def with_alpha(c, a):
    return tuple(c[:3]) + (a,)


# --- canvases and saving ---------------------------------------------------
def canvas(w=CELL, h=CELL, fill=TRANSPARENT):
    return Image.new("RGBA", (w, h), tuple(fill))


def rng_for(name, salt=0):
    """A random.Random seeded from a picture name only (stable across runs)."""
    seed = 0
    for ch in f"{name}#{salt}".encode("utf-8"):
        seed = (seed * 131 + ch) & 0xFFFFFFFF
    return random.Random(seed)


def save_png(img, path):
    """Write an RGBA PNG with no metadata (byte-identical across runs)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    if img.mode != "RGBA":
        img = img.convert("RGBA")
    img.save(path, format="PNG", optimize=False, compress_level=6)


# --- shapes (thin wrappers so modules read cleanly) -----------------------
def rect(img, box, c):
    """Filled rectangle, box = (x0, y0, x1, y1) inclusive."""
    ImageDraw.Draw(img).rectangle(box, fill=tuple(c))


def frame(img, box, c, width=1):
    ImageDraw.Draw(img).rectangle(box, outline=tuple(c), width=width)


def line(img, pts, c, width=1):
    ImageDraw.Draw(img).line(pts, fill=tuple(c), width=width)


def ellipse(img, box, c, outline=None):
    ImageDraw.Draw(img).ellipse(box, fill=tuple(c) if c else None,
                                outline=tuple(outline) if outline else None)


def poly(img, pts, c, outline=None):
    ImageDraw.Draw(img).polygon(pts, fill=tuple(c) if c else None,
                                outline=tuple(outline) if outline else None)


def px(img, x, y, c):
    if 0 <= x < img.width and 0 <= y < img.height:
        img.putpixel((x, y), tuple(c))


def bevel(img, box, base, light=None, dark=None):
    """Rectangle with a 1 px light top/left edge and dark bottom/right edge."""
    x0, y0, x1, y1 = box
    light = light or shade(base, 1.3)
    dark = dark or shade(base, 0.6)
    rect(img, box, base)
    line(img, [(x0, y0), (x1, y0)], light)
    line(img, [(x0, y0), (x0, y1)], light)
    line(img, [(x0, y1), (x1, y1)], dark)
    line(img, [(x1, y0), (x1, y1)], dark)


# ordered 4x4 Bayer matrix for dithering, values 0..15
BAYER4 = np.array([[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]])


def dither(img, box, c1, c2, t):
    """Fill box with an ordered dither between c1 (t=0) and c2 (t=1).

    t may be a number or a function (x, y) -> t for gradients.
    """
    x0, y0, x1, y1 = box
    for y in range(max(0, y0), min(img.height, y1 + 1)):
        for x in range(max(0, x0), min(img.width, x1 + 1)):
            tv = t(x, y) if callable(t) else t
            img.putpixel((x, y), tuple(c2 if BAYER4[y & 3, x & 3] < tv * 16 else c1))


def speckle(img, box, rng, colors, density):
    """Scatter single pixels of the given colours over opaque pixels in box."""
    x0, y0, x1, y1 = box
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            if rng.random() < density and img.getpixel((x, y))[3] > 0:
                img.putpixel((x, y), tuple(rng.choice(colors)))


def outline(img, c=OUTLINE, diagonal=False):
    """Add a 1 px outline of colour c in the transparent pixels that touch
    an opaque one (4-neighbourhood, or 8 with diagonal=True)."""
    a = np.array(img)
    solid = a[:, :, 3] > 0
    grow = np.zeros_like(solid)
    grow[1:, :] |= solid[:-1, :]
    grow[:-1, :] |= solid[1:, :]
    grow[:, 1:] |= solid[:, :-1]
    grow[:, :-1] |= solid[:, 1:]
    if diagonal:
        grow[1:, 1:] |= solid[:-1, :-1]
        grow[:-1, :-1] |= solid[1:, 1:]
        grow[1:, :-1] |= solid[:-1, 1:]
        grow[:-1, 1:] |= solid[1:, :-1]
    edge = grow & ~solid
    a[edge] = c
    return Image.fromarray(a, "RGBA")


def glow(img, color, radius, strength=0.6):
    """Soft glow of `color` behind the opaque pixels (drawn under them)."""
    a = np.array(img).astype(np.float32)
    h, w = a.shape[:2]
    alpha = np.pad(a[:, :, 3] / 255.0, radius)
    acc = np.zeros_like(alpha)
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            d = (dx * dx + dy * dy) ** 0.5
            if d > radius:
                continue
            wt = 1.0 - d / (radius + 1)
            acc = np.maximum(acc, np.roll(np.roll(alpha, dy, 0), dx, 1) * wt)
    # the padding keeps the rolls from wrapping around the edges
    g = np.clip(acc[radius:radius + h, radius:radius + w] * strength, 0, 1)
    out = np.zeros_like(a)
    out[:, :, :3] = np.array(color[:3], np.float32)
    out[:, :, 3] = g * 255
    under = Image.fromarray(out.astype(np.uint8), "RGBA")
    return Image.alpha_composite(under, img)


def paste(dst, src, xy=(0, 0)):
    """Alpha-composite src onto dst at xy (in place)."""
    dst.alpha_composite(src, dest=tuple(xy))


def flip_h(img):
    return img.transpose(Image.FLIP_LEFT_RIGHT)


def flip_v(img):
    return img.transpose(Image.FLIP_TOP_BOTTOM)


def rot90(img, k=1):
    """Rotate counter-clockwise by 90*k degrees (pixel exact)."""
    return Image.fromarray(np.ascontiguousarray(np.rot90(np.array(img), k)), "RGBA")


# --- review sheets ----------------------------------------------------------
_FONT = None


def _font():
    global _FONT
    if _FONT is None:
        _FONT = ImageFont.load_default()
    return _FONT


def contact_sheet(items, path, scale=2, cols=8, pad=6, label_h=12,
                  bg=(40, 40, 52, 255), checker=True):
    """Lay out (label, image) pairs on a grid, each scaled by `scale`.

    Labels are drawn with PIL's built-in font, so keep them ASCII (numbers);
    write the name list next to the sheet with write_index().
    """
    if not items:
        return
    cw = max(im.width for _, im in items) * scale
    ch = max(im.height for _, im in items) * scale
    cols = min(cols, len(items))
    rows = (len(items) + cols - 1) // cols
    W = cols * (cw + pad) + pad
    H = rows * (ch + label_h + pad) + pad
    sheet = Image.new("RGBA", (W, H), bg)
    d = ImageDraw.Draw(sheet)
    for i, (label, im) in enumerate(items):
        x = pad + (i % cols) * (cw + pad)
        y = pad + (i // cols) * (ch + label_h + pad)
        d.text((x, y), str(label), fill=(230, 230, 230, 255), font=_font())
        y += label_h
        big = im.resize((im.width * scale, im.height * scale), Image.NEAREST)
        if checker:
            cb = Image.new("RGBA", big.size, (70, 70, 84, 255))
            cd = ImageDraw.Draw(cb)
            for yy in range(0, big.height, 8):
                for xx in range(0, big.width, 8):
                    if (xx // 8 + yy // 8) % 2:
                        cd.rectangle((xx, yy, xx + 7, yy + 7), fill=(90, 90, 104, 255))
            big = Image.alpha_composite(cb, big)
        sheet.alpha_composite(big, dest=(x, y))
    save_png(sheet, path)


def write_index(entries, path):
    """Write 'label<TAB>name' lines (UTF-8) to accompany a contact sheet."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        for label, name in entries:
            f.write(f"{label}\t{name}\n")
