#!/usr/bin/python3
"""Copies the game's fonts, found through fontconfig, into the data folder.

  data/font/kiloji.ttf            the face "きろ字" (family "kiloji")
  data/font/kiloji-LICENSE.txt    its licence text
  data/font/VL-Gothic-Regular.ttf the fallback for "メイリオ" and unknown faces
                                  (family "VL Gothic")
  data/font/VL-Gothic-LICENSE.txt its licence text

The font files are asked of fontconfig (fc-list) by family name, so any
distribution's packages, or fonts installed by hand in ~/.local/share/fonts,
will do. The licence text is taken from the package's documentation or
licence folder (/usr/share/doc/<package>, /usr/share/licenses/<package>),
under the package names of Debian, Fedora and Arch, or from the font's own
folder. A missing font or licence stops the build with a message that names
the packages to install. Files are copied only when their bytes differ, so a
rebuild leaves them untouched.

Usage: install_fonts.py --out DATA_DIR [--review DIR]
"""
import argparse
import glob
import os
import subprocess
import sys

# (family, file name under data/font, preferred file name, packages by
# distribution, name of the licence copy under data/font)
FONTS = [
    ("kiloji", "kiloji.ttf", "kiloji.ttf",
     ["fonts-kiloji", "kiloji-fonts", "ttf-kiloji"], "kiloji-LICENSE.txt"),
    ("VL Gothic", "VL-Gothic-Regular.ttf", "VL-Gothic-Regular.ttf",
     ["fonts-vlgothic", "vlgothic-fonts", "ttf-vlgothic"], "VL-Gothic-LICENSE.txt"),
]

LICENCE_NAMES = ["copyright", "LICENSE*", "License*", "COPYING*", "README*"]


def font_file(family, preferred):
    """Path of the font file fontconfig has for a family, None when none."""
    try:
        r = subprocess.run(["fc-list", "--format", "%{file}\n", f":family={family}"],
                           capture_output=True, text=True)
    except OSError:
        print("fonts: fc-list not found: install fontconfig", file=sys.stderr)
        return None
    files = sorted(line.strip() for line in r.stdout.splitlines() if line.strip())
    files = [f for f in files if os.path.isfile(f)]
    for f in files:
        if os.path.basename(f) == preferred:
            return os.path.realpath(f)
    return os.path.realpath(files[0]) if files else None


def licence_file(packages, font_path):
    """The licence text of a font: from its package's folders or beside it."""
    folders = []
    for package in packages:
        folders += [f"/usr/share/doc/{package}", f"/usr/share/licenses/{package}"]
    folders.append(os.path.dirname(font_path))
    for folder in folders:
        for pattern in LICENCE_NAMES:
            for path in sorted(glob.glob(os.path.join(folder, pattern))):
                if os.path.isfile(path) and not path.endswith(".gz"):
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
    failed = False
    for family, target, preferred, packages, licence_target in FONTS:
        hint = " or ".join(packages)
        src = font_file(family, preferred)
        if src is None:
            print(f"fonts: no font of the family \"{family}\" found by fontconfig: install the "
                  f"package {hint} (Debian/Ubuntu, Fedora, Arch), or put the font file in "
                  f"~/.local/share/fonts", file=sys.stderr)
            failed = True
            continue
        licence = licence_file(packages, src)
        if licence is None:
            print(f"fonts: no licence text found for {src}: expected it in the package "
                  f"folders of {hint} or beside the font", file=sys.stderr)
            failed = True
            continue
        copy_if_changed(src, os.path.join(font_dir, target))
        copy_if_changed(licence, os.path.join(font_dir, licence_target))
    return 1 if failed else 0


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="data folder to write")
    ap.add_argument("--review", help="review folder (unused by this step)")
    args = ap.parse_args()
    return install(args.out)


if __name__ == "__main__":
    sys.exit(main())
