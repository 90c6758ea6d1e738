#!/usr/bin/python3
"""Sets the house of an older commit beside today's, for review.

Builds the map pictures and the map of the commit REV from its own sources
(git archive of tools/ and content/, graphics and map steps only), draws the
review places of the environment test from that data and from today's
build, and writes each pair side by side (before left, after right) into
<build>/review/environments/compare/: the storey overviews and the places
in the house (hall, fire room, lantern room, staircase, portrait, Madoc's
cell...). Today's data folder must be built (the "content" target) and the
test programs too.

Usage: review_before_after.py --rev REV [--build build/release]
"""
import argparse
import io
import os
import shutil
import subprocess
import sys
import tarfile

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
STOREYS = ["attic", "2F", "1F", "B1F", "B2F", "B3F"]


def old_sources(rev, dest):
    raw = subprocess.run(["git", "-C", ROOT, "archive", rev, "tools", "content"],
                         check=True, capture_output=True).stdout
    with tarfile.open(fileobj=io.BytesIO(raw)) as tar:
        tar.extractall(dest)


def before_data(src, data, review, today):
    """The old pictures and map; every other part of the data from today."""
    subprocess.run([sys.executable, os.path.join(src, "tools", "content", "build.py"), "--out", data,
                    "--review", review, "--only", "graphics", "--only", "map"], check=True)
    for sub in ("font", "sound", "icon"):
        if os.path.exists(os.path.join(today, sub)) and not os.path.exists(os.path.join(data, sub)):
            os.symlink(os.path.join(today, sub), os.path.join(data, sub))
    for sub in os.listdir(os.path.join(today, "excel")):
        link = os.path.join(data, "excel", sub)
        if sub != "map" and not os.path.exists(link):
            os.symlink(os.path.join(today, "excel", sub), link)


def shoot(build, before=None):
    env = dict(os.environ)
    env.pop("VSP_REVIEW_BEFORE", None)
    if before:
        env["VSP_REVIEW_BEFORE"] = before
    subprocess.run([os.path.join(build, "tests", "test_story"), "--gtest_filter=EnvironmentReview*"],
                   cwd=build, env=env, check=True, stdout=subprocess.DEVNULL)


def side_by_side(a_path, b_path, out_path):
    a, b = Image.open(a_path).convert("RGB"), Image.open(b_path).convert("RGB")
    gap, head = 12, 18
    out = Image.new("RGB", (a.width + b.width + gap, max(a.height, b.height) + head), (24, 24, 32))
    out.paste(a, (0, head))
    out.paste(b, (a.width + gap, head))
    d = ImageDraw.Draw(out)
    d.text((4, 3), "before", fill=(230, 230, 230))
    d.text((a.width + gap + 4, 3), "after", fill=(230, 230, 230))
    out.save(out_path)


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--rev", required=True, help="the commit to compare with")
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    args = ap.parse_args(argv)
    build = os.path.abspath(args.build)
    work = os.path.join(build, "review-before")
    shutil.rmtree(work, ignore_errors=True)
    src, data, review = (os.path.join(work, n) for n in ("src", "data", "review"))
    os.makedirs(src)
    old_sources(args.rev, src)
    before_data(src, data, review, os.path.join(build, "data"))
    shoot(build, data)
    shoot(build)

    places = os.path.join(build, "review", "environments")
    compare = os.path.join(places, "compare")
    os.makedirs(compare, exist_ok=True)
    pairs = [(os.path.join(review, "map", f"{s}.png"), os.path.join(build, "review", "map", f"{s}.png"),
              f"overview_{s}.png") for s in STOREYS]
    pairs += [(os.path.join(places, "before", n), os.path.join(places, n), n)
              for n in sorted(os.listdir(os.path.join(places, "before"))) if n.endswith(".png")]
    for a, b, name in pairs:
        if os.path.exists(a) and os.path.exists(b):
            side_by_side(a, b, os.path.join(compare, name))
            print(os.path.join(compare, name))
    return 0


if __name__ == "__main__":
    sys.exit(main())
