#!/usr/bin/python3
"""Checks that the きろ字 font has a glyph for every character the game draws with it.

The characters come from three places:
  * all printable ASCII (the English menu labels and the name entry);
  * content/ui_strings.txt: the strings written into the program, one a line
    (UTF-8; blank lines and lines starting with "#" are skipped);
  * every text line of every text table under content/tables/ (talk files,
    item descriptions, event dialogue, credits).

Each missing character is reported with the file and line where it is used.

Usage: check_glyphs.py [--font data/font/kiloji.ttf] [--tables content/tables]
                       [--ui-strings content/ui_strings.txt]
Exit status 1 when a glyph is missing.
"""
import argparse
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "tables"))

import tablelib  # noqa: E402

DEFAULT_FONT = "/usr/share/fonts/truetype/kiloji/kiloji.ttf"
DEFAULT_TABLES = os.path.join(ROOT, "content", "tables")
DEFAULT_UI_STRINGS = os.path.join(ROOT, "content", "ui_strings.txt")


def font_codepoints(font_path):
    """The set of code points the font maps to a glyph."""
    from fontTools.ttLib import TTFont
    with TTFont(font_path, lazy=True) as font:
        return set(font.getBestCmap())


FACE_NAME = "きろ字"   # the face the game asks for when it creates its fonts


def family_names(font_path):
    """The family names (name ids 1 and 16) the font declares."""
    from fontTools.ttLib import TTFont
    with TTFont(font_path, lazy=True) as font:
        return {str(rec) for rec in font["name"].names if rec.nameID in (1, 16)}


def ui_string_lines(path):
    """[(line number, text)] of the UI string list."""
    out = []
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line and not line.startswith("#"):
                out.append((n, line))
    return out


def table_text_lines(tables_dir):
    """[(file, line number, text)] of every text line of the text tables."""
    out = []
    for dirpath, dirnames, filenames in os.walk(tables_dir):
        dirnames.sort()
        for name in sorted(filenames):
            if not name.endswith(".txt"):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, tables_dir).replace(os.sep, "/")
            lines, _ = tablelib.read_source(path)
            out += [(path, n, text) for n, text in tablelib.text_lines(rel, lines)]
    return out


def missing_glyphs(codepoints, sources):
    """sources: [(file, line, text)]. Returns [(char, file, line)] in source order,
    one entry per character and line."""
    out = []
    for path, n, text in sources:
        seen = set()
        for c in text:
            if ord(c) not in codepoints and c not in seen:
                seen.add(c)
                out.append((c, path, n))
    return out


def check(font_path, tables_dir=DEFAULT_TABLES, ui_strings=DEFAULT_UI_STRINGS):
    """Returns the report lines of missing glyphs ([] when all are present)."""
    sources = [("printable ASCII", 0, "".join(chr(c) for c in range(0x20, 0x7F)))]
    if ui_strings and os.path.exists(ui_strings):
        sources += [(ui_strings, n, t) for n, t in ui_string_lines(ui_strings)]
    if tables_dir and os.path.isdir(tables_dir):
        sources += table_text_lines(tables_dir)
    report = []
    if FACE_NAME not in family_names(font_path):
        report.append(f"{font_path}: face: the font's family names lack {FACE_NAME!r}, "
                      f"the face the game asks for")
    for c, path, n in missing_glyphs(font_codepoints(font_path), sources):
        inside = os.path.isabs(path) and path.startswith(ROOT + os.sep)
        where = os.path.relpath(path, ROOT) if inside else path
        if n:
            where += f":{n}"
        report.append(f"{where}: glyph: {os.path.basename(font_path)} has no glyph for "
                      f"{c!r} (U+{ord(c):04X})")
    return report


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--font", default=DEFAULT_FONT)
    ap.add_argument("--tables", default=DEFAULT_TABLES)
    ap.add_argument("--ui-strings", default=DEFAULT_UI_STRINGS)
    args = ap.parse_args()
    if not os.path.exists(args.font):
        print(f"glyphs: font {args.font} not found (Debian package fonts-kiloji)", file=sys.stderr)
        return 1
    report = check(args.font, args.tables, args.ui_strings)
    for line in report:
        print(line, file=sys.stderr)
    return 1 if report else 0


if __name__ == "__main__":
    sys.exit(main())
