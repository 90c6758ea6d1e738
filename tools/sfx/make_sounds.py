#!/usr/bin/env python3
"""Makes every sound of the game: 2 music pieces and 35 effects.

    make_sounds.py --out <data dir> --review <review dir> [--only ID ...]

Writes <data dir>/sound/bgm/*.ogg and <data dir>/sound/se/*.ogg and a text
report (durations, peaks, loop seams) into the review dir. Everything is
synthesised here (see synth.py, effects.py, music.py) and encoded with
oggenc from raw PCM with a fixed serial number and quality, so two runs give
the same bytes.
"""
import argparse
import os
import subprocess
import sys
import time
import zlib
from concurrent.futures import ProcessPoolExecutor

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects  # noqa: E402
import meter  # noqa: E402
import music  # noqa: E402
import review  # noqa: E402
from synth import SR, db, fade, peak, rng_for  # noqa: E402

# id, path under the data folder, generator, loops, loudness in dB (see
# meter.py: the loudest 100 ms of a one-shot, the median of a loop).
# The set is levelled by these: the music at -18, the menu and talk sounds
# and the footsteps well below it, the ordinary noises of the house a little
# above, and the alarms and dangers (a ghost noticing or clinging, a shot, a
# door locking, a death, falling ceilings and fire) clearly above the rest.
MUSIC = -18.0
SOUNDS = [
    ("BgmStory", "sound/bgm/貴方と私とお星様.ogg", music.render_story, True, MUSIC),
    ("BgmTitle", "sound/bgm/外へ.ogg", music.render_title, True, MUSIC),
    ("SeCursor", "sound/se/クリック音.ogg", effects.cursor, False, -25.0),
    ("SeDecide", "sound/se/クリック音\uff12.ogg", effects.decide, False, -23.0),
    ("SeOpen", "sound/se/クリック音3.ogg", effects.open_menu, False, -23.0),
    ("SeAdjust", "sound/se/クリック音4.ogg", effects.adjust, False, -25.0),
    ("SeCancel", "sound/se/キャンセル音.ogg", effects.cancel, False, -23.0),
    ("SeHandgun", "sound/se/拳銃音.ogg", effects.handgun, False, -12.0),
    ("SeItemGet", "sound/se/アイテム獲得音.ogg", effects.item_get, False, -15.0),
    ("SeWeaponGet", "sound/se/武器獲得音.ogg", effects.weapon_get, False, -15.0),
    ("SeMemoGet", "sound/se/メモ入手音.ogg", effects.memo_get, False, -22.0),
    ("SeDoor", "sound/se/ドア.ogg", effects.door, False, -16.0),
    ("SeStepCarpet", "sound/se/絨毯足音.ogg", effects.step_carpet, False, -27.0),
    ("SeDoorRattle", "sound/se/ドアがちゃがちゃ.ogg", effects.door_rattle, False, -17.0),
    ("SeTalkClick", "sound/se/会話クリック音.ogg", effects.talk_click, False, -24.0),
    ("SeStepFloorShoes", "sound/se/床足音革靴.ogg", effects.step_wood, False, -26.0),
    ("SeStepBasementShoes", "sound/se/地下足音革靴.ogg", effects.step_stone, False, -26.0),
    ("SePotBreak", "sound/se/\u58f7割れる音.ogg", effects.pot_break, False, -16.0),
    ("SeTurretTurn", "sound/se/銃座回転音.ogg", effects.turret_turn, False, -17.0),
    ("SeNoticed", "sound/se/気付いた時の音.ogg", effects.noticed, False, -12.0),
    ("SeGhostWallGone", "sound/se/霊壁消滅音.ogg", effects.ghost_wall_gone, False, -15.0),
    ("SeBell", "sound/se/鈴の音.ogg", effects.bell, False, -14.0),
    ("SeAttach", "sound/se/付着音.ogg", effects.attach, False, -13.0),
    ("SeFleeScream", "sound/se/逃走時の悲鳴音.ogg", effects.flee_scream, False, -17.0),
    ("SeQuestion", "sound/se/疑問音.ogg", effects.question, False, -22.0),
    ("SeCeilingLoop", "sound/se/つり天井音.ogg", effects.ceiling_loop, True, -15.0),
    ("SeDoorLock", "sound/se/ドアロック音.ogg", effects.door_lock, False, -13.0),
    ("SeTransparentOn", "sound/se/透明化音始まり.ogg", effects.transparent_on, False, -18.0),
    ("SeTransparentOff", "sound/se/透明化音終わり.ogg", effects.transparent_off, False, -18.0),
    ("SeLever", "sound/se/レバー音.ogg", effects.lever, False, -16.0),
    ("SeFlame", "sound/se/炎音.ogg", effects.flame, False, -19.0),
    ("SeFlameLoop", "sound/se/継続炎音.ogg", effects.flame_loop, True, -15.0),
    ("SeFloorSwitch", "sound/se/床スイッチ音.ogg", effects.floor_switch, False, -18.0),
    ("SeBarsOpen", "sound/se/鉄格子開く音.ogg", effects.bars_open, False, -16.0),
    ("SeRepelled", "sound/se/弾かれた音.ogg", effects.repelled, False, -14.0),
    ("SeDeath", "sound/se/死亡音.ogg", effects.death, False, -11.0),
    ("SeGhostSong", "sound/se/俺たちゃ幽霊.ogg", effects.ghost_song, False, -16.0),
]

QUALITY_MUSIC = "5"
QUALITY_EFFECT = "4"
PEAK_CEILING = -1.0  # dBFS, before encoding
DECODED_CEILING = -0.5  # dBFS


def serial_of(sound_id):
    return str(zlib.crc32(sound_id.encode("ascii")) & 0x7FFFFFFF)


def to_pcm(x):
    """Float (channels, n) or (n,) -> interleaved little-endian int16 bytes."""
    x = np.atleast_2d(x)
    q = np.clip(np.round(x.T * 32767.0), -32768, 32767).astype("<i2")
    return q.tobytes()


def seam_jump(x):
    """How far the loop seam jumps, relative to the signal's ordinary steps.

    Compares |first - last| with the 99.9th percentile of |x[i+1] - x[i]|
    inside the signal: a seamless loop stays around 1 or below.
    """
    x = np.atleast_2d(x)
    steps = np.abs(np.diff(x, axis=1))
    ordinary = np.percentile(steps, 99.9, axis=1) + 1e-9
    return float(np.max(np.abs(x[:, 0] - x[:, -1]) / ordinary))


def decode(path, channels):
    raw = subprocess.run(["oggdec", "-Q", "-R", "-o", "-", path], check=True,
                         capture_output=True).stdout
    return np.frombuffer(raw, "<i2").reshape(-1, channels).T / 32768.0


def render(entry):
    """Synthesises one sound, levels it and encodes it; returns facts for the report."""
    sound_id, rel, fn, loops, target, out_dir, review_dir = entry
    start = time.monotonic()
    x = fn(rng_for(sound_id))
    x = np.atleast_2d(x)
    if not loops:
        # a fade over the last fifth (12..80 ms) rounds off any ringing
        # that the sound's length cuts short
        x = fade(x, 0.001, min(max(0.012, 0.2 * x.shape[1] / SR), 0.08))
    x = x * db(target - meter.loudness(x, loops))
    if meter.peak_db(x) > PEAK_CEILING:
        return {"id": sound_id, "error": f"at {target} dB loudness its peak would be "
                f"{meter.peak_db(x):.1f} dBFS (ceiling {PEAK_CEILING}): lower its loudness or its peaks"}
    channels = x.shape[0]
    path = os.path.join(out_dir, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    quality = QUALITY_MUSIC if channels == 2 else QUALITY_EFFECT
    cmd = ["oggenc", "-Q", "-r", "-B", "16", "-C", str(channels), "-R", str(SR),
           "--raw-endianness", "0", "-q", quality, "-s", serial_of(sound_id), "-o", path, "-"]
    # Vorbis may overshoot sharp peaks a little: if the decoded sound comes
    # too near full scale, lower it by the overshoot and encode again
    for _ in range(3):
        subprocess.run(cmd, input=to_pcm(x), check=True)
        decoded = decode(path, channels)
        over = peak(decoded) / db(DECODED_CEILING)
        if over <= 1.0:
            break
        x = x / (over * 1.01)
    if review_dir:
        pictures = os.path.join(review_dir, "sounds")
        os.makedirs(pictures, exist_ok=True)
        review.write_png(os.path.join(pictures, sound_id + ".png"), review.spectrogram(decoded))
    return {
        "id": sound_id, "file": rel, "channels": channels, "loops": loops,
        "seconds": x.shape[1] / SR, "peak_db": meter.peak_db(x),
        "decoded_peak_db": meter.peak_db(decoded), "target": target,
        "loudness": meter.loudness(decoded, loops),
        "low": meter.band_fraction(decoded, 0.0, 150.0),
        "high": meter.band_fraction(decoded, 2000.0, SR / 2),
        "side": meter.side_to_mid_db(decoded) if channels == 2 else None,
        "seam": seam_jump(decoded) if loops else None,
        "bytes": os.path.getsize(path), "time": time.monotonic() - start,
    }


def write_report(path, results, elapsed):
    lines = ["Sounds made by tools/sfx/make_sounds.py",
             "(spectrograms of the decoded files: sounds/<id>.png)", "",
             f"{'file':42s} {'ch':>2s} {'sec':>7s} {'peak':>6s} {'dec.pk':>6s} {'target':>6s} "
             f"{'loud':>6s} {'<150':>5s} {'>2k':>5s} {'KiB':>5s} {'make s':>6s}  stereo, loop", ""]
    for r in results:
        extra = f"  side {r['side']:.1f} dB" if r["side"] is not None else ""
        extra += f"  loop, seam {r['seam']:.2f}" if r["loops"] else ""
        lines.append(f"{r['file']:42s} {r['channels']:2d} {r['seconds']:7.3f} "
                     f"{r['peak_db']:6.1f} {r['decoded_peak_db']:6.1f} {r['target']:6.1f} "
                     f"{r['loudness']:6.1f} {r['low']:5.2f} {r['high']:5.2f} "
                     f"{r['bytes'] // 1024:5d} {r['time']:6.2f}{extra}")
    lines += ["", "peak, dec.pk (after encoding and decoding) in dBFS.",
              "target, loud: loudness asked for and measured on the decoded file, in dB",
              "(K-weighted 100 ms windows: the loudest of a one-shot, the median of a loop).",
              "<150, >2k: share of the energy below 150 Hz and above 2 kHz.",
              "side: level of the side signal (L - R) against the mid (L + R).",
              "make s: wall-clock seconds to synthesise and encode the file.",
              "seam: jump from the last sample to the first, in units of the",
              "signal's 99.9th-percentile sample step (seamless stays near 1 or below).",
              f"{len(results)} files in {elapsed:.1f} s"]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def remove_strays(out_dir):
    """Deletes .ogg files in the sound folders that no longer belong to the
    table (a renamed sound would otherwise linger in an old data folder)."""
    wanted = {os.path.normpath(os.path.join(out_dir, s[1])) for s in SOUNDS}
    for sub in ("sound/bgm", "sound/se"):
        folder = os.path.join(out_dir, sub)
        for name in os.listdir(folder):
            path = os.path.normpath(os.path.join(folder, name))
            if name.endswith(".ogg") and path not in wanted:
                os.remove(path)


# The renderers allocate many large, short-lived arrays. By default glibc
# maps each of them fresh from the kernel and gives it back, so the process
# spends as long in page faults as in arithmetic; keeping freed memory in the
# heap roughly halves the run time. These settings only take effect at
# process start, hence the re-exec.
MALLOC_ENV = {"MALLOC_MMAP_THRESHOLD_": "2000000000", "MALLOC_TRIM_THRESHOLD_": "2000000000",
              "MALLOC_TOP_PAD_": "268435456"}


def main():
    if any(os.environ.get(k) != v for k, v in MALLOC_ENV.items()):
        os.environ.update(MALLOC_ENV)
        os.execv(sys.executable, [sys.executable, os.path.abspath(__file__)] + sys.argv[1:])
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True, help="data folder")
    ap.add_argument("--review", help="folder for the text report")
    ap.add_argument("--only", action="append", help="make only these sound ids")
    ap.add_argument("--jobs", type=int, default=2)
    args = ap.parse_args()

    chosen = [s for s in SOUNDS if not args.only or s[0] in args.only]
    if args.only and len(chosen) != len(set(args.only)):
        known = {s[0] for s in SOUNDS}
        print("unknown sound ids: " + ", ".join(sorted(set(args.only) - known)), file=sys.stderr)
        return 2
    start = time.monotonic()
    work = [(sid, rel, fn, loops, target, args.out, args.review)
            for sid, rel, fn, loops, target in chosen]
    # the two music pieces are the long jobs: they go first, one per worker
    if args.jobs > 1 and len(work) > 1:
        with ProcessPoolExecutor(max_workers=args.jobs) as pool:
            results = list(pool.map(render, work))
    else:
        results = [render(w) for w in work]
    failed = [r for r in results if "error" in r]
    if failed:
        for r in failed:
            print(f"{r['id']}: {r['error']}", file=sys.stderr)
        return 1
    elapsed = time.monotonic() - start
    if not args.only:
        remove_strays(args.out)
    if args.review:
        os.makedirs(args.review, exist_ok=True)
        write_report(os.path.join(args.review, "sounds.txt"), results, elapsed)
    bad = [r["file"] for r in results if r["decoded_peak_db"] > DECODED_CEILING + 0.01]
    if bad:
        print("clipping after encoding: " + ", ".join(bad), file=sys.stderr)
        return 1
    print(f"sounds: {len(results)} files in {elapsed:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
