#!/usr/bin/python3
"""Content step: compiles the mansion (content/map/) into the three story map
layers, checks them and draws an overview of every storey.

Writes <out>/excel/map/ストーリー用初期マップ.csv, ...道マップ.csv and
...キャラクターマップ.csv (800 lines of 40 numbers, CR LF, no header) and
<review>/map/<storey>.png. Every broken rule is printed with its cell and
the step fails; nothing is written then.

Usage: make_map.py --out DATA_DIR --review DIR [--src content/map] [--check FILES...]
  --check ML RL CL   validate three built layer files instead of compiling
"""
import argparse
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(ROOT, "tools", "tables"))

import mapsrc  # noqa: E402
import validate  # noqa: E402

LAYER_FILES = [("ml", "ストーリー用初期マップ.csv"), ("rl", "ストーリー用初期道マップ.csv"),
               ("cl", "ストーリー用初期キャラクターマップ.csv")]


def write_if_changed(path, data):
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return False
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)
    return True


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", help="data folder to write")
    ap.add_argument("--review", help="folder for the overview pictures")
    ap.add_argument("--src", default=os.path.join(ROOT, "content", "map"))
    ap.add_argument("--check", nargs=3, metavar=("ML", "RL", "CL"), help="validate built layer files")
    args = ap.parse_args(argv)

    if args.check:
        m = mapsrc.Map()
        for (layer, _), path in zip(LAYER_FILES, args.check):
            setattr(m, layer, mapsrc.read_layer_file(path))
        problems = validate.validate(m)
        for p in problems:
            print(p)
        return 1 if problems else 0

    if not args.out:
        ap.error("--out is required")
    try:
        m = mapsrc.load(args.src)
    except mapsrc.SourceError as e:
        print(f"map: {e}", file=sys.stderr)
        return 1
    problems = validate.validate(m)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        print(f"map: {len(problems)} problem(s); the map is not written", file=sys.stderr)
        return 1

    import tablelib
    map_dir = os.path.join(args.out, "excel", "map")
    os.makedirs(map_dir, exist_ok=True)
    for layer, name in LAYER_FILES:
        path = os.path.join(map_dir, name)
        write_if_changed(path, mapsrc.layer_text(getattr(m, layer)))
        for prob in tablelib.check_map_file(path):
            print(prob, file=sys.stderr)
            return 1
    if args.review:
        import render
        legs, _ = validate.walk_road(m)
        render.render_all(m, args.out, os.path.join(args.review, "map"), legs)
    return 0


if __name__ == "__main__":
    sys.exit(main())
