#!/usr/bin/env python3
"""Draws the scene review pictures (backdrop, stars, the finale's falling
stars, floating Claudia, turret shots, clinging ghosts) and the places of the
house (hall, fire room, lantern room, staircase, portrait, Madoc's cell...)
twice, with the data built from an earlier commit and with the current
build, and sets each pair side by side under <build>/review/before-after/,
with the storey overviews of both maps.

    python3 scripts/review_before_after.py BASE [--preset release]

BASE is any commit (for example the one a change started from). Its tools
and content sources are exported to a temporary folder and built there (no
sounds: the pictures do not need them, and this build's are borrowed); the scenes are then drawn by this
build's test program with that data folder (VSP_REVIEW_DATA). Build the
preset first.
"""
import argparse
import os
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# (test filter, review folder) of each set of pictures drawn twice
SETS = [("SceneArtReviewTest.*", "scenes"), ("EnvironmentReviewTest.*", "environments")]
STOREYS = ["attic", "2F", "1F", "B1F", "B2F", "B3F"]
LABEL_H = 16

# strips: several frames of one scene, cropped to where the change shows
STRIPS = {
    "finale_stars": ([f"finale_stars_{k}.png" for k in range(8)], (0, 130, 560, 300)),
    "shooting_star": ([f"shooting_star_{k}.png" for k in range(6)], (0, 0, 640, 60)),
}


def run(cmd, **kw):
    print("+", " ".join(cmd), flush=True)
    subprocess.run(cmd, check=True, **kw)


def build_base_data(base, work):
    src = os.path.join(work, "src")
    os.makedirs(src)
    archive = subprocess.run(["git", "-C", ROOT, "archive", "--format=tar", base, "tools", "content"],
                             check=True, stdout=subprocess.PIPE).stdout
    subprocess.run(["tar", "-x", "-C", src], input=archive, check=True)
    data = os.path.join(work, "data")
    steps = []
    for step in ("fonts", "tables", "graphics", "map"):
        steps += ["--only", step]
    run([sys.executable, os.path.join(src, "tools", "content", "build.py"), "--out", data,
         "--review", os.path.join(work, "review")] + steps, cwd=src)
    return data


def borrow_sounds(build, data):
    """The pictures do not depend on the sounds, but a data folder without
    them fills the screen with load errors: use this build's."""
    sounds = os.path.join(build, "data", "sound")
    if os.path.isdir(sounds) and not os.path.exists(os.path.join(data, "sound")):
        os.symlink(sounds, os.path.join(data, "sound"))


def draw_scenes(build, test_filter, topic, data=None):
    env = dict(os.environ, VSP_REVIEW_TOPIC=topic)
    env.pop("VSP_REVIEW_DATA", None)
    if data:
        env["VSP_REVIEW_DATA"] = data
    cmd = [os.path.join(build, "tests", "test_story"), f"--gtest_filter={test_filter}"]
    print("+", " ".join(cmd), f"(pictures to review/{topic})", flush=True)
    r = subprocess.run(cmd, env=env, cwd=build, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if r.returncode != 0:
        print("\n".join(line for line in r.stdout.splitlines() if not line.startswith(("x:", "マップ", "キャラ", "道"))))
        sys.exit(f"drawing the scenes failed ({topic})")


def labelled(img, text):
    out = Image.new("RGB", (img.width, img.height + LABEL_H), (40, 40, 52))
    ImageDraw.Draw(out).text((4, 2), text, fill=(230, 230, 230))
    out.paste(img.convert("RGB"), (0, LABEL_H))
    return out


def pair(before, after, gap=8):
    out = Image.new("RGB", (before.width + after.width + gap, max(before.height, after.height)), (20, 20, 28))
    out.paste(before, (0, 0))
    out.paste(after, (before.width + gap, 0))
    return out


def column(images, gap=4):
    out = Image.new("RGB", (max(i.width for i in images), sum(i.height for i in images) + gap * (len(images) - 1)),
                    (20, 20, 28))
    y = 0
    for im in images:
        out.paste(im, (0, y))
        y += im.height + gap
    return out


def compose(review, base, topic):
    before_dir, after_dir = os.path.join(review, topic + "-before"), os.path.join(review, topic)
    out_dir = os.path.join(review, "before-after")
    os.makedirs(out_dir, exist_ok=True)
    in_strips = {n for names, _ in STRIPS.values() for n in names}
    made = 0
    for name in sorted(os.listdir(after_dir)):
        if not name.endswith(".png") or name in in_strips or not os.path.exists(os.path.join(before_dir, name)):
            continue
        b = labelled(Image.open(os.path.join(before_dir, name)), f"before ({base[:10]})  {name}")
        a = labelled(Image.open(os.path.join(after_dir, name)), f"after  {name}")
        pair(b, a).save(os.path.join(out_dir, name))
        made += 1
    for strip, (names, box) in STRIPS.items():
        sides = []
        for folder, label in ((before_dir, f"before ({base[:10]})"), (after_dir, "after")):
            frames = [Image.open(os.path.join(folder, n)).convert("RGB").crop(box) for n in names
                      if os.path.exists(os.path.join(folder, n))]
            if frames:
                sides.append(labelled(column(frames), f"{label}  {strip}, {len(frames)} frames"))
        if len(sides) == 2:
            pair(*sides).save(os.path.join(out_dir, strip + ".png"))
            made += 1
    print(f"{made} pictures in {out_dir}")


def compose_overviews(before_review, review, base):
    """The storey overviews the map step drew of both maps."""
    out_dir = os.path.join(review, "before-after")
    os.makedirs(out_dir, exist_ok=True)
    for storey in STOREYS:
        b, a = os.path.join(before_review, "map", storey + ".png"), os.path.join(review, "map", storey + ".png")
        if os.path.exists(a) and os.path.exists(b):
            pair(labelled(Image.open(b), f"before ({base[:10]})  {storey}"),
                 labelled(Image.open(a), f"after  {storey}")).save(os.path.join(out_dir, f"overview_{storey}.png"))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("base", help="the commit to compare with")
    ap.add_argument("--preset", default="release")
    args = ap.parse_args()
    build = os.path.join(ROOT, "build", args.preset)
    if not os.path.exists(os.path.join(build, "tests", "test_story")):
        sys.exit(f"build the {args.preset} preset first")
    base = subprocess.run(["git", "-C", ROOT, "rev-parse", args.base], check=True, stdout=subprocess.PIPE,
                          text=True).stdout.strip()
    review = os.path.join(build, "review")
    with tempfile.TemporaryDirectory(prefix="vsp-before-") as work:
        data = build_base_data(base, work)
        borrow_sounds(build, data)
        for test_filter, topic in SETS:
            draw_scenes(build, test_filter, topic + "-before", data)
        compose_overviews(os.path.join(work, "review"), review, base)
    for test_filter, topic in SETS:
        draw_scenes(build, test_filter, topic)
        compose(review, base, topic)
    return 0


if __name__ == "__main__":
    sys.exit(main())
