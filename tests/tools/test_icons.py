#!/usr/bin/env python3
"""Checks the icons: one picture per desktop size at exactly that size, each
drawn for its size rather than scaled from another, and drawn the same way
every time.

VSP_DATA_DIR names the built data folder; when it lacks the icons they are
generated into a temporary folder instead.
"""
import os
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "gfx"))

from PIL import Image  # noqa: E402

import art_icon  # noqa: E402

_TMP = None


def data_dir():
    global _TMP
    d = os.environ.get("VSP_DATA_DIR")
    if d and all(os.path.exists(os.path.join(d, rel)) for rel, _, _ in art_icon.pictures()):
        return d
    if _TMP is None:
        _TMP = tempfile.TemporaryDirectory()
        art_icon.build(_TMP.name, None)
    return _TMP.name


def load(n):
    return Image.open(os.path.join(data_dir(), f"icon/vesperine-{n}.png"))


class IconsTest(unittest.TestCase):
    def test_every_size_is_round_with_a_transparent_outside(self):
        for n in (16, 32, 48, 64, 128, 256):
            with self.subTest(n=n):
                im = load(n)
                self.assertEqual((im.mode, im.size), ("RGBA", (n, n)))
                self.assertEqual(im.getpixel((0, 0))[3], 0)
                self.assertEqual(im.getpixel((n // 2, n // 2))[3], 255)

    def test_no_size_is_a_scaled_copy_of_another(self):
        # a nearest-neighbour or smooth rescale of any other size would look
        # the same; every size must differ from all of them
        sizes = (16, 32, 48, 64, 128, 256)
        for n in sizes:
            im = load(n).tobytes()
            for m in sizes:
                if m == n:
                    continue
                for how in (Image.NEAREST, Image.LANCZOS):
                    with self.subTest(n=n, m=m, how=how):
                        self.assertNotEqual(im, load(m).resize((n, n), how).tobytes())

    def test_window_icon_is_the_64_pixel_drawing(self):
        window = Image.open(os.path.join(data_dir(), "icon/vesperine.png"))
        self.assertEqual(window.tobytes(), load(64).tobytes())

    def test_drawing_is_deterministic(self):
        self.assertEqual(art_icon.icon(48).tobytes(), art_icon.icon(48).tobytes())


if __name__ == "__main__":
    unittest.main()
