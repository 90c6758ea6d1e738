#!/usr/bin/env python3
"""Checks the sounds made by tools/sfx/make_sounds.py.

Reads the built data folder named by VSP_DATA_DIR; if it is missing or
incomplete, makes the sounds into a temporary folder first. Run from the
repository root.
"""
import os
import subprocess
import sys
import tempfile
import unittest
import wave

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MAKER = os.path.join(ROOT, "tools", "sfx", "make_sounds.py")
sys.path.insert(0, os.path.dirname(MAKER))

import music  # noqa: E402

MUSIC = ["貴方と私とお星様.ogg", "外へ.ogg"]
EFFECTS = [
    "クリック音.ogg", "クリック音\uff12.ogg", "クリック音3.ogg", "クリック音4.ogg",
    "キャンセル音.ogg", "拳銃音.ogg", "アイテム獲得音.ogg", "武器獲得音.ogg", "メモ入手音.ogg",
    "ドア.ogg", "絨毯足音.ogg", "ドアがちゃがちゃ.ogg", "会話クリック音.ogg", "床足音革靴.ogg",
    "地下足音革靴.ogg", "\u58f7割れる音.ogg", "銃座回転音.ogg", "気付いた時の音.ogg",
    "霊壁消滅音.ogg", "鈴の音.ogg", "付着音.ogg", "逃走時の悲鳴音.ogg", "疑問音.ogg",
    "つり天井音.ogg", "ドアロック音.ogg", "透明化音始まり.ogg", "透明化音終わり.ogg",
    "レバー音.ogg", "炎音.ogg", "継続炎音.ogg", "床スイッチ音.ogg", "鉄格子開く音.ogg",
    "弾かれた音.ogg", "死亡音.ogg", "俺たちゃ幽霊.ogg",
]
ALL = ["bgm/" + m for m in MUSIC] + ["se/" + e for e in EFFECTS]
LOOPS = ["bgm/貴方と私とお星様.ogg", "bgm/外へ.ogg", "se/つり天井音.ogg", "se/継続炎音.ogg"]

# Sounds that are replayed quickly and so must stay short (seconds).
MAX_LENGTH = {
    "se/炎音.ogg": 0.15,  # spawned every 3 frames in a fire room
    "se/クリック音.ogg": 0.06,
    "se/クリック音4.ogg": 0.07,
    "se/会話クリック音.ogg": 0.1,
    "se/クリック音\uff12.ogg": 0.2,
    "se/クリック音3.ogg": 0.2,
    "se/キャンセル音.ogg": 0.25,
    "se/絨毯足音.ogg": 0.2,
    "se/床足音革靴.ogg": 0.2,
    "se/地下足音革靴.ogg": 0.3,
}

_tmp = []
SOUND_DIR = None
DECODED = {}


def make_sounds(out, *only):
    args = [sys.executable, MAKER, "--out", out, "--review", os.path.join(out, "review")]
    for sid in only:
        args += ["--only", sid]
    subprocess.run(args, cwd=ROOT, check=True, stdout=subprocess.DEVNULL)


def decode(path, scratch):
    """oggdec to a wav file -> (rate, float samples of shape (channels, n))."""
    wav = os.path.join(scratch, "decoded.wav")
    subprocess.run(["oggdec", "-Q", "-o", wav, path], check=True)
    with wave.open(wav, "rb") as w:
        rate, ch, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        data = np.frombuffer(w.readframes(w.getnframes()), "<i2")
    assert width == 2
    return rate, data.reshape(-1, ch).T / 32768.0


def setUpModule():
    global SOUND_DIR
    data = os.environ.get("VSP_DATA_DIR", "")
    complete = data and all(os.path.isfile(os.path.join(data, "sound", f)) for f in ALL)
    if not complete:
        tmp = tempfile.TemporaryDirectory()
        _tmp.append(tmp)
        data = tmp.name
        make_sounds(data)
    SOUND_DIR = os.path.join(data, "sound")
    scratch = tempfile.TemporaryDirectory()
    _tmp.append(scratch)
    for f in ALL:
        DECODED[f] = decode(os.path.join(SOUND_DIR, f), scratch.name)


def tearDownModule():
    for t in _tmp:
        t.cleanup()


def seam_ratio(x):
    """Jump from the last sample to the first, against the signal's own
    largest ordinary steps (99.9th percentile); seamless stays near 1."""
    steps = np.abs(np.diff(x, axis=1))
    ordinary = np.percentile(steps, 99.9, axis=1) + 1e-9
    return float(np.max(np.abs(x[:, 0] - x[:, -1]) / ordinary))


def rms(x):
    return float(np.sqrt(np.mean(x ** 2)))


class SoundFiles(unittest.TestCase):
    def test_exact_names_and_no_others(self):
        found = {"bgm/" + f for f in os.listdir(os.path.join(SOUND_DIR, "bgm"))}
        found |= {"se/" + f for f in os.listdir(os.path.join(SOUND_DIR, "se"))}
        self.assertEqual(found, set(ALL))
        self.assertEqual(len(ALL), 37)
        # the easily confused characters: full-width two, and 壷 not 壺
        names = os.listdir(os.fsencode(os.path.join(SOUND_DIR, "se")))
        self.assertIn("クリック音２.ogg".encode("utf-8"), names)
        self.assertIn("クリック音3.ogg".encode("utf-8"), names)
        self.assertIn("\u58f7割れる音.ogg".encode("utf-8"), names)
        self.assertNotIn("\u58fa割れる音.ogg".encode("utf-8"), names)

    def test_every_file_decodes_in_its_format_without_clipping(self):
        for f in ALL:
            with self.subTest(f):
                rate, x = DECODED[f]
                self.assertEqual(rate, 44100)
                self.assertEqual(x.shape[0], 2 if f.startswith("bgm/") else 1)
                self.assertGreater(x.shape[1], 0)
                p = np.max(np.abs(x))
                self.assertGreater(p, 0.1, "nearly silent")
                self.assertLess(p, 0.999, "clips")

    def test_one_shots_start_and_end_without_a_click(self):
        for f in ALL:
            if f in LOOPS:
                continue
            with self.subTest(f):
                _, x = DECODED[f]
                # the encoder smears a sharp onset over the first block a
                # little, so the first sample is only near zero, not zero
                self.assertLess(np.max(np.abs(x[:, :1])), 0.06)
                self.assertLess(np.max(np.abs(x[:, -32:])), 0.01)

    def test_loops_are_seamless(self):
        for f in LOOPS:
            with self.subTest(f):
                _, x = DECODED[f]
                self.assertLess(seam_ratio(x), 2.0)
                # no drop or surge of level across the seam (a tail that was
                # not folded back, a fade at either end)
                w = 2205
                ratio = rms(x[:, -w:]) / max(rms(x[:, :w]), 1e-9)
                self.assertTrue(0.5 < ratio < 2.0, f"level across the seam changes {ratio:.2f}x")

    def test_lengths(self):
        for f in MUSIC:
            with self.subTest(f):
                self.assertGreaterEqual(DECODED["bgm/" + f][1].shape[1] / 44100.0, 60.0)
        for f, limit in MAX_LENGTH.items():
            with self.subTest(f):
                self.assertLess(DECODED[f][1].shape[1] / 44100.0, limit)


class MusicLoop(unittest.TestCase):
    def test_notes_ringing_past_the_end_continue_at_the_start(self):
        # a note struck near the end of a two-second loop rings on through
        # the seam: the looped file must carry its ring into its first samples
        n, loop_n, onset = 176400, 88200, 75000
        buf = np.zeros((2, n))
        t = np.arange(n - onset) / 44100.0
        buf[:, onset:] = np.sin(2 * np.pi * 110.0 * t) * np.exp(-t / 0.25)
        out = music.finish_loop(buf, loop_n, np.random.default_rng(1), 0.5, 0.3)
        self.assertEqual(out.shape, (2, loop_n))
        self.assertLess(seam_ratio(out), 2.0)
        w = 441
        ratio = rms(out[:, :w]) / rms(out[:, -w:])
        self.assertTrue(0.7 < ratio < 1.4, f"level across the seam changes {ratio:.2f}x")


class Determinism(unittest.TestCase):
    def test_two_renders_give_identical_bytes(self):
        ids = ["SeFlameLoop", "SeBell", "SeGhostSong", "SeDoor"]
        files = ["se/継続炎音.ogg", "se/鈴の音.ogg", "se/俺たちゃ幽霊.ogg", "se/ドア.ogg"]
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            make_sounds(a, *ids)
            make_sounds(b, *ids)
            for f in files:
                with self.subTest(f):
                    with open(os.path.join(a, "sound", f), "rb") as fa, \
                            open(os.path.join(b, "sound", f), "rb") as fb:
                        self.assertEqual(fa.read(), fb.read())


if __name__ == "__main__":
    unittest.main()
