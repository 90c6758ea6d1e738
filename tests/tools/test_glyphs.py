#!/usr/bin/python3
"""Tests of the glyph check (tools/fonts/check_glyphs.py)."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "fonts"))

import check_glyphs  # noqa: E402


def kiloji_path():
    data_dir = os.environ.get("VSP_DATA_DIR")
    if data_dir and os.path.exists(os.path.join(data_dir, "font", "kiloji.ttf")):
        return os.path.join(data_dir, "font", "kiloji.ttf")
    return check_glyphs.DEFAULT_FONT


def write(root, rel, text):
    path = os.path.join(root, *rel.split("/"))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


# U+E000 is encodable in CP932 (a user-defined character) but kiloji.ttf has no glyph for it.
MISSING = "\ue000"


class GlyphCheckTest(unittest.TestCase):
    def test_shipped_content_has_every_glyph(self):
        self.assertEqual(check_glyphs.check(kiloji_path()), [])

    def test_missing_glyph_is_reported_with_file_and_line(self):
        with tempfile.TemporaryDirectory() as tmp:
            tables = os.path.join(tmp, "tables")
            talk = write(tables, "mob/フィオン会話情報.txt",
                         f"# note {MISSING} in a comment is not drawn\n0\nこんばんは\n"
                         f"星{MISSING}が{MISSING}\n@\n")
            ui = write(tmp, "ui_strings.txt", f"# screens\nフィオン\n{MISSING}×\n")
            report = check_glyphs.check(kiloji_path(), tables, ui)
            self.assertEqual(len(report), 2, report)
            self.assertTrue(report[0].startswith(f"{ui}:3: glyph:"), report[0])
            self.assertTrue(report[1].startswith(f"{talk}:4: glyph:"), report[1])
            self.assertIn("U+E000", report[1])

    def test_font_without_the_face_name_is_reported(self):
        other = "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf"
        data_dir = os.environ.get("VSP_DATA_DIR")
        if data_dir and os.path.exists(os.path.join(data_dir, "font", "VL-Gothic-Regular.ttf")):
            other = os.path.join(data_dir, "font", "VL-Gothic-Regular.ttf")
        report = check_glyphs.check(other, None, None)
        self.assertTrue(report and ": face: " in report[0], report)

    def test_table_build_fails_on_a_missing_glyph(self):
        with tempfile.TemporaryDirectory() as tmp:
            tables, out = os.path.join(tmp, "tables"), os.path.join(tmp, "data")
            shutil.copytree(os.path.join(ROOT, "content", "tables"), tables)
            write(tables, "event/credits.txt", f"1\nきろ{MISSING}\n@\n")
            os.makedirs(os.path.join(out, "font"))
            os.symlink(os.path.abspath(kiloji_path()), os.path.join(out, "font", "kiloji.ttf"))
            script = os.path.join(ROOT, "tools", "tables", "make_tables.py")
            r = subprocess.run([sys.executable, script, "--out", out, "--tables", tables],
                               capture_output=True, text=True, cwd=ROOT)
            self.assertNotEqual(r.returncode, 0)
            self.assertIn("credits.txt:2: glyph:", r.stderr)


if __name__ == "__main__":
    unittest.main()
