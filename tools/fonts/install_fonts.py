#!/usr/bin/python3
"""Copies the game's fonts from Debian packages into the data folder.

  data/font/kiloji.ttf            the face "きろ字" (package fonts-kiloji)
  data/font/kiloji-LICENSE.txt    its copyright file
  data/font/VL-Gothic-Regular.ttf the fallback for "メイリオ" and unknown faces
                                  (package fonts-vlgothic)
  data/font/VL-Gothic-LICENSE.txt its copyright file

Files are looked up at their usual place first and then in the file list of
the package (dpkg -L), so a package that moved its files still works. A
missing package stops the build with a message that names it. Files are
copied only when their bytes differ, so a rebuild leaves them untouched.

Usage: install_fonts.py --out DATA_DIR [--review DIR]
"""
import argparse
import os
import subprocess
import sys

# (package, file name in the package, usual path, name under data/font)
FONT_FILES = [
    ("fonts-kiloji", "kiloji.ttf",
     "/usr/share/fonts/truetype/kiloji/kiloji.ttf", "kiloji.ttf"),
    ("fonts-kiloji", "copyright",
     "/usr/share/doc/fonts-kiloji/copyright", "kiloji-LICENSE.txt"),
    ("fonts-vlgothic", "VL-Gothic-Regular.ttf",
     "/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf", "VL-Gothic-Regular.ttf"),
    ("fonts-vlgothic", "copyright",
     "/usr/share/doc/fonts-vlgothic/copyright", "VL-Gothic-LICENSE.txt"),
]


def package_files(package):
    """Paths that dpkg lists for an installed package ([] when unknown)."""
    try:
        r = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True)
    except OSError:
        return []
    if r.returncode != 0:
        return []
    return [line.strip() for line in r.stdout.splitlines() if line.strip()]


def find_file(package, name, usual):
    """Returns the path of a package's file, or None when it is not installed."""
    if os.path.isfile(usual):
        return usual
    for path in package_files(package):
        if os.path.basename(path) == name and os.path.isfile(path):
            # The copyright file must be the package's own, not one of a
            # file it happens to ship under the same name.
            if name == "copyright" and f"/doc/{package}/" not in path:
                continue
            return path
    return None


def copy_if_changed(src, dst):
    with open(src, "rb") as f:
        data = f.read()
    if os.path.exists(dst):
        with open(dst, "rb") as f:
            if f.read() == data:
                return False
    tmp = dst + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, dst)
    return True


def install(out_dir):
    font_dir = os.path.join(out_dir, "font")
    os.makedirs(font_dir, exist_ok=True)
    missing = []
    for package, name, usual, target in FONT_FILES:
        src = find_file(package, name, usual)
        if src is None:
            missing.append((package, name))
            continue
        copy_if_changed(src, os.path.join(font_dir, target))
    for package, name in missing:
        print(f"fonts: {name} not found: install the Debian package {package} "
              f"(apt-get install {package})", file=sys.stderr)
    return 1 if missing else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="data folder to write")
    ap.add_argument("--review", help="review folder (unused by this step)")
    args = ap.parse_args()
    return install(args.out)


if __name__ == "__main__":
    sys.exit(main())
