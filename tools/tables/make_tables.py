#!/usr/bin/python3
"""Builds data/excel/ from the table sources under content/tables/.

Every .csv and .txt file under content/tables/ is checked (tablelib), then
written to <out>/excel/ under the same relative path as Shift-JIS (CP932)
with CR LF after every line; source lines starting with "#" are dropped.
Nothing is written when any source has a problem: all problems are printed
as "file:line: rule: message" and the step fails. Files are rewritten only
when their bytes change. Finally the glyph check runs on the font installed
by the fonts step.

Usage: make_tables.py --out DATA_DIR [--review DIR] [--tables content/tables]
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "fonts"))

import tablelib  # noqa: E402

# Tables the build must find among the sources.
REQUIRED = [rel for rel, layout in tablelib.TABLES.items() if isinstance(layout, tablelib.CsvTable)]
# Tables the game loads that may still be missing while they are being written.
EXPECTED = [rel for rel, layout in tablelib.TABLES.items() if isinstance(layout, tablelib.TextTable)]


def find_sources(tables_dir):
    """Sorted relative paths of the .csv and .txt files under tables_dir."""
    found = []
    for dirpath, dirnames, filenames in os.walk(tables_dir):
        dirnames.sort()
        for name in filenames:
            if name.endswith((".csv", ".txt")):
                rel = os.path.relpath(os.path.join(dirpath, name), tables_dir)
                found.append(rel.replace(os.sep, "/"))
    return sorted(found)


def build(tables_dir, out_dir):
    """Checks and converts; returns (problems, written files)."""
    sources = find_sources(tables_dir)
    problems = []
    for rel in REQUIRED:
        if rel not in sources:
            problems.append(tablelib.Problem(os.path.join(tables_dir, rel), 0, "missing",
                                             "the game needs this table"))
    converted = []
    for rel in sources:
        path = os.path.join(tables_dir, rel)
        shown = os.path.relpath(path, ROOT) if path.startswith(ROOT + os.sep) else path
        lines, found = tablelib.read_source(path)
        found += tablelib.check_lines(rel, lines, shown)
        problems += [p if p.path == shown else tablelib.Problem(shown, p.line, p.rule, p.message)
                     for p in found]
        if not found:
            converted.append((rel, tablelib.convert(lines)))
    if problems:
        return problems, []
    written = []
    for rel, data in converted:
        dst = os.path.join(out_dir, "excel", *rel.split("/"))
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        if os.path.exists(dst):
            with open(dst, "rb") as f:
                if f.read() == data:
                    continue
        with open(dst + ".tmp", "wb") as f:
            f.write(data)
        os.replace(dst + ".tmp", dst)
        written.append(rel)
    return [], written


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="data folder to write")
    ap.add_argument("--review", help="review folder (unused by this step)")
    ap.add_argument("--tables", default=os.path.join(ROOT, "content", "tables"))
    args = ap.parse_args()

    problems, written = build(args.tables, args.out)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"tables: {len(problems)} problem(s), nothing written", file=sys.stderr)
        return 1
    sources = find_sources(args.tables)
    for rel in EXPECTED:
        if rel not in sources:
            print(f"tables: note: no source for {rel} yet")
    print(f"tables: {len(sources)} tables checked, {len(written)} written")

    import check_glyphs
    font = os.path.join(args.out, "font", "kiloji.ttf")
    if not os.path.exists(font):
        print(f"tables: {font} is missing; run tools/fonts/install_fonts.py first",
              file=sys.stderr)
        return 1
    report = check_glyphs.check(font, args.tables,
                                os.path.join(ROOT, "content", "ui_strings.txt"))
    for line in report:
        print(line, file=sys.stderr)
    if report:
        print(f"tables: {len(report)} missing glyph(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
