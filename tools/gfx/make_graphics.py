#!/usr/bin/env python3
"""Draws every picture under data/graphics/ procedurally.

Each art_*.py module next to this script owns a set of pictures and exposes
build(out_dir, review_dir); this driver calls them in sorted name order.
out_dir is the data folder (modules write out_dir/graphics/<folder>/...),
review_dir receives contact sheets for people to look at.
"""
import argparse
import glob
import importlib
import os
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def art_modules():
    names = sorted(os.path.splitext(os.path.basename(p))[0]
                   for p in glob.glob(os.path.join(HERE, "art_*.py")))
    return names


def main(argv=None):
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="data folder to write into")
    ap.add_argument("--review", required=True, help="folder for contact sheets")
    ap.add_argument("--only", action="append", help="run only these art modules")
    args = ap.parse_args(argv)
    if HERE not in sys.path:
        sys.path.insert(0, HERE)
    os.makedirs(args.out, exist_ok=True)
    os.makedirs(args.review, exist_ok=True)
    for name in art_modules():
        if args.only and name not in args.only:
            continue
        start = time.monotonic()
        mod = importlib.import_module(name)
        mod.build(args.out, args.review)
        print(f"graphics: {name} done in {time.monotonic() - start:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
