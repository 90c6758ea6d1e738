#!/usr/bin/env python3
"""The game's icon: Claudia's face on a night-blue medallion with a gold rim.

It is drawn afresh for every size the desktop asks for (16, 32, 48, 64, 128
and 256 pixels), never scaled from another size: the shapes are laid out on
the size's own pixel grid, and the small sizes leave out what would only
blur (the stars, the hair strands; the collar trim and the gold rim at 16).

  icon/vesperine.png        64 x 64, the window icon
  icon/vesperine-N.png      N x N for each desktop size N

Run standalone with --out <data dir> --review <review dir>.
"""
import argparse
import os
import sys

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
if HERE not in sys.path:
    sys.path.insert(0, HERE)

import style as S  # noqa: E402
from art_actors import CLAUDIA, _head  # noqa: E402

SIZES = (16, 32, 48, 64, 128, 256)


def icon(n):
    """The icon drawn on an n x n grid (layout given for 64 and scaled)."""
    k = n / 64.0

    def p(v):
        return int(round(v * k))

    def pts(seq):
        return [(p(x), p(y)) for x, y in seq]

    img = S.canvas(n, n)
    S.ellipse(img, (p(2), p(2), n - 1 - p(2), n - 1 - p(2)), S.NAVY)
    S.ellipse(img, (p(5), p(5), n - 1 - p(5), n - 1 - p(5)), S.NIGHT)
    if n >= 32:
        rng = S.rng_for("vesperine-icon")
        for _ in range(int(14 * k * k) if n < 128 else 40):
            x, y = rng.randint(p(8), p(55)), rng.randint(p(8), p(30))
            S.px(img, x, y, S.with_alpha(S.WHITE, rng.choice((120, 200, 255))))

    ch = dict(CLAUDIA)
    face = S.canvas(n, n)
    # hair falling past the shoulders, then the dress collar
    h = ch["hair"]
    S.poly(face, pts([(14, 28), (50, 28), (54, 60), (10, 60)]), h["dark"])
    S.poly(face, pts([(22, 48), (42, 48), (48, 60), (16, 60)]), ch["body"]["base"])
    if n >= 32:
        S.line(face, pts([(22, 48), (32, 54), (42, 48)]), ch["trim"], width=max(1, p(1)))
    _head(face, ch, p(32), p(29), 0, r=max(4, p(17)), eye_px=max(1, p(4)))
    if n >= 48:
        for side in (-1, 1):
            S.line(face, pts([(32 + side * 14, 28), (32 + side * 17, 50)]), h["base"], width=max(1, p(3)))
            S.line(face, pts([(32 + side * 13, 30), (32 + side * 15, 46)]), h["light"], width=max(1, p(1)))
    face = S.outline(face)
    if n >= 32:
        face = S.glow(face, S.GHOST, max(1, p(3)), 0.7)
    img.alpha_composite(face)

    ring = S.canvas(n, n)
    rim = max(1, p(1))
    if n >= 32:
        # at 16 px a gold rim would outweigh the face
        S.ellipse(ring, (rim, rim, n - 1 - rim, n - 1 - rim), None, outline=S.GOLD)
    if rim > 1:
        # a thicker rim on the large sizes, so it keeps its weight
        for i in range(1, rim):
            S.ellipse(ring, (rim + i, rim + i, n - 1 - rim - i, n - 1 - rim - i), None, outline=S.GOLD)
    S.ellipse(ring, (0, 0, n - 1, n - 1), None, outline=S.OUTLINE)
    img.alpha_composite(ring)
    # keep the round badge: clear what spills outside the medallion
    a = np.array(img)
    yy, xx = np.mgrid[0:n, 0:n]
    c = (n - 1) / 2.0
    a[((xx - c) ** 2 + (yy - c) ** 2) > (n / 2.0 + 0.2 * k) ** 2] = 0
    return Image.fromarray(a, "RGBA")


def pictures():
    """(relative path, builder, size) for every picture this module writes."""
    out = [("icon/vesperine.png", lambda: icon(64), 64)]
    for n in SIZES:
        out.append((f"icon/vesperine-{n}.png", lambda n=n: icon(n), n))
    return out


def build(out_dir, review_dir):
    done = []
    for rel, make, n in pictures():
        img = make()
        S.save_png(img, os.path.join(out_dir, rel))
        if rel != "icon/vesperine.png":
            done.append((f"{n} px", img))
    if review_dir:
        # every size at its own size and at 256, on the dark desktop colour
        width = sum(n for n in SIZES) + 10 * (len(SIZES) + 1)
        sheet = Image.new("RGBA", (max(width, 6 * 266 + 10), 256 + 256 + 30), (40, 40, 52, 255))
        x = 10
        for (_, img), n in zip(done, SIZES):
            sheet.alpha_composite(img, dest=(x, 10))
            x += n + 10
        for i, (_, img) in enumerate(done):
            sheet.alpha_composite(img.resize((256, 256), Image.NEAREST), dest=(10 + i * 266, 276))
        S.save_png(sheet, os.path.join(review_dir, "icon", "icons.png"))
    return [rel for rel, _, _ in pictures()]


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True)
    ap.add_argument("--review", default=None)
    args = ap.parse_args(argv)
    build(args.out, args.review)
    return 0


if __name__ == "__main__":
    sys.exit(main())
