"""The two music pieces: the scores as data and the instruments that play them.

A score is a list of sections. Each section has a melody line and a chord
line written bar by bar ("|" separates bars): melody notes are "NAME:BEATS"
("r" is a rest), chords are "NAME" (fills the bar) or "NAME:BEATS". The
accompaniment (pad, bass, arpeggios, bells) is derived from the chords by the
arrangement of each piece.

Both pieces loop over the whole file. They are rendered with a few seconds
of extra tail (the last notes ringing on, the reverb), and that tail is
mixed back into the head, so the end flows into the start without a seam;
their last bar is a dominant chord that leads back into the first.
"""
import numpy as np

from synth import (SR, n_of, times, env_ar, fade, place, highpass, lowpass, fm_bell, wavetable,
                   table_osc, reverb_ir, convolve)

NOTE_STEPS = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}


def midi_of(name):
    k = NOTE_STEPS[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        k += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return 69 + k + 12 * (int(rest) - 4)


def freq_of(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


CHORD_QUALITIES = {
    "": (0, 4, 7), "m": (0, 3, 7), "7": (0, 4, 7, 10), "maj7": (0, 4, 7, 11),
    "m7": (0, 3, 7, 10), "m7b5": (0, 3, 6, 10),
}


def chord_of(name):
    """(root pitch class relative to C, intervals) of a chord name like 'Bb' or 'Em7b5'."""
    root = name[0]
    rest = name[1:]
    pc = (NOTE_STEPS[root] + 9) % 12
    if rest[:1] in ("#", "b") and not rest.startswith("b5"):
        pc = (pc + (1 if rest[0] == "#" else -1)) % 12
        rest = rest[1:]
    return pc, CHORD_QUALITIES[rest]


def parse_line(text, beats_per_bar, default_whole_bar):
    """Bars of "NAME:BEATS" tokens -> list of (bar, beat, beats, name)."""
    events = []
    for bar, chunk in enumerate(text.split("|")):
        tokens = chunk.split()
        pos = 0.0
        for i, tok in enumerate(tokens):
            if ":" in tok:
                name, b = tok.split(":")
                beats = float(b)
            elif default_whole_bar and len(tokens) == 1:
                name, beats = tok, float(beats_per_bar)
            else:
                raise ValueError(f"token {tok!r} needs a length")
            events.append((bar, pos, beats, name))
            pos += beats
        if abs(pos - beats_per_bar) > 1e-9:
            raise ValueError(f"bar {bar + 1} of {text[:30]!r}... has {pos} beats")
    return events


def score_events(sections, beats_per_bar):
    """Flattens the sections into absolute melody notes and chords (in beats)."""
    melody, chords = [], []
    bar0 = 0
    for sec in sections:
        mel = parse_line(sec["melody"], beats_per_bar, False)
        chd = parse_line(sec["chords"], beats_per_bar, True)
        bars = max(e[0] for e in chd) + 1
        if max(e[0] for e in mel) + 1 != bars:
            raise ValueError(f"section {sec['name']}: melody and chords differ in length")
        for bar, pos, beats, name in mel:
            if name != "r":
                melody.append(((bar0 + bar) * beats_per_bar + pos, beats, midi_of(name), sec))
        for bar, pos, beats, name in chd:
            chords.append(((bar0 + bar) * beats_per_bar + pos, beats, name, sec, bar))
        bar0 += bars
    return melody, chords, bar0 * beats_per_bar


# ---------------------------------------------------------------- instruments
# Each returns a mono note; the renderer caches them by (instrument, pitch,
# length), since a piece repeats the same few notes many times.

def celesta(f, dur):
    n = n_of(min(dur + 1.6, 3.0))
    t = times(n)
    tau = 1.3 * (523.0 / f) ** 0.5
    out = (np.sin(2 * np.pi * f * t) * np.exp(-t / tau)
           + 0.10 * np.sin(2 * np.pi * 2 * f * t) * np.exp(-t / (tau * 0.4))
           + 0.07 * np.sin(2 * np.pi * 4.2 * f * t) * np.exp(-t / 0.12)
           + 0.03 * np.sin(2 * np.pi * 6.3 * f * t) * np.exp(-t / 0.04))
    out *= np.clip(t / 0.0015, 0, 1)
    return fade(out, 0.0, 0.08)


def music_box(f, dur):
    """A comb tine plucked by a pin: a clear fundamental, a bright second mode
    tuned near the sixth harmonic that dies away fast, and the pin's tick."""
    n = n_of(min(dur + 1.8, 3.0))
    t = times(n)
    tau = 1.2 * (523.0 / f) ** 0.5
    out = np.sin(2 * np.pi * f * t) * np.exp(-t / tau)
    for ratio, a, tau_k in ((2.0, 0.1, tau * 0.3), (5.98, 0.7, 0.3), (16.9, 0.15, 0.06)):
        if ratio * f < 0.45 * SR:
            out += a * np.sin(2 * np.pi * ratio * f * t) * np.exp(-t / tau_k)
    out *= np.clip(t / 0.0008, 0, 1)
    tick = highpass(np.random.default_rng(int(f * 10)).standard_normal(n_of(0.004)), 4000)
    place(out, tick * 0.25 * np.hanning(tick.size), 0)
    return fade(out, 0.0, 0.1)


def glockenspiel(f, dur):
    """A small steel bar: inharmonic bar modes over a long ringing fundamental."""
    n = n_of(2.2)
    t = times(n)
    out = np.zeros(n)
    for ratio, a, tau in ((1.0, 1.0, 0.9), (2.756, 0.3, 0.25), (5.404, 0.12, 0.08),
                          (8.933, 0.05, 0.03)):
        if ratio * f < 0.45 * SR:
            out += a * np.sin(2 * np.pi * ratio * f * t) * np.exp(-t / tau)
    out *= np.clip(t / 0.0005, 0, 1)
    return fade(out, 0.0, 0.2)


def harpsichord(f, dur):
    n = n_of(dur + 0.18)
    t = times(n)
    out = np.zeros(n)
    kmax = int(min(18, 9000.0 / f))
    base_tau = 1.1 * (262.0 / f) ** 0.4
    # harmonic k decays as exp(-t (1 + 0.2 k) / base_tau); the powers and the
    # sines are built by repeated multiplication, which is far cheaper than
    # calling exp and sin for every harmonic
    e0 = np.exp(-t / base_tau)
    e1 = np.exp(-0.2 * t / base_tau)
    # two strings a hair apart in tuning give the instrument its shimmer
    w1 = np.exp(2j * np.pi * f * t)
    w2 = np.exp(2j * np.pi * f * 1.0007 * t + 1j)
    ek, z1, z2 = e0.copy(), np.ones(n, complex), np.ones(n, complex)
    for k in range(1, kmax + 1):
        ek *= e1
        z1 *= w1
        z2 *= w2
        a = abs(np.sin(np.pi * k * 0.13)) / k ** 0.75
        out += a * ek * (z1.imag + 0.6 * z2.imag)
    out *= np.clip(t / 0.001, 0, 1)
    damp = np.clip(1.0 - (t - dur) / 0.15, 0.0, 1.0) ** 2
    out *= np.where(t < dur, 1.0, damp)
    pluck = highpass(np.random.default_rng(int(f * 100)).standard_normal(n_of(0.006)), 2500)
    place(out, pluck * 0.15 * np.hanning(pluck.size), 0)
    return out


def harp(f, dur):
    """A soft pluck for broken chords under a melody, with a little string
    brightness at the start."""
    n = n_of(min(dur + 1.0, 2.0))
    t = times(n)
    out = np.zeros(n)
    for k, a in enumerate((1.0, 0.4, 0.18, 0.1, 0.06, 0.04, 0.025), start=1):
        out += a * np.sin(2 * np.pi * k * f * t) * np.exp(-t / (0.9 / k ** 1.2))
    out *= np.clip(t / 0.003, 0, 1)
    return fade(out, 0.0, 0.1)


def pizzicato(f, dur):
    n = n_of(min(dur, 0.8) + 0.25)
    t = times(n)
    out = np.zeros(n)
    for k in range(1, 9):
        out += np.sin(2 * np.pi * k * f * t) * np.exp(-t / (0.45 / (1.0 + 0.5 * k))) / k ** 1.3
    out *= np.clip(t / 0.004, 0, 1)
    return fade(out, 0.0, 0.08)


def soft_bass(f, dur):
    n = n_of(dur + 0.3)
    t = times(n)
    out = (np.sin(2 * np.pi * f * t) + 0.25 * np.sin(4 * np.pi * f * t)
           + 0.08 * np.sin(6 * np.pi * f * t))
    return out * env_ar(n, 0.02, 0.3, hold=dur, shape=1.5) * np.exp(-t / 2.5)


STRING_TABLE = wavetable([1.0 / k / (1.0 + (k / 6.0) ** 2) for k in range(1, 15)])
AIR_TABLE = wavetable([1.0 / k ** 1.1 for k in range(1, 25)])


def air_pad(f, dur):
    """A breathy, glassy pad: a bright tone whose upper harmonics come and
    go slowly, with a whisper of air around its high partials."""
    n = n_of(dur + 1.2)
    t = times(n)
    tone = table_osc(AIR_TABLE, f * 0.998, n) + table_osc(AIR_TABLE, f * 1.002, n, 0.21)
    shimmer = 0.6 + 0.4 * np.sin(2 * np.pi * 0.7 * t + f)
    bright = highpass(tone, 1800) * shimmer
    hush = highpass(np.random.default_rng(int(f * 10)).standard_normal(n), 3000, order=3)
    out = 0.4 * tone + bright + 0.3 * lowpass(hush, 9000)
    return out * env_ar(n, 0.7, 1.2, hold=dur, shape=1.5)


def _bowed(f, dur, attack, release, vib_depth):
    n = n_of(dur + release)
    t = times(n)
    out = np.zeros(n)
    for i, (det, rate) in enumerate(((0.997, 5.1), (1.0, 5.6), (1.003, 4.7))):
        vib = 1.0 + vib_depth * np.sin(2 * np.pi * rate * t + i) * np.clip(t / 0.6, 0, 1)
        out += table_osc(STRING_TABLE, f * det * vib, n, 0.3 * i)
    return out * env_ar(n, attack, release, hold=dur, shape=1.5)


def strings(f, dur):
    return _bowed(f, dur, 0.4, 0.8, 0.0025)


def violin(f, dur):
    """Strings that speak fast enough to carry a melody."""
    return _bowed(f, dur, 0.07, 0.35, 0.004)


def tremolo(f, dur):
    """Low strings bowed fast and unsettled: the level shivers eight times a second."""
    n = n_of(dur + 0.8)
    t = times(n)
    return strings(f, dur) * (0.65 + 0.35 * np.cos(2 * np.pi * 8.0 * t))


def soft_bell(f, dur):
    n = n_of(3.0)
    out = fm_bell(f, n, ratio=3.5, index=1.2, tau=0.9, index_tau=0.15, attack=0.002)
    out += 0.3 * fm_bell(f * 2.0, n, ratio=1.41, index=0.8, tau=0.4, index_tau=0.1)
    return fade(out, 0.0, 0.2)


# ---------------------------------------------------------------- renderer

class Mixer:
    def __init__(self, n, rng):
        self.buf = np.zeros((2, n))
        self.rng = rng
        self.cache = {}

    def note(self, instr, midi, start_s, dur_s, gain, pan, jitter=0.006):
        key = (instr.__name__, midi, round(dur_s, 3))
        if key not in self.cache:
            self.cache[key] = instr(freq_of(midi), dur_s)
        sig = self.cache[key]
        g = gain * (1.0 + 0.07 * self.rng.standard_normal())
        start = n_of(start_s + jitter * self.rng.random())
        th = (pan + 1.0) * np.pi / 4.0
        place(self.buf[0], sig * g * np.cos(th), start)
        place(self.buf[1], sig * g * np.sin(th), start)


def voicing(chord, low=50):
    """Close-position chord tones from the first root at or above midi `low`."""
    pc, ivs = chord_of(chord)
    root = low + ((pc - low) % 12)
    return [root + i for i in ivs]


def _candidates(chord, low, high):
    """Every close-position inversion of the chord inside [low, high]."""
    pc, ivs = chord_of(chord)
    pcs = [(pc + i) % 12 for i in ivs]
    out = []
    for r in range(len(pcs)):
        order = pcs[r:] + pcs[:r]
        for bottom in range(low, high + 1):
            if bottom % 12 != order[0]:
                continue
            notes = [bottom]
            for p in order[1:]:
                notes.append(notes[-1] + ((p - notes[-1]) % 12 or 12))
            if notes[-1] <= high:
                out.append(notes)
    return out


def lead_voices(chord_names, low, high):
    """Voicings for a chord sequence with smooth voice leading: each chord
    takes the inversion whose notes move least from the previous chord."""
    result = []
    prev = voicing(chord_names[0], low + 2)
    for name in chord_names:
        def cost(c):
            return sum(min(abs(a - b) for b in prev) for a in c) + \
                sum(min(abs(a - b) for a in c) for b in prev)
        best = min(_candidates(name, low, high), key=cost)
        result.append(best)
        prev = best
    return result


def bass_root(chord, low=38):
    pc, _ = chord_of(chord)
    return low + ((pc - low) % 12)


def finish_loop(buf, loop_n, rng, rt60, wet, width=1.0):
    """Reverb, then fold everything past the loop length back onto its head.

    width scales the side signal (left minus right) of the result: below 1
    the piece keeps its stereo picture but loses little on a mono speaker.
    """
    irs = reverb_ir(rt60 * 1.3, rt60, rng, channels=2, dark_fc=3000.0, predelay=0.02)
    # one mono send into two different rooms gives a wide, cheap reverb
    out = buf + wet * convolve(buf[0] + buf[1], irs)[:, : buf.shape[1]]
    tail = out[:, loop_n:]
    looped = out[:, :loop_n].copy()
    looped[:, : tail.shape[1]] += tail
    mid = 0.5 * (looped[0] + looped[1])
    side = 0.5 * width * (looped[0] - looped[1])
    return np.stack([mid + side, mid - side])


# ---------------------------------------------------------------- arrangement
# Each section names its arrangement: which instruments play the tune, how
# the chords are held, how the bass moves, what breaks the chords up, and
# whether a bell marks the phrases. The same tune then sounds different in
# each section, which keeps a long loop from wearing thin.

def _bass_notes(style, name, beats, bpb, low):
    """(beat offset, midi, beats) of the bass under one chord, its root the
    first at or above midi `low`."""
    root = bass_root(name, low)
    fifth = root + chord_of(name)[1][2]
    if style == "walk":
        walk = [root, fifth, root + 12, fifth]
        return [(b, walk[b % 4], 1) for b in range(int(beats))]
    if style == "pulse":
        return [(b, root, 1) for b in range(int(beats))]
    if style == "sway" and beats >= bpb:
        # root held for most of the bar, then its fifth
        return [(0, root, bpb - 1), (bpb - 1, fifth, 1)]
    return [(0, root, beats)]


def _broken_notes(style, name, voices, beats):
    """(beat offset, midi, beats) of a broken-chord figure under one chord."""
    if style == "eighths":
        # the chord in the low register, up and back in eighth notes
        v = voices + [voices[0] + 12]
        order = [v[0], v[2], v[1] + 12, v[3]]
        return [(e * 0.5, order[e % 4] - 12 + 12 * (e % 4 == 2), 0.45) for e in range(int(beats * 2))]
    if style == "ostinato":
        # a restless repeated figure on the root, its octave and the fifth
        root = bass_root(name, 50)
        fifth = root + chord_of(name)[1][2]
        order = [root, root + 12, fifth, root + 12]
        return [(e * 0.5, order[e % 4], 0.4) for e in range(int(beats * 2))]
    if style == "rock":
        # root, fifth and tenth rocking on the beats
        pc, ivs = chord_of(name)
        r = 45 + ((pc - 45) % 12)
        pattern = [r, r + ivs[2], r + ivs[1] + 12]
        return [(b, pattern[b % 3], 1) for b in range(int(beats))]
    if style == "rise":
        # the chord climbing in quarter notes from its low root
        v = voices + [voices[0] + 12]
        return [(b, v[b % len(v)] - 12, 1) for b in range(int(beats))]
    raise ValueError(f"unknown broken-chord style {style}")


def render_piece(score, rng, rt60, wet, width, pad_range):
    beat = 60.0 / score["bpm"]
    bpb = score["beats_per_bar"]
    melody, chords, total_beats = score_events(score["sections"], bpb)
    loop_n = n_of(total_beats * beat)
    mix = Mixer(loop_n + n_of(7.0), rng)
    for at, beats, midi, sec in melody:
        accent = 1.0 if at % bpb == 0 else 0.85
        for instr, gain, shift, pan in sec["lead"]:
            mix.note(instr, midi + shift, at * beat, beats * beat * 0.95, gain * accent, pan)
    leads = lead_voices([c[2] for c in chords], *pad_range)
    for (at, beats, name, sec, _), voices in zip(chords, leads):
        if sec.get("pad"):
            instr, gain = sec["pad"]
            for i, m in enumerate(voices):
                mix.note(instr, m, at * beat, beats * beat, gain,
                         0.3 - 0.6 * i / max(1, len(voices) - 1), jitter=0.0)
        if sec.get("bass"):
            style, instr, gain, low = sec["bass"]
            for off, m, length in _bass_notes(style, name, beats, bpb, low):
                mix.note(instr, m, (at + off) * beat, length * beat,
                         gain if off == 0 else gain * 0.75, -0.05)
        if sec.get("broken"):
            style, instr, gain, pan = sec["broken"]
            for off, m, length in _broken_notes(style, name, voices, beats):
                mix.note(instr, m, (at + off) * beat, length * beat, gain, pan)
        if sec.get("bell") and at % (4 * bpb) == 0:
            # a bell two octaves up at the start of every four-bar phrase
            instr, gain = sec["bell"]
            mix.note(instr, voices[min(2, len(voices) - 1)] + 24, at * beat, 2.0, gain, 0.25)
        if sec.get("twinkle") and at % (2 * bpb) == bpb:
            # a star twinkling high above on the last beat of every other bar
            instr, gain = sec["twinkle"]
            top = voices[-1] + 24 + (12 if voices[-1] < 64 else 0)
            mix.note(instr, top, (at + bpb - 1) * beat, beat, gain, -0.2)
            mix.note(instr, top - 5 if at % (4 * bpb) == bpb else top + 2, (at + bpb - 0.5) * beat,
                     beat, gain * 0.6, 0.2)
    return finish_loop(mix.buf, loop_n, rng, rt60, wet, width)


# ---------------------------------------------------------------- 外へ (title)

_MB = (music_box, 0.5, 0, -0.1)
TITLE = {
    "bpm": 80.0,
    "beats_per_bar": 3,
    "sections": [
        {"name": "A",
         "melody": "E5:1 A4:1 C5:1 | F5:2 E5:1 | D5:1 F5:1 A5:1 | G#5:2 E5:1 |"
                   "A5:1.5 G5:0.5 E5:1 | F5:1.5 E5:0.5 C5:1 | D5:1 B4:1 G#4:1 | A4:3",
         "chords": "Am | F | Dm | E | Am | F | Dm:1 E:2 | Am",
         "lead": [_MB], "pad": (air_pad, 0.05), "bass": ("long", soft_bass, 0.28, 33)},
        {"name": "A2",
         "melody": "C6:1 B5:1 A5:1 | A5:2 G5:0.5 F5:0.5 | F5:1 E5:1 D5:1 | E5:2 B4:1 |"
                   "C5:1 E5:1 A5:1 | C6:2 A5:1 | B5:1.5 G#5:0.5 E5:1 | A5:2 r:1",
         "chords": "Am | F | Dm | E | Am | F | E | Am",
         "lead": [_MB], "pad": (air_pad, 0.07), "bass": ("sway", soft_bass, 0.28, 33),
         "broken": ("rock", harp, 0.12, 0.35), "twinkle": (glockenspiel, 0.05)},
        {"name": "B",
         "melody": "C5:1 F5:1 A5:1 | B5:1.5 A5:0.5 G5:1 | G5:1 E5:1 B4:1 | C5:2 E5:1 |"
                   "F5:1 A5:1 D6:1 | D6:1.5 C6:0.5 B5:1 | C6:1 G5:1 E5:1 | G#4:1 B4:1 D5:1",
         "chords": "F | G | Em | Am | Dm | G | C | E7",
         "lead": [(music_box, 0.45, 0, -0.1), (celesta, 0.2, -12, 0.2)],
         "pad": (air_pad, 0.07), "bass": ("sway", soft_bass, 0.28, 33),
         "broken": ("rock", harp, 0.12, 0.35), "twinkle": (glockenspiel, 0.05)},
        {"name": "C",
         "melody": "A5:1 C6:1 F6:1 | E6:1.5 D6:0.5 B5:1 | C6:1 G5:1 E5:1 | A5:2 C6:1 |"
                   "D6:1 F6:1 A6:1 | G6:1.5 F6:0.5 D6:1 | E6:1 C6:1 A5:1 | G#5:1 B5:1 D6:1",
         "chords": "F | G | C | Am | Dm | G | C:2 Am:1 | E7",
         "lead": [(glockenspiel, 0.3, 0, 0.15), (music_box, 0.3, -12, -0.15)],
         "pad": (air_pad, 0.08), "bass": ("long", soft_bass, 0.28, 33),
         "broken": ("rock", harp, 0.1, 0.35), "twinkle": (glockenspiel, 0.04)},
        {"name": "A3",
         "melody": "E5:1 A4:1 C5:1 | F5:2 E5:1 | D5:1 F5:1 A5:1 | G#5:2 E5:1 |"
                   "A5:1 C6:1 B5:0.5 A5:0.5 | A5:1.5 G5:0.5 F5:1 | D5:1 F5:1 A5:1 | G#4:1 B4:1 D5:1",
         "chords": "Am | F | Dm | E | Am | F | Dm | E7",
         "lead": [_MB, (celesta, 0.18, -12, 0.3)], "pad": (air_pad, 0.08),
         "bass": ("sway", soft_bass, 0.28, 33), "broken": ("rock", harp, 0.12, 0.35),
         "twinkle": (glockenspiel, 0.05)},
    ],
}


def render_title(rng):
    return render_piece(TITLE, rng, rt60=2.4, wet=0.22, width=0.6, pad_range=(52, 70))


# ---------------------------------------------------------------- 貴方と私とお星様 (story)
# About three minutes of music for an hour in the house: the theme on the
# harpsichord, a quiet music-box nocturne, a restless passage in the low
# strings, a breath of almost nothing, a hopeful turn to the major on the
# violins, and the theme once more in full.

_HARPSICHORD = (harpsichord, 0.30, 0, 0.1)
_WALK = ("walk", pizzicato, 0.42, 36)
STORY = {
    "bpm": 100.0,
    "beats_per_bar": 4,
    "sections": [
        {"name": "A",
         "melody": "D5:0.5 F5:0.5 A5:1 G5:0.5 F5:0.5 E5:0.5 F5:0.5 | E5:1.5 G5:0.5 C5:1 E5:1 |"
                   "D5:0.5 F5:0.5 Bb5:1 A5:0.5 G5:0.5 F5:0.5 D5:0.5 | C#5:2 E5:1 A4:1 |"
                   "A5:1.5 G5:0.5 F5:1 D5:1 | G5:1.5 F5:0.5 E5:1 C5:1 | D5:1 F5:1 E5:1 C#5:1 |"
                   "D5:3 r:1",
         "chords": "Dm | C | Bb | A | Dm | C | Bb:2 A7:2 | Dm",
         "lead": [_HARPSICHORD], "pad": (strings, 0.045), "bass": _WALK,
         "bell": (soft_bell, 0.07)},
        {"name": "A2",
         "melody": "F5:0.5 A5:0.5 D6:1 C6:0.5 A5:0.5 F5:1 | E5:0.5 G5:0.5 C6:1 Bb5:0.5 G5:0.5 E5:1 |"
                   "D5:0.5 F5:0.5 Bb5:1.5 A5:0.5 G5:1 | A5:2 E5:1 C#5:1 |"
                   "Bb5:1.5 A5:0.5 G5:1 D5:1 | A5:1.5 G5:0.5 F5:1 C5:1 | G5:1 Bb4:1 C#5:1 E5:1 |"
                   "D5:4",
         "chords": "Dm | C7 | Bb | A | Gm | F | Em7b5:2 A7:2 | Dm",
         "lead": [_HARPSICHORD], "pad": (strings, 0.06), "bass": _WALK,
         "bell": (soft_bell, 0.07)},
        {"name": "B",
         "melody": "C5:1 F5:1 A5:1.5 G5:0.5 | E5:1 A5:1 C6:1.5 B5:0.5 | Bb5:1.5 A5:0.5 G5:1 F5:1 |"
                   "A5:3 r:1 | G5:1 Bb5:1 D6:1.5 C6:0.5 | C6:1 G5:1 E5:1.5 F5:0.5 |"
                   "F5:1 A5:0.5 G5:0.5 F5:1 C5:1 | E5:1 G5:1 C#5:1 A4:1",
         "chords": "F | Am | Bb | F | Gm | C | F | A7",
         "lead": [_HARPSICHORD], "pad": (strings, 0.06), "bass": _WALK,
         "broken": ("eighths", harpsichord, 0.08, -0.3), "bell": (soft_bell, 0.07)},
        {"name": "A3",
         "melody": "D5:0.5 F5:0.5 A5:1 G5:0.5 F5:0.5 E5:0.5 F5:0.5 | E5:1.5 G5:0.5 C5:1 E5:1 |"
                   "D5:0.5 F5:0.5 Bb5:1 A5:0.5 G5:0.5 F5:0.5 D5:0.5 | C#5:2 E5:1 A4:1 |"
                   "A5:1.5 G5:0.5 F5:1 D5:1 | G5:1.5 F5:0.5 E5:1 C5:1 | F5:1 D5:1 Bb4:1 D5:1 |"
                   "E5:1 G5:1 C#5:1 A4:0.5 C#5:0.5",
         "chords": "Dm | C | Bb | A | Dm | C | Bb | A7",
         "lead": [_HARPSICHORD], "pad": (strings, 0.06), "bass": _WALK,
         "bell": (soft_bell, 0.07)},
        {"name": "nocturne",
         "melody": "D6:2 C6:1 Bb5:1 | A5:3 F5:1 | G5:1.5 A5:0.5 Bb5:1 D6:1 | C6:3 r:1 |"
                   "D6:2 F6:1 D6:1 | C6:3 A5:1 | Bb5:1.5 C6:0.5 G5:1 Eb5:1 | F5:4 |"
                   "G5:1 Bb5:1 D6:2 | Eb6:1.5 D6:0.5 C6:2 | D6:1 Bb5:1 F5:2 | A5:2 C6:2 |"
                   "Bb5:1.5 A5:0.5 G5:2 | Eb5:1 G5:1 C6:2 | Bb5:2 G5:2 | A5:2 E5:1 C#5:1",
         "chords": "Bb | F | Gm | Eb | Bb | F | Eb | F | Gm | Eb | Bb | F | Gm | Cm | Eb | A7",
         "lead": [(music_box, 0.26, 0, -0.1)], "pad": (strings, 0.03),
         "bass": ("long", soft_bass, 0.17, 33), "broken": ("rise", harp, 0.07, 0.3)},
        {"name": "unrest",
         "melody": "D4:1.5 E4:0.5 F4:1 A4:1 | Bb4:2 A4:1 F4:1 | G4:1.5 A4:0.5 Bb4:1 D5:1 |"
                   "C#5:3 r:1 | D5:1 F5:1 E5:1 D5:1 | Eb5:2 D5:1 Bb4:1 | G4:1 Bb4:1 A4:1 C#5:1 |"
                   "D5:3 r:1",
         "chords": "Dm | Bb | Gm | A | Dm | Eb | Gm:2 A7:2 | Dm",
         "lead": [(violin, 0.17, 0, 0.1)], "pad": (tremolo, 0.06),
         "bass": ("pulse", pizzicato, 0.42, 36), "broken": ("ostinato", harpsichord, 0.09, -0.3)},
        {"name": "breath",
         "melody": "D6:3 r:1 | F5:2 Bb5:2 | A5:4 | E5:2 C6:2 |"
                   "D6:1 C6:1 A5:2 | Bb5:2 F5:2 | G5:1 Bb5:1 D6:2 | E6:2 C6:1 Bb5:1",
         "chords": "Bbmaj7 | Gm7 | Dm | Am | Bbmaj7 | Gm7 | Gm | C7",
         "lead": [(celesta, 0.22, 0, -0.1)], "pad": (strings, 0.04),
         "bass": ("long", soft_bass, 0.2, 33)},
        {"name": "hope",
         "melody": "A5:1.5 G5:0.5 F5:1 C6:1 | C6:1.5 Bb5:0.5 G5:1 E5:1 | F5:1 A5:1 D6:1.5 C6:0.5 |"
                   "Bb5:2 D5:1 F5:1 | A5:1 C6:1 F6:1.5 E6:0.5 | E6:1 D6:0.5 C6:0.5 G5:2 |"
                   "F5:1 Bb5:1 E5:1 G5:1 | A5:1 E5:1 G5:1 C#5:1",
         "chords": "F | C | Dm | Bb | F | C | Bb:2 C:2 | A7",
         "lead": [(violin, 0.12, 0, 0.05), (harpsichord, 0.12, -12, 0.2)],
         "pad": (strings, 0.05), "bass": _WALK, "broken": ("rock", harp, 0.08, -0.3),
         "bell": (soft_bell, 0.07)},
        {"name": "A4",
         "melody": "F5:0.5 A5:0.5 D6:1 C6:0.5 A5:0.5 F5:1 | E5:0.5 G5:0.5 C6:1 Bb5:0.5 G5:0.5 E5:1 |"
                   "D5:0.5 F5:0.5 Bb5:1.5 A5:0.5 G5:1 | A5:2 E5:1 C#5:1 |"
                   "Bb5:1.5 A5:0.5 G5:1 D5:1 | A5:1.5 G5:0.5 F5:1 C5:1 | G5:1 Bb4:1 C#5:1 E5:1 |"
                   "D5:1 C#5:1 E5:1 A4:1",
         "chords": "Dm | C7 | Bb | A | Gm | F | Em7b5:2 A7:2 | A7",
         "lead": [_HARPSICHORD, (violin, 0.06, -12, -0.1)], "pad": (strings, 0.06),
         "bass": _WALK, "broken": ("eighths", harpsichord, 0.07, -0.3),
         "bell": (soft_bell, 0.07)},
    ],
}


def render_story(rng):
    return render_piece(STORY, rng, rt60=2.0, wet=0.2, width=0.5, pad_range=(53, 72))
