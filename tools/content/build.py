#!/usr/bin/env python3
"""Builds the whole data folder from the sources in the repository.

Each step is a script of its own under tools/; this driver runs them one
after another (each step is deterministic) and stops at the first failure.
Review material (contact sheets, map overviews) goes to --review, outside
data/.
"""
import argparse
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# (name, script relative to the repository root). A step whose script does
# not exist yet is skipped with a note.
STEPS = [
    ("fonts", "tools/fonts/install_fonts.py"),
    ("tables", "tools/tables/make_tables.py"),
    ("graphics", "tools/gfx/make_graphics.py"),
    ("map", "tools/map/make_map.py"),
    ("sounds", "tools/sfx/make_sounds.py"),
]


# The game takes a data folder for its own only when it holds this file, so an
# unrelated data/ folder is never mistaken for the game's.
MARKER_NAME = "vesperine-data.txt"
MARKER_TEXT = ("Vesperine game data\n"
               "The game uses a data folder only when it holds this file.\n")


def write_marker(out_dir):
    path = os.path.join(out_dir, MARKER_NAME)
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            if f.read() == MARKER_TEXT:
                return
    with open(path, "w", encoding="utf-8") as f:
        f.write(MARKER_TEXT)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="data folder to write")
    ap.add_argument("--review", required=True, help="folder for review pictures")
    ap.add_argument("--only", action="append", help="run only these steps")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    os.makedirs(args.review, exist_ok=True)
    write_marker(args.out)
    for name, script in STEPS:
        if args.only and name not in args.only:
            continue
        path = os.path.join(ROOT, script)
        if not os.path.exists(path):
            print(f"content: step {name} has no script yet, skipped")
            continue
        start = time.monotonic()
        r = subprocess.run([sys.executable, path, "--out", args.out, "--review", args.review],
                           cwd=ROOT)
        if r.returncode != 0:
            print(f"content: step {name} failed", file=sys.stderr)
            return 1
        print(f"content: {name} done in {time.monotonic() - start:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
