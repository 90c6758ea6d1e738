#!/usr/bin/env python3
"""Actor sprites: Claudia, Fion, Letitia, the low ghosts and the clinging
ghost.

Every figure is built from a few parametric parts (a shaded head sphere,
hair, a dress or coat, arms and legs) seen from a yaw angle, so one routine
gives all eight facings: 0 front, 45 front three-quarter, 90 profile,
135 back three-quarter, 180 back; the left-hand facings are mirror images.
Cells are 48 x 48, painted at full brightness (the game draws actors at
175) with a 1 px dark outline. Claudia and Letitia are ghosts and get a soft
glow; Fion is drawn solid and warm.

Run standalone with --out <data dir> --review <review dir>.
"""
import argparse
import math
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)

import style as S  # noqa: E402

C = S.CELL
hexc = S.hexc

# facing code -> (yaw in degrees, mirrored); 0 = toward the viewer (down)
FACINGS = {0: (0, False), 1: (180, False), 2: (90, False), 3: (90, True),
           4: (45, True), 5: (45, False), 6: (135, False), 7: (135, True)}
FACING_NAMES = ["0 down", "1 up", "2 right", "3 left",
                "4 down-left", "5 down-right", "6 up-right", "7 up-left"]

# walk frame -> (bob in px, stride: +1 = left foot forward, lifted right foot)
WALK = {0: (-1, 0.0, True), 1: (1, 1.0, False), 2: (0, 0.0, False), 3: (1, -1.0, False)}


# ---------------------------------------------------------------------------
# character descriptions
# ---------------------------------------------------------------------------
def _tones(base, light=1.25, dark=0.68):
    b = hexc(base) if isinstance(base, str) else base
    return {"base": b, "light": S.shade(b, light), "dark": S.shade(b, dark)}


CLAUDIA = {
    "name": "claudia",
    "skin": _tones("#f6eef2", 1.04, 0.80),
    "hair": {"base": hexc("#c6cedf"), "light": hexc("#f2f7ff"), "dark": hexc("#7c86a4")},
    "hair_style": "long",
    "eye": hexc("#2e8fb8"),
    "body": {"base": hexc("#e8f4ff"), "light": hexc("#ffffff"), "dark": hexc("#9ab4d0")},
    "trim": hexc("#9fe6ff"),
    "kind": "dress",
    "legs": _tones("#dfe8f4"),
    "shoe": _tones("#b8c8dc"),
    "head_r": 8, "head_cy": 14, "body_top": 21, "hem": 38, "foot": 44,
    "shoulder": 5, "hem_w": 9, "glow": S.GHOST, "glow_strength": 0.55, "hem_fade": 0.55,
}

FION = {
    "name": "fion",
    "skin": _tones("#f2c194", 1.06, 0.78),
    "hair": {"base": hexc("#7a4a26"), "light": hexc("#a8693a"), "dark": hexc("#4c2c14")},
    "hair_style": "short",
    "eye": hexc("#3a2818"),
    "body": {"base": hexc("#2f4a92"), "light": hexc("#4d6cc0"), "dark": hexc("#1c2c5c")},
    "trim": S.GOLD,
    "kind": "coat",
    "legs": _tones("#5a3c24"),
    "shoe": _tones("#2e1c10", 1.5, 0.8),
    "head_r": 8, "head_cy": 14, "body_top": 21, "hem": 35, "foot": 44,
    "shoulder": 6, "hem_w": 7, "glow": None, "hem_fade": 0.0,
}

LETITIA = {
    "name": "letitia",
    "skin": _tones("#f8eaf0", 1.03, 0.80),
    "hair": {"base": hexc("#f0cc5a"), "light": hexc("#fff0a0"), "dark": hexc("#b88a2c")},
    "hair_style": "bob",
    "eye": hexc("#7a4ab0"),
    "body": {"base": S.LILAC, "light": hexc("#d8c4f4"), "dark": hexc("#7a5ea8")},
    "trim": hexc("#f4ecff"),
    "kind": "dress",
    "legs": _tones("#efe4f4"),
    "shoe": _tones("#6a4a94"),
    "head_r": 7, "head_cy": 20, "body_top": 26, "hem": 38, "foot": 43,
    "shoulder": 4, "hem_w": 8, "glow": hexc("#c8a8ff"), "glow_strength": 0.40, "hem_fade": 0.35,
}


# ---------------------------------------------------------------------------
# drawing helpers
# ---------------------------------------------------------------------------
def _proj(yaw, lat, fwd):
    """Character space (lateral to its right, forward) -> (screen dx, depth).
    Depth > 0 is toward the viewer."""
    r = math.radians(yaw)
    # the character's right hand points to screen-left when it faces us
    dx = -lat * math.cos(r) + fwd * math.sin(r)
    depth = lat * math.sin(r) + fwd * math.cos(r)
    return dx, depth


def _limb(img, p0, p1, width, col):
    d = ImageDraw.Draw(img)
    d.line([p0, p1], fill=col, width=width)
    # round the ends so thin limbs do not look cut off
    for (x, y) in (p0, p1):
        h = width / 2.0
        d.ellipse((x - h + 0.5, y - h + 0.5, x + h - 0.5, y + h - 0.5), fill=col)


def _head(img, ch, cx, cy, yaw, eyes="open", mouth="closed", r=None, eye_px=None):
    """Shaded head sphere with hair and face, drawn pixel by pixel so the
    hairline and the features follow the yaw."""
    r = r or ch["head_r"]
    skin, hair = ch["skin"], ch["hair"]
    style = ch["hair_style"]
    ry = math.radians(yaw)
    fx, fz = math.sin(ry), math.cos(ry)  # forward direction in camera space
    pix = img.load()
    rr = r + 1  # hair volume around the skull
    for y in range(int(cy - rr - 2), int(cy + rr + 1)):
        for x in range(int(cx - rr - 1), int(cx + rr + 2)):
            if not (0 <= x < img.width and 0 <= y < img.height):
                continue
            nx, ny = (x + 0.5 - cx) / r, (y + 0.5 - cy) / r
            d2 = nx * nx + ny * ny
            in_head = d2 <= 1.0
            in_volume = (nx * nx + (ny * 1.05) ** 2) <= (rr / r) ** 2 and ny < 0.55
            if style == "short":
                in_volume = in_volume and ny < 0.2
                # tufts on the crown
                if not in_volume and ny < -0.8 and d2 < 1.5 and (x % 3 != 1):
                    in_volume = True
            if not (in_head or in_volume):
                continue
            nz = math.sqrt(max(0.0, 1.0 - min(d2, 1.0)))
            facing = nx * fx + nz * fz  # > 0 on the face side
            hairline = -0.30 + (0.12 if (x + y) % 3 == 0 else 0.0)
            if style == "short":
                hairline = -0.38 + (0.14 if x % 2 == 0 else 0.0)
            lat = nx * fz - nz * fx  # across the face, ear to ear
            side_hair = style != "short" and abs(lat) > 0.80 and ny < 0.55 and abs(fx) < 0.8
            is_skin = in_head and facing > 0.05 and ny > hairline and not side_hair
            if is_skin:
                c = skin["base"]
                if nx * (1 if fx >= 0 else -1) < -0.55 or ny > 0.7:
                    c = skin["dark"]
            else:
                c = hair["base"]
                if -0.75 < ny < -0.45 and -0.55 < nx < 0.25:
                    c = hair["light"]  # the sheen on the crown
                elif nx - ny * 0.3 > 0.75 or (not in_head and ny > 0.2):
                    c = hair["dark"]
            pix[x, y] = c
    # face features: eyes sit 24 degrees either side of the facing, a bit low
    ey = cy + r * 0.22
    ew = eye_px or (1 if r < 8 else 2)
    eh = ew + 1 if r < 12 else ew + ew // 2
    for side in (-1, 1):
        a = ry + math.radians(26) * side
        if math.cos(a) < 0.25:
            continue
        ex = cx + r * 0.92 * math.sin(a)
        x0 = int(round(ex - ew / 2.0))
        if eyes == "open":
            S.rect(img, (x0, int(ey) - eh + 1, x0 + ew - 1, int(ey)), S.OUTLINE)
            S.rect(img, (x0, int(ey) - eh + 1, x0 + ew - 1, int(ey) - eh + 1 + max(0, eh // 2 - 1)), ch["eye"])
            S.px(img, x0, int(ey) - eh + 1, S.WHITE)
        else:
            S.rect(img, (x0, int(ey), x0 + ew - 1, int(ey)), S.OUTLINE)
    if fz > 0.3:
        mx = cx + r * 0.8 * math.sin(ry)
        my = int(cy + r * 0.62)
        if mouth == "open":
            S.rect(img, (int(mx) - 1, my - 1, int(mx), my), hexc("#7a2a34"))
        elif r >= 8:
            S.px(img, int(mx), my, S.shade(skin["dark"], 0.85))


def _ribbon(img, ch, cx, cy, yaw):
    """Letitia's bow on top of her head."""
    r = ch["head_r"]
    dx = -math.sin(math.radians(yaw)) * 2
    bx, by = int(round(cx + dx)), int(cy - r - 1)
    col = hexc("#9a70d8")
    S.poly(img, [(bx - 4, by - 2), (bx, by), (bx - 4, by + 2)], col)
    S.poly(img, [(bx + 4, by - 2), (bx, by), (bx + 4, by + 2)], col)
    S.px(img, bx, by, hexc("#e8d8ff"))


def figure(ch, yaw, bob=0, stride=0.0, lift=False, arms=None, head_turn=0,
           eyes="open", mouth="closed", sit=0, hem_flare=0, hair_flow=0):
    """One 48 x 48 cell of a humanoid seen from `yaw` (0 front, 90 its right
    side toward screen-right, 180 back).

    arms: ((fwd, drop), (fwd, drop)) per arm (left, right in character
    space): hand offset forward and below the shoulder. sit lowers the upper
    body by that many pixels while the feet stay on the ground.
    """
    img = S.canvas()
    cx = 24
    ry = math.radians(yaw)
    cz = math.cos(ry)
    up = bob + sit
    head_cy = ch["head_cy"] + up
    top = ch["body_top"] + up
    hem = min(ch["hem"] + max(0, sit - 2), ch["foot"] - 2)
    foot = ch["foot"]
    body = ch["body"]
    narrow = 0.72 + 0.28 * abs(cz)
    sw = ch["shoulder"] * narrow
    hw = (ch["hem_w"] + hem_flare + sit * 0.6) * narrow
    if arms is None:
        sw_arm = -stride * 2.5
        arms = ((sw_arm, 9), (-sw_arm, 9))

    # long hair hanging behind the body (visible around it from the front)
    def long_hair(front):
        style = ch["hair_style"]
        if style == "short":
            return
        length = (top + (13 if front else 10) if style == "long" else top + 4) - hair_flow
        shift = -math.sin(ry) * (4 if style == "long" else 3)
        hx = cx + shift
        wide = 0.45 + 0.55 * abs(cz)
        wtop = (ch["head_r"] + (1 if style == "long" else 0)) * wide
        wbot = (wtop - 2 if front else wtop - 1) * (1.0 if wide > 0.9 else 0.8)
        h = ch["hair"]
        pts = [(hx - wtop, head_cy), (hx + wtop, head_cy),
               (hx + wbot, length), (hx - wbot, length)]
        S.poly(img, pts, h["dark"] if front else h["base"])
        if not front:
            # strands
            for k in (-int(wbot) // 2, 0, int(wbot) // 2):
                S.line(img, [(hx + k, head_cy + 3), (hx + k, length - 1)], h["dark"])
            S.line(img, [(hx - wtop + 2, head_cy + 2), (hx - wbot + 1, length - 2)], h["light"])

    back_hair_in_front = cz < 0.35
    if not back_hair_in_front:
        long_hair(front=True)

    # arms behind the body
    def arm(i, behind):
        fwd, drop = arms[i]
        sx, sdep = _proj(yaw, (ch["shoulder"] + 0.5) * (1 if i == 1 else -1), 0)
        hx, hdep = _proj(yaw, (ch["shoulder"] + 1.0) * (1 if i == 1 else -1), fwd)
        depth = hdep + sdep
        if (depth < -0.5) != behind:
            return
        shoulder = (cx + sx, top + 2)
        hand = (cx + hx, top + 2 + drop)
        sleeve = body["dark"] if behind else body["base"]
        elbow = ((shoulder[0] + hand[0]) / 2, (shoulder[1] + hand[1]) / 2)
        fore = 3 if ch["kind"] == "coat" else 2
        skin = ch["skin"]["dark"] if behind else ch["skin"]["base"]
        if not behind:
            # a dark edge keeps the sleeve readable against the same-coloured body
            edge = S.shade(body["dark"], 0.7)
            _limb(img, shoulder, elbow, 5, edge)
            _limb(img, elbow, hand, fore + 2, edge)
            S.ellipse(img, (hand[0] - 2, hand[1] - 2, hand[0] + 2, hand[1] + 2), edge)
        _limb(img, shoulder, elbow, 3, sleeve)
        _limb(img, elbow, hand, fore, sleeve)
        S.ellipse(img, (hand[0] - 1, hand[1] - 1, hand[0] + 1, hand[1] + 1), skin)

    for i in (0, 1):
        arm(i, behind=True)

    # legs (drawn before the body, so a dress hides the thighs)
    hip_y = top + 9
    legs = []
    for i, side in ((0, -1), (1, 1)):
        fwd = stride * 2.5 * (1 if i == 0 else -1)
        lat = 2.2 * side
        hx, _ = _proj(yaw, lat, 0)
        fx, fdep = _proj(yaw, lat, fwd)
        fy = foot + fwd * cz * 0.6
        if lift and i == 1:
            fy -= 2
        if sit >= 6:
            # sitting: feet tucked out to the sides
            fx += side * 3
            fy = foot - 1
        legs.append((fdep, i, (cx + hx, hip_y), (cx + fx, fy)))
    for fdep, i, hip, ft in sorted(legs):
        col = ch["legs"]["base"] if fdep >= -0.1 else ch["legs"]["dark"]
        _limb(img, hip, (ft[0], ft[1] - 1), 3, col)
        sh = ch["shoe"]["base"] if fdep >= -0.1 else ch["shoe"]["dark"]
        toe = math.sin(ry) * 1.5
        S.rect(img, (int(round(ft[0] - 1 + min(0, toe))), int(ft[1]) - 1,
                     int(round(ft[0] + 1 + max(0, toe))), int(ft[1])), sh)

    # body
    lean = math.sin(ry) * 0.8
    if ch["kind"] == "dress":
        waist = top + 7
        pts = [(cx - sw + lean, top), (cx + sw + lean, top), (cx + sw * 0.8, waist),
               (cx + hw, hem), (cx - hw, hem), (cx - sw * 0.8, waist)]
        S.poly(img, pts, body["base"])
        # shading: side away from the light, hem band, folds
        S.poly(img, [(cx + sw * 0.4, waist), (cx + sw * 0.8, waist), (cx + hw, hem),
                     (cx + hw * 0.45, hem)], body["dark"])
        S.line(img, [(cx - hw + 1, hem), (cx + hw - 1, hem)], ch["trim"])
        for k in (-0.35, 0.25):
            S.line(img, [(cx + k * sw, waist + 2), (cx + k * hw * 1.2, hem - 1)], body["dark"])
        S.line(img, [(cx - sw + 1 + lean, top + 1), (cx - sw * 0.6, waist)], body["light"])
        if cz > 0.2:
            # collar and sash seen from the front
            bx = cx - math.sin(ry) * 2
            S.line(img, [(cx - sw * 0.8, waist), (cx + sw * 0.8, waist)], ch["trim"])
            S.rect(img, (int(bx) - 1, top, int(bx) + 1, top + 1), ch["trim"])
    else:
        waist = top + 8
        pts = [(cx - sw + lean, top), (cx + sw + lean, top), (cx + sw, waist),
               (cx + hw, hem), (cx - hw, hem), (cx - sw, waist)]
        S.poly(img, pts, body["base"])
        S.poly(img, [(cx + sw * 0.35, top + 1), (cx + sw, top + 1), (cx + hw, hem),
                     (cx + hw * 0.4, hem)], body["dark"])
        S.line(img, [(cx - sw + 1 + lean, top + 1), (cx - sw + 1, hem - 1)], body["light"])
        S.line(img, [(cx - hw, hem), (cx + hw, hem)], body["dark"])
        if cz > 0.2:
            bx = cx - math.sin(ry) * sw * 0.7
            # shirt collar and the coat's gold buttons
            S.poly(img, [(bx - 2, top), (bx + 2, top), (bx, top + 3)], hexc("#e8e4d8"))
            for yb in (top + 5, top + 8, top + 11):
                S.px(img, int(round(bx)), yb, ch["trim"])
        elif cz < -0.2:
            S.line(img, [(cx, waist + 1), (cx, hem - 1)], body["dark"])
        # belt
        S.line(img, [(cx - sw, waist), (cx + sw, waist)], hexc("#3a2616"))

    if back_hair_in_front:
        long_hair(front=False)
    for i in (0, 1):
        arm(i, behind=False)
    _head(img, ch, cx, head_cy, yaw + head_turn, eyes=eyes, mouth=mouth)
    if ch["name"] == "letitia":
        _ribbon(img, ch, cx, head_cy, yaw + head_turn)

    img = S.outline(img)
    return finish(ch, img, hem)


def finish(ch, img, hem=None):
    """Ghost finish: a translucent hem and a soft coloured glow."""
    if ch.get("hem_fade"):
        a = np.array(img)
        h0 = (hem if hem is not None else ch["hem"]) - 3
        for y in range(max(0, h0), C):
            t = min(1.0, (y - h0 + 1) / 6.0)
            a[y, :, 3] = (a[y, :, 3] * (1.0 - ch["hem_fade"] * t)).astype(np.uint8)
        img = Image.fromarray(a, "RGBA")
    if ch.get("glow") is not None:
        img = S.glow(img, ch["glow"], 2, ch.get("glow_strength", 0.5))
    return img


def mirror_if(img, m):
    return S.flip_h(img) if m else img


def shear(img, k, base=44):
    """Lean the figure: row y moves by k * (base - y) pixels."""
    a = np.array(img)
    out = np.zeros_like(a)
    for y in range(a.shape[0]):
        s = int(round(k * (base - y)))
        if s > 0:
            out[y, s:] = a[y, :-s]
        elif s < 0:
            out[y, :s] = a[y, -s:]
        else:
            out[y] = a[y]
    return Image.fromarray(out, "RGBA")


def shift(img, dx, dy):
    out = S.canvas(img.width, img.height)
    src = img.crop((max(0, -dx), max(0, -dy), img.width - max(0, dx), img.height - max(0, dy)))
    out.alpha_composite(src, dest=(max(0, dx), max(0, dy)))
    return out


def fade(img, f):
    a = np.array(img)
    a[:, :, 3] = (a[:, :, 3].astype(np.float32) * f).astype(np.uint8)
    return Image.fromarray(a, "RGBA")


def lying(ch, yaw, eyes="closed", sink=0):
    """The figure lying on its side on the floor (head to the left)."""
    stand = figure(ch, yaw, eyes=eyes, arms=((0, 8), (0, 8)))
    a = np.array(stand)
    ys, xs = np.nonzero(a[:, :, 3] > 40)
    body = stand.crop((int(xs.min()), int(ys.min()), int(xs.max()) + 1, int(ys.max()) + 1))
    rot = S.rot90(body, 1)  # head to the left
    out = S.canvas()
    x = (C - rot.width) // 2
    y = 44 - rot.height + sink
    out.alpha_composite(rot, dest=(x, max(0, y)))
    return out


def hover_glow(img, cx, y, w):
    """The faint light a floating ghost casts on the floor under her (in
    place of a shadow), drawn behind the figure."""
    under = S.canvas()
    S.ellipse(under, (cx - w, y - 2, cx + w, y + 2), S.with_alpha(S.GHOST, 90))
    S.ellipse(under, (cx - w + 4, y - 1, cx + w - 4, y + 1), S.with_alpha(S.WHITE, 120))
    return Image.alpha_composite(under, img)


def hugging_knees(ch, yaw):
    """Sitting in the air with her knees drawn up and her arms round them,
    eyes closed, the dress hem trailing below."""
    img = S.canvas()
    cx, head_cy = 24, 15
    body, hair, skin = ch["body"], ch["hair"], ch["skin"]
    front = math.cos(math.radians(yaw)) > 0
    # long hair falling behind her back
    S.poly(img, [(cx - 9, head_cy - 2), (cx + 9, head_cy - 2), (cx + 10, 33), (cx - 10, 33)],
           hair["dark"] if front else hair["base"])
    # the dress over the drawn-up knees, flaring into a hem below the feet
    S.poly(img, [(cx - 8, 22), (cx + 8, 22), (cx + 9, 30), (cx + 12, 38), (cx - 12, 38), (cx - 9, 30)], body["base"])
    S.poly(img, [(cx + 4, 30), (cx + 9, 30), (cx + 12, 38), (cx + 6, 38)], body["dark"])
    S.line(img, [(cx - 12, 38), (cx + 12, 38)], ch["trim"])
    if front:
        for k in (-1, 1):  # two knees with a crease between them
            S.ellipse(img, (cx + k * 4 - 4, 20, cx + k * 4 + 4, 29), body["light"] if k < 0 else body["base"])
        S.line(img, [(cx, 23), (cx, 29)], body["dark"])
        # forearms folded over the knees, hands meeting in the middle
        for k in (-1, 1):
            S.line(img, [(cx + k * 9, 26), (cx + k * 2, 28)], skin["dark"], width=3)
            S.line(img, [(cx + k * 9, 26), (cx + k * 2, 28)], skin["base"])
        S.line(img, [(cx - 9, 24), (cx - 9, 27)], body["dark"])  # sleeves
        S.line(img, [(cx + 9, 24), (cx + 9, 27)], body["dark"])
        for k in (-1, 1):  # toes peeking under the hem
            S.rect(img, (cx + k * 3 - 1, 39, cx + k * 3 + 1, 40), ch["shoe"]["base"])
    else:
        S.line(img, [(cx, head_cy + 8), (cx, 37)], body["dark"])
        for k in (-5, 0, 5):
            S.line(img, [(cx + k, head_cy + 6), (cx + k, 32)], hair["dark"])
    _head(img, ch, cx, head_cy, yaw, eyes="closed")
    img = S.outline(img)
    return finish(ch, img, 40)


def floating_rest(ch, yaw, stage):
    """Her rest poses, floating a little above the floor: 0 rising with her
    eyes closed, 1 sitting in the air hugging her knees, 2 asleep curled on
    her side in the air (not stretched out on the floor like the death
    picture)."""
    if stage == 0:
        im = figure(ch, yaw, bob=-3, arms=((3, 6), (3, 6)), eyes="closed", hem_flare=2, hair_flow=-1)
        return hover_glow(im, 24, 44, 9)
    if stage == 1:
        return hover_glow(shift(hugging_knees(ch, yaw), 0, -2), 24, 44, 10)
    return hover_glow(asleep_in_air(ch, yaw), 24, 44, 13)


def asleep_in_air(ch, yaw):
    """Curled up on her side in the air, cheek on her hand, knees drawn up,
    her hair and hem drifting: the picture of her sleeping as a ghost."""
    img = S.canvas()
    body, hair, skin = ch["body"], ch["hair"], ch["skin"]
    front = math.cos(math.radians(yaw)) > 0
    # hair streaming back over her shoulders and along her back
    S.poly(img, [(9, 19), (16, 14), (26, 16), (35, 19), (42, 24), (39, 27), (30, 24), (20, 25), (11, 29)],
           hair["base"])
    S.line(img, [(18, 16), (28, 18), (38, 22)], hair["light"])
    S.line(img, [(22, 23), (32, 22), (40, 26)], hair["dark"])
    # the dress: back along the top, knees drawn up under her chest, the hem
    # trailing off to the right and thinning away
    S.poly(img, [(18, 26), (27, 23), (36, 25), (41, 29), (44, 34), (38, 36), (31, 35), (27, 38), (21, 37), (17, 32)],
           body["base"])
    S.poly(img, [(27, 33), (31, 35), (38, 36), (44, 34), (41, 29), (35, 31)], body["dark"])
    S.line(img, [(38, 36), (44, 34)], ch["trim"])
    if front:
        S.ellipse(img, (20, 30, 29, 38), body["light"])  # the knees
        S.line(img, [(24, 34), (28, 35)], body["dark"])
        S.rect(img, (29, 36, 31, 37), ch["shoe"]["base"])  # a foot tucked under
        S.ellipse(img, (16, 29, 21, 33), skin["base"])  # the hand under her cheek
    _head(img, ch, 15, 23, yaw, eyes="closed")
    img = S.outline(img)
    # the trailing hem thins away like the hem of her standing pictures
    a = np.array(img)
    for x in range(36, C):
        a[:, x, 3] = (a[:, x, 3] * (1.0 - ch["hem_fade"] * min(1.0, (x - 35) / 9.0))).astype(np.uint8)
    return finish(ch, Image.fromarray(a, "RGBA"), C)


def sheet(cells, across):
    rows = (len(cells) + across - 1) // across
    out = S.canvas(across * C, rows * C)
    for i, im in enumerate(cells):
        out.alpha_composite(im, dest=((i % across) * C, (i // across) * C))
    return out


# ---------------------------------------------------------------------------
# sheets
# ---------------------------------------------------------------------------
def walk_sheet(ch):
    cells = []
    for f in range(8):
        yaw, m = FACINGS[f]
        for fr in range(4):
            bob, stride, lift = WALK[fr]
            cells.append(mirror_if(figure(ch, yaw, bob=bob, stride=stride, lift=lift,
                                          hem_flare=(1 if fr in (1, 3) else 0)), m))
    return sheet(cells, 4)


def jump_sheet(ch):
    cells = []
    for left in (False, True):
        for falling in (False, True):
            for k in (0, 1):
                if not falling:
                    im = figure(ch, 90, bob=-2 - k, stride=0.6, lift=True,
                                arms=((9, -2 + k), (7, -1 + k)), hair_flow=-2)
                else:
                    im = figure(ch, 90, bob=-1 + k, stride=-0.4,
                                arms=((11, -9 - k), (-9, -8 - k)), hem_flare=2 + k, hair_flow=3)
                cells.append(mirror_if(im, left))
    return sheet(cells, 2)


def idle_sheet(ch):
    cells = []
    for yaw in (0, 180):
        cells.append(figure(ch, yaw, bob=1, arms=((1, 8), (1, 8))))          # 0 settle
        cells.append(figure(ch, yaw, arms=((0, 9), (0, 9))))                  # 1 idle
        cells.append(figure(ch, yaw, head_turn=-45, arms=((0, 9), (0, 9))))   # 2 glance
        cells.append(figure(ch, yaw, head_turn=45, arms=((0, 9), (0, 9))))    # 3 glance
        cells.append(floating_rest(ch, yaw, 0))                               # 4 drifting up
        cells.append(floating_rest(ch, yaw, 1))                               # 5 curled in the air
        cells.append(floating_rest(ch, yaw, 2))                               # 6 asleep, floating
    return sheet(cells, 7)


def fall_sheet(ch):
    cells = []
    for yaw in (0, 180):
        base = figure(ch, yaw, bob=-1, arms=((1, -7), (1, -7)), hair_flow=-3, hem_flare=2)
        for i, (sc, sink, f) in enumerate(((0.86, 2, 1.0), (0.6, 6, 0.8), (0.34, 10, 0.55))):
            w = max(1, int(round(C * sc)))
            small = base.resize((w, w), Image.LANCZOS)
            cell = S.canvas()
            cell.alpha_composite(small, dest=((C - w) // 2, C - w - 4 + sink if C - w - 4 + sink + w <= C else C - w))
            # the hole swallows the legs first: fade the lower rows
            a = np.array(cell).astype(np.float32)
            cut = C - 4 - int(w * 0.25 * i)
            a[cut:, :, 3] *= 0.25
            cells.append(fade(Image.fromarray(a.astype(np.uint8), "RGBA"), f))
    return sheet(cells, 3)


def death_sheet(ch, ghost):
    cells = []
    for yaw in (0, 180):
        cells.append(figure(ch, yaw, sit=7, eyes="closed", arms=((2, 6), (2, 6)), head_turn=0))
        lie = lying(ch, yaw)
        cells.append(lie)
        last = fade(lie, 0.45)
        if ghost:
            # she dissolves into motes of light
            rng = S.rng_for(ch["name"] + "death", yaw)
            for _ in range(10):
                x, y = rng.randint(8, 40), rng.randint(20, 42)
                S.px(last, x, y, S.GHOST)
                S.px(last, x, y - 1, S.with_alpha(S.WHITE, 160))
        cells.append(last)
    return sheet(cells, 3)


def fion_stance_sheet():
    ch = FION
    yaw = 72
    cells = [
        figure(ch, yaw, bob=-1, arms=((0, 9), (0, 9))),                      # drawing himself up
        figure(ch, yaw, stride=0.8, arms=((7, 3), (8, 4)), sit=1),           # on guard
        figure(ch, yaw, stride=0.8, arms=((7, 4), (8, 6)), sit=2),           # guard / breath
        shift(shear(figure(ch, yaw, stride=-0.6, arms=((-2, -4), (4, 2)), eyes="closed",
                           mouth="open"), -0.12), -3, 0),                    # knocked back
        figure(ch, yaw, stride=0.8, arms=((4, 6), (2, 7))),                  # spare
    ]
    return sheet(cells, 5)


def letitia_stance_sheet():
    ch = LETITIA
    yaw = 72
    wind = shear(figure(ch, yaw, arms=((-4, -5), (-2, -3)), stride=-0.5), -0.08)
    strike = shear(figure(ch, yaw, arms=((6, 0), (5, 1)), stride=0.8, mouth="open"), 0.10)
    # a lilac burst in front of her hands
    burst = S.canvas()
    for r, col in ((6, S.with_alpha(hexc("#c8a8ff"), 120)), (4, S.with_alpha(hexc("#e8d8ff"), 200)),
                   (2, S.WHITE)):
        S.ellipse(burst, (36 - r, 29 - r, 36 + r, 29 + r), col)
    strike = Image.alpha_composite(strike, burst)
    recoil = shift(shear(figure(ch, yaw, arms=((-3, -6), (-1, -4)), stride=-0.8, eyes="closed",
                                mouth="open"), -0.14), -3, 0)
    return sheet([S.flip_h(wind), S.flip_h(strike), S.flip_h(recoil)], 3)


# --- low ghosts ---------------------------------------------------------------
GHOST_BODY = {"base": hexc("#d6f2ff"), "light": hexc("#f4fcff"), "dark": hexc("#8cc8e8")}


def low_ghost(yaw, frame, scale=1.0, arms_out=False):
    """A small sheet ghost: a dome with a wavy hem, dark eyes and mouth."""
    img = S.canvas()
    ry = math.radians(yaw)
    sx = math.sin(ry)
    bob = {0: -2, 1: -1, 2: 0, 3: -1}[frame]
    cx, cy = 24, 25 + bob
    r = 8
    tail = -sx * 4  # the hem trails behind when it moves sideways
    hem_y = 37 + bob
    col = GHOST_BODY
    # nub arms
    for side in (-1, 1):
        ax, adep = _proj(yaw, side * (r - 1), 2 if not arms_out else 5)
        ay = cy + (4 if not arms_out else 0) + (1 if (frame + (side > 0)) % 2 else 0)
        S.ellipse(img, (cx + ax - 2, ay - 2, cx + ax + 2, ay + 2), col["dark"] if adep < 0 else col["base"])
    S.ellipse(img, (cx - r, cy - r, cx + r, cy + r), col["base"])
    pts = [(cx - r, cy)]
    lobes = 4
    for i in range(lobes * 2 + 1):
        t = i / (lobes * 2)
        x = cx - r - 1 + tail * 0.2 + t * (2 * r + 2) + tail * (1 - abs(2 * t - 1)) * 0.5
        wave = 2 if (i + frame) % 2 == 0 else -1
        sway = (0, -1, 0, 1)[frame]  # the hem swings as it drifts
        pts.append((x + tail * 0.5 + sway * 2 * t, hem_y + wave))
    pts.append((cx + r, cy))
    S.poly(img, pts, col["base"])
    # shading: right flank and the hem
    S.poly(img, [(cx + r * 0.4, cy + 2), (cx + r, cy), (pts[-2][0], pts[-2][1] - 1),
                 (cx + r * 0.3, hem_y - 1)], col["dark"])
    S.ellipse(img, (cx - r + 2, cy - r + 2, cx - r + 4, cy - r + 4), col["light"])
    # face
    fz = math.cos(ry)
    for side in (-1, 1):
        a = ry + math.radians(28) * side
        if math.cos(a) < 0.2:
            continue
        ex = int(round(cx + r * 0.85 * math.sin(a)))
        S.rect(img, (ex - 1, cy - 2, ex, cy + 1), hexc("#1a2440"))
    if fz > 0.3:
        mx = int(round(cx + r * 0.8 * sx))
        S.ellipse(img, (mx - 1, cy + 3, mx + 1, cy + 6), hexc("#1a2440"))
    img = S.outline(img)
    a = np.array(img)
    a[:, :, 3] = (a[:, :, 3] * 0.92).astype(np.uint8)
    img = Image.fromarray(a, "RGBA")
    img = S.glow(img, S.GHOST, 2, 0.45)
    if scale != 1.0:
        w = int(round(C * scale))
        small = img.resize((w, w), Image.LANCZOS)
        img = S.canvas()
        img.alpha_composite(small, dest=((C - w) // 2, (C - w) // 2))
    return img


def ghost_sheet():
    cells = []
    for f in range(8):
        yaw, m = FACINGS[f]
        for fr in range(4):
            cells.append(mirror_if(low_ghost(yaw, fr), m))
    return sheet(cells, 4)


def clinging_ghost():
    """One small low ghost hanging on whoever it clings to: a compact body
    about a third of a person's width, in a deeper blue than the ghosts that
    roam (it shows against Claudia's white dress and Fion's coat), with a
    dark outline and a clear face, so that ghosts side by side read as so
    many separate ghosts rather than one pale cloud over the host (the scene
    drawing lays the copies a few pixels apart round the host's waist)."""
    img = S.canvas()
    cx, cy, r = 24, 27, 5
    col = {"base": hexc("#84c4e4"), "light": hexc("#d8f4ff"), "dark": hexc("#4a8cb8")}
    for side in (-1, 1):  # little arms reaching up to hold on
        S.line(img, [(cx + side * 4, cy + 1), (cx + side * 7, cy - 3)], col["dark"], width=2)
    S.ellipse(img, (cx - r, cy - r, cx + r, cy + r), col["base"])
    hem = [(cx - r, cy), (cx - r, cy + 6), (cx - 3, cy + 8), (cx - 1, cy + 6), (cx + 1, cy + 8),
           (cx + 3, cy + 6), (cx + r, cy + 8), (cx + r, cy)]
    S.poly(img, hem, col["base"])
    S.poly(img, [(cx + 2, cy + 1), (cx + r, cy), (cx + r, cy + 8), (cx + 3, cy + 6)], col["dark"])
    S.px(img, cx - 3, cy - 3, col["light"])
    S.px(img, cx - 2, cy - 4, col["light"])
    # a frightened face: two dark eyes and a round mouth
    for ex in (cx - 3, cx + 1):
        S.rect(img, (ex, cy - 1, ex + 1, cy + 1), hexc("#101828"))
    S.rect(img, (cx - 1, cy + 3, cx, cy + 4), hexc("#101828"))
    img = S.outline(img, hexc("#0c1424"), diagonal=True)
    return S.glow(img, S.GHOST, 1, 0.4)


# ---------------------------------------------------------------------------
# output table: relative path -> builder
# ---------------------------------------------------------------------------
def pictures():
    """(relative path, builder, cell size, row labels) for every picture this
    module writes."""
    fr = ["front", "back"]
    return [
        ("graphics/character/主人公総合.png", lambda: walk_sheet(CLAUDIA), (48, 48), FACING_NAMES),
        ("graphics/character/ジャンプ総合.png", lambda: jump_sheet(CLAUDIA), (48, 48),
         ["R rise", "R fall", "L rise", "L fall"]),
        ("graphics/character/落下モーション総合.png", lambda: fall_sheet(CLAUDIA), (48, 48), fr),
        ("graphics/character/待機総合.png", lambda: idle_sheet(CLAUDIA), (48, 48), fr),
        ("graphics/character/死亡総合.png", lambda: death_sheet(CLAUDIA, True), (48, 48), fr),
        ("graphics/character/フィオン総合.png", lambda: walk_sheet(FION), (48, 48), FACING_NAMES),
        ("graphics/character/フィオン死亡総合.png", lambda: death_sheet(FION, False), (48, 48), fr),
        ("graphics/character/フィオン構え総合.png", fion_stance_sheet, (48, 48), ["stance"]),
        ("graphics/mob/低級霊1総合.png", ghost_sheet, (48, 48), FACING_NAMES),
        ("graphics/mob/妹総合.png", lambda: walk_sheet(LETITIA), (48, 48), FACING_NAMES),
        ("graphics/mob/妹構え総合.png", letitia_stance_sheet, (48, 48), ["attack"]),
        ("graphics/effect/付着した下級霊.png", clinging_ghost, (48, 48), [""]),
    ]


def review_sheet(entries, path, scale=3):
    """Contact sheet: every picture scaled up with its cell grid and row
    labels, drawn as the game shows actors (brightness 175 on a dark floor)
    next to the raw picture."""
    font = S._font()
    label_w = 80
    blocks = []
    for rel, img, (cw, ch), rows in entries:
        sc = scale if img.width * scale <= 1100 else 2
        big = img.resize((img.width * sc, img.height * sc), Image.NEAREST)
        arr = np.array(img).astype(np.float32)
        arr[:, :, :3] *= 175 / 255.0
        dim = Image.fromarray(arr.astype(np.uint8), "RGBA").resize(big.size, Image.NEAREST)
        blocks.append((rel, big, dim, cw * sc, ch * sc, rows, img.size, sc))
    W = max(label_w + 2 * b[1].width + 30 for b in blocks)
    H = sum(b[1].height + 24 for b in blocks) + 10
    out = Image.new("RGBA", (W, H), (40, 40, 52, 255))
    d = ImageDraw.Draw(out)
    y = 6
    for i, (rel, big, dim, cw, chh, rows, size, sc) in enumerate(blocks):
        d.text((6, y), f"#{i} {rel.split('/')[-2]}  {size[0]}x{size[1]}  x{sc}",
               fill=(230, 230, 230, 255), font=font)
        y += 14
        for k, (im, bg) in enumerate(((big, (70, 70, 84, 255)), (dim, (22, 24, 40, 255)))):
            x = label_w + k * (big.width + 20)
            back = Image.new("RGBA", im.size, bg)
            if k == 0:
                bd = ImageDraw.Draw(back)
                for yy in range(0, im.height, 8):
                    for xx in range(0, im.width, 8):
                        if (xx // 8 + yy // 8) % 2:
                            bd.rectangle((xx, yy, xx + 7, yy + 7), fill=(90, 90, 104, 255))
            out.alpha_composite(Image.alpha_composite(back, im), dest=(x, y))
            for gx in range(0, im.width + 1, cw):
                d.line([(x + gx, y), (x + gx, y + im.height)], fill=(255, 200, 60, 255))
            for gy in range(0, im.height + 1, chh):
                d.line([(x, y + gy), (x + im.width, y + gy)], fill=(255, 200, 60, 255))
        for r, name in enumerate(rows):
            d.text((6, y + r * chh + chh // 2 - 5), name, fill=(230, 230, 230, 255), font=font)
        y += big.height + 10
    S.save_png(out, path)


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
            review_sheet(entries, os.path.join(review_dir, "actors", f"{folder}.png"))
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
