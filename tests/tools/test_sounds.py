#!/usr/bin/env python3
"""Checks the sounds made by tools/sfx/make_sounds.py.

Reads the built data folder named by VSP_DATA_DIR; if it is missing or
incomplete, makes the sounds into a temporary folder first. Run from the
repository root.

Everything is measured on the decoded Ogg files the game ships: lengths,
band energy, the stereo balance of the music, and the loudness of every
sound against the music and against each other (tools/sfx/meter.py).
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

import make_sounds as sound_step  # noqa: E402
import meter  # noqa: E402
import music  # noqa: E402

STORY, TITLE = "bgm/貴方と私とお星様.ogg", "bgm/外へ.ogg"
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

# Groups for the levelling. Menu and talk sounds, and the small cue of a
# ghost losing track, are heard all the time and sit under the music; the
# footsteps lower still. Alarms and dangers must stand out above it.
QUIET_CUES = ["se/クリック音.ogg", "se/クリック音\uff12.ogg", "se/クリック音3.ogg", "se/クリック音4.ogg",
              "se/キャンセル音.ogg", "se/会話クリック音.ogg", "se/メモ入手音.ogg", "se/疑問音.ogg"]
FOOTSTEPS = ["se/絨毯足音.ogg", "se/床足音革靴.ogg", "se/地下足音革靴.ogg"]
ALARMS = ["se/気付いた時の音.ogg", "se/付着音.ogg", "se/拳銃音.ogg", "se/ドアロック音.ogg", "se/死亡音.ogg"]
DANGER_LOOPS = ["se/つり天井音.ogg", "se/継続炎音.ogg"]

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


def loudness(f):
    return meter.loudness(DECODED[f][1], f in LOOPS)


def seconds(f):
    return DECODED[f][1].shape[1] / 44100.0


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
                # the quietest cues peak far below full scale by design; the
                # ceiling keeps a little room for the decoder's overshoot
                p = meter.peak_db(x)
                self.assertGreater(p, -30.0, "nearly silent")
                self.assertLess(p, -0.4, "too near full scale")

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
        # the story music plays for about an hour: at least three minutes
        # before it comes round again
        self.assertGreaterEqual(seconds(STORY), 180.0)
        self.assertGreaterEqual(seconds(TITLE), 60.0)
        for f, limit in MAX_LENGTH.items():
            with self.subTest(f):
                self.assertLess(seconds(f), limit)


class Meter(unittest.TestCase):
    def test_readings_of_known_signals(self):
        def tone(freq, amp=0.1, secs=1.0):
            return amp * np.sin(2 * np.pi * freq * np.arange(int(secs * 44100)) / 44100.0)
        one_k = tone(1000.0)
        cases = [
            ("1 kHz sine at -20 dBFS", one_k, -20.0, 0.1),
            ("the same in both stereo channels", np.stack([one_k, one_k]), -20.0, 0.1),
            ("half as long as the window", tone(1000.0, secs=0.05), -23.0, 0.1),
            ("4 kHz: the ear's sensitive band counts more", tone(4000.0), -16.7, 0.3),
            ("40 Hz: deep bass counts less", tone(40.0), -26.3, 0.5),
        ]
        for name, x, expected, tol in cases:
            with self.subTest(name):
                self.assertAlmostEqual(meter.loudness(x), expected, delta=tol)
        # a loop reads its typical level, a one-shot its loudest moment
        swell = np.concatenate([tone(1000.0, 0.01, 1.0), tone(1000.0, 0.1, 0.5)])
        self.assertAlmostEqual(meter.loudness(swell), -20.0, delta=0.1)
        self.assertAlmostEqual(meter.loudness(swell, loops=True), -40.0, delta=0.1)

    def test_band_and_stereo_measures(self):
        t = np.arange(44100) / 44100.0
        low, high = np.sin(2 * np.pi * 100.0 * t), np.sin(2 * np.pi * 3000.0 * t)
        self.assertGreater(meter.band_fraction(low, 0, 150), 0.99)
        self.assertAlmostEqual(meter.band_fraction(low + high, 2000, 22050), 0.5, delta=0.01)
        self.assertLess(meter.side_to_mid_db(np.stack([low, low])), -100.0)
        self.assertAlmostEqual(meter.side_to_mid_db(np.stack([low, np.zeros_like(low)])), 0.0, delta=0.01)
        self.assertAlmostEqual(meter.side_to_mid_db(np.stack([low, 0.5 * low])), -9.5, delta=0.1)


class Music(unittest.TestCase):
    def test_both_pieces_are_bright_enough(self):
        # a title theme with nothing above 2 kHz sounds dull through any speaker
        for f in (STORY, TITLE):
            with self.subTest(f):
                self.assertGreater(meter.band_fraction(DECODED[f][1], 2000, 22050), 0.03)

    def test_mono_safe(self):
        # the side signal clearly under the mid: little cancels on one speaker
        for f in (STORY, TITLE):
            with self.subTest(f):
                self.assertLess(meter.side_to_mid_db(DECODED[f][1]), -9.0)

    def test_story_music_has_contrasting_sections(self):
        # the level and the brightness of ten-second stretches differ across
        # the piece: quiet passages and full ones, dark and bright
        x = DECODED[STORY][1]
        block = 441000
        parts = [x[:, i:i + block] for i in range(0, x.shape[1] - block + 1, block)]
        levels = [np.median(meter.short_levels(p)) for p in parts]
        bright = [meter.band_fraction(p, 2000, 22050) for p in parts]
        self.assertGreater(max(levels) - min(levels), 3.0)
        self.assertGreater(max(bright) / min(bright), 3.0)


class Levels(unittest.TestCase):
    def test_each_file_is_at_its_level(self):
        # what the sound step asked for survives encoding
        for sid, rel, _, _, target in sound_step.SOUNDS:
            f = rel[len("sound/"):]
            with self.subTest(sid):
                self.assertAlmostEqual(loudness(f), target, delta=1.0)

    def test_groups_against_the_music_and_each_other(self):
        music_low = min(loudness(STORY), loudness(TITLE))
        music_high = max(loudness(STORY), loudness(TITLE))
        self.assertLess(music_high - music_low, 1.0, "title and story music at different levels")
        for f in QUIET_CUES:
            with self.subTest(f):
                self.assertLess(loudness(f), music_low - 2.0, "a menu or talk cue over the music")
        for f in FOOTSTEPS:
            with self.subTest(f):
                self.assertLess(loudness(f), music_low - 5.0, "footsteps not in the background")
        for f in ALARMS:
            with self.subTest(f):
                self.assertGreater(loudness(f), music_high + 3.0, "an alarm does not stand out")
        for f in DANGER_LOOPS:
            with self.subTest(f):
                self.assertGreater(loudness(f), music_high + 1.0, "a danger drowned by the music")
        self.assertGreater(min(loudness(f) for f in ALARMS), max(loudness(f) for f in QUIET_CUES) + 6.0)

    def test_turret_shot_is_crisp(self):
        # a shot, not a thud: little energy below 150 Hz, most of it in the
        # first tenth of a second, and near full level right at the onset
        x = DECODED["se/拳銃音.ogg"][1][0]
        self.assertLess(meter.band_fraction(x, 0, 150), 0.1)
        a = np.abs(x)
        onset = int(np.argmax(a > 0.1 * a.max()))
        rise = int(np.argmax(a > 0.7 * a.max())) - onset
        self.assertLess(rise / 44.1, 3.0, "attack slower than 3 ms")
        energy = np.cumsum(x ** 2)
        self.assertGreater(energy[onset + 4410] / energy[-1], 0.8)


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
