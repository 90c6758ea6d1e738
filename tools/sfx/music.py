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

from synth import (SR, n_of, times, env_exp, env_ar, fade, place, peak, noise, highpass,
                   lowpass, fm_bell, wavetable, table_osc, reverb_ir, convolve, db)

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
    """A soft, dark pluck for broken chords under a melody."""
    n = n_of(min(dur + 1.0, 2.0))
    t = times(n)
    out = np.zeros(n)
    for k, a in enumerate((1.0, 0.35, 0.12, 0.05), start=1):
        out += a * np.sin(2 * np.pi * k * f * t) * np.exp(-t / (0.9 / k))
    out *= np.clip(t / 0.004, 0, 1)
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


PAD_TABLE = wavetable([1.0 / k ** 1.8 for k in range(1, 11)])
STRING_TABLE = wavetable([1.0 / k / (1.0 + (k / 6.0) ** 2) for k in range(1, 15)])


def pad(f, dur):
    n = n_of(dur + 1.0)
    out = table_osc(PAD_TABLE, f * 0.9985, n) + table_osc(PAD_TABLE, f * 1.0015, n, 0.37)
    return out * env_ar(n, 0.5, 1.0, hold=dur, shape=1.5)


def strings(f, dur):
    n = n_of(dur + 0.8)
    t = times(n)
    out = np.zeros(n)
    for i, (det, rate) in enumerate(((0.997, 5.1), (1.0, 5.6), (1.003, 4.7))):
        vib = 1.0 + 0.0025 * np.sin(2 * np.pi * rate * t + i) * np.clip(t / 0.6, 0, 1)
        out += table_osc(STRING_TABLE, f * det * vib, n, 0.3 * i)
    return out * env_ar(n, 0.4, 0.8, hold=dur, shape=1.5)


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


def finish_loop(buf, loop_n, rng, rt60, wet):
    """Reverb, then fold everything past the loop length back onto its head."""
    irs = reverb_ir(rt60 * 1.3, rt60, rng, channels=2, dark_fc=3000.0, predelay=0.02)
    # one mono send into two different rooms gives a wide, cheap reverb
    out = buf + wet * convolve(buf[0] + buf[1], irs)[:, : buf.shape[1]]
    tail = out[:, loop_n:]
    looped = out[:, :loop_n].copy()
    looped[:, : tail.shape[1]] += tail
    return looped


# ---------------------------------------------------------------- 外へ (title)

TITLE = {
    "bpm": 80.0,
    "beats_per_bar": 3,
    "sections": [
        {"name": "A",
         "melody": "E5:1 A4:1 C5:1 | F5:2 E5:1 | D5:1 F5:1 A5:1 | G#5:2 E5:1 |"
                   "A5:1.5 G5:0.5 E5:1 | F5:1.5 E5:0.5 C5:1 | D5:1 B4:1 G#4:1 | A4:3",
         "chords": "Am | F | Dm | E | Am | F | Dm:1 E:2 | Am"},
        {"name": "A2",
         "melody": "C6:1 B5:1 A5:1 | A5:2 G5:0.5 F5:0.5 | F5:1 E5:1 D5:1 | E5:2 B4:1 |"
                   "C5:1 E5:1 A5:1 | C6:2 A5:1 | B5:1.5 G#5:0.5 E5:1 | A5:2 r:1",
         "chords": "Am | F | Dm | E | Am | F | E | Am"},
        {"name": "B",
         "melody": "C5:1 F5:1 A5:1 | B5:1.5 A5:0.5 G5:1 | G5:1 E5:1 B4:1 | C5:2 E5:1 |"
                   "F5:1 A5:1 D6:1 | D6:1.5 C6:0.5 B5:1 | C6:1 G5:1 E5:1 | G#4:1 B4:1 D5:1",
         "chords": "F | G | Em | Am | Dm | G | C | E7"},
        {"name": "A3",
         "melody": "E5:1 A4:1 C5:1 | F5:2 E5:1 | D5:1 F5:1 A5:1 | G#5:2 E5:1 |"
                   "A5:1 C6:1 B5:0.5 A5:0.5 | A5:1.5 G5:0.5 F5:1 | D5:1 F5:1 A5:1 | G#4:1 B4:1 D5:1",
         "chords": "Am | F | Dm | E | Am | F | Dm | E7"},
    ],
}


def render_title(rng):
    beat = 60.0 / TITLE["bpm"]
    bpb = TITLE["beats_per_bar"]
    melody, chords, total_beats = score_events(TITLE["sections"], bpb)
    loop_n = n_of(total_beats * beat)
    mix = Mixer(loop_n + n_of(7.0), rng)
    for at, beats, midi, sec in melody:
        accent = 1.0 if at % bpb == 0 else 0.85
        mix.note(celesta, midi, at * beat, beats * beat, 0.55 * accent, -0.15)
        if sec["name"] == "A3":
            mix.note(celesta, midi - 12, at * beat + 0.01, beats * beat, 0.18, 0.3)
    leads = lead_voices([c[2] for c in chords], 52, 70)
    for (at, beats, name, sec, bar), voices in zip(chords, leads):
        full = sec["name"] != "A"
        for i, m in enumerate(voices):
            mix.note(pad, m, at * beat, beats * beat, 0.09 if full else 0.07,
                     -0.6 + 1.2 * i / max(1, len(voices) - 1), jitter=0.0)
        root = bass_root(name, 33)
        if full and beats >= bpb:
            mix.note(soft_bass, root, at * beat, 2 * beat, 0.32, 0.0)
            mix.note(soft_bass, root + chord_of(name)[1][2], (at + 2) * beat, beat, 0.22, 0.0)
        else:
            mix.note(soft_bass, root, at * beat, beats * beat, 0.32, 0.0)
        if full:
            # a gentle rocking accompaniment in the harp: root, fifth, tenth
            pc, ivs = chord_of(name)
            r = 45 + ((pc - 45) % 12)
            pattern = [r, r + ivs[2], r + ivs[1] + 12]
            for b in range(int(beats)):
                mix.note(harp, pattern[b % 3], (at + b) * beat, beat, 0.12, 0.45)
    return finish_loop(mix.buf, loop_n, rng, 2.4, 0.22)


# ---------------------------------------------------------------- 貴方と私とお星様 (story)

STORY = {
    "bpm": 100.0,
    "beats_per_bar": 4,
    "sections": [
        {"name": "A",
         "melody": "D5:0.5 F5:0.5 A5:1 G5:0.5 F5:0.5 E5:0.5 F5:0.5 | E5:1.5 G5:0.5 C5:1 E5:1 |"
                   "D5:0.5 F5:0.5 Bb5:1 A5:0.5 G5:0.5 F5:0.5 D5:0.5 | C#5:2 E5:1 A4:1 |"
                   "A5:1.5 G5:0.5 F5:1 D5:1 | G5:1.5 F5:0.5 E5:1 C5:1 | D5:1 F5:1 E5:1 C#5:1 |"
                   "D5:3 r:1",
         "chords": "Dm | C | Bb | A | Dm | C | Bb:2 A7:2 | Dm"},
        {"name": "A2",
         "melody": "F5:0.5 A5:0.5 D6:1 C6:0.5 A5:0.5 F5:1 | E5:0.5 G5:0.5 C6:1 Bb5:0.5 G5:0.5 E5:1 |"
                   "D5:0.5 F5:0.5 Bb5:1.5 A5:0.5 G5:1 | A5:2 E5:1 C#5:1 |"
                   "Bb5:1.5 A5:0.5 G5:1 D5:1 | A5:1.5 G5:0.5 F5:1 C5:1 | G5:1 Bb4:1 C#5:1 E5:1 |"
                   "D5:4",
         "chords": "Dm | C7 | Bb | A | Gm | F | Em7b5:2 A7:2 | Dm"},
        {"name": "B",
         "melody": "C5:1 F5:1 A5:1.5 G5:0.5 | E5:1 A5:1 C6:1.5 B5:0.5 | Bb5:1.5 A5:0.5 G5:1 F5:1 |"
                   "A5:3 r:1 | G5:1 Bb5:1 D6:1.5 C6:0.5 | C6:1 G5:1 E5:1.5 F5:0.5 |"
                   "F5:1 A5:0.5 G5:0.5 F5:1 C5:1 | E5:1 G5:1 C#5:1 A4:1",
         "chords": "F | Am | Bb | F | Gm | C | F | A7"},
        {"name": "A3",
         "melody": "D5:0.5 F5:0.5 A5:1 G5:0.5 F5:0.5 E5:0.5 F5:0.5 | E5:1.5 G5:0.5 C5:1 E5:1 |"
                   "D5:0.5 F5:0.5 Bb5:1 A5:0.5 G5:0.5 F5:0.5 D5:0.5 | C#5:2 E5:1 A4:1 |"
                   "A5:1.5 G5:0.5 F5:1 D5:1 | G5:1.5 F5:0.5 E5:1 C5:1 | F5:1 D5:1 Bb4:1 D5:1 |"
                   "E5:1 G5:1 C#5:1 A4:0.5 C#5:0.5",
         "chords": "Dm | C | Bb | A | Dm | C | Bb | A7"},
    ],
}


def render_story(rng):
    beat = 60.0 / STORY["bpm"]
    bpb = STORY["beats_per_bar"]
    melody, chords, total_beats = score_events(STORY["sections"], bpb)
    loop_n = n_of(total_beats * beat)
    mix = Mixer(loop_n + n_of(7.0), rng)
    for at, beats, midi, sec in melody:
        accent = 1.0 if at % 2 == 0 else 0.82
        mix.note(harpsichord, midi, at * beat, beats * beat * 0.92, 0.30 * accent, 0.1)
    leads = lead_voices([c[2] for c in chords], 53, 72)
    for (at, beats, name, sec, bar), voices in zip(chords, leads):
        quiet = sec["name"] == "A"
        for i, m in enumerate(voices):
            mix.note(strings, m, at * beat, beats * beat, 0.045 if quiet else 0.06,
                     0.5 - 1.0 * i / max(1, len(voices) - 1), jitter=0.0)
        root = bass_root(name, 36)
        fifth = root + chord_of(name)[1][2]
        walk = [root, fifth, root + 12, fifth]
        for b in range(int(beats)):
            mix.note(pizzicato, walk[b % 4], (at + b) * beat, beat, 0.42 if b == 0 else 0.3,
                     -0.1)
        if sec["name"] == "B":
            # broken chords in the harpsichord's low register under the tune
            arp = [voices[0], voices[-1] if len(voices) < 4 else voices[2], voices[1] + 12,
                   voices[2] if len(voices) < 4 else voices[3]]
            for e in range(int(beats * 2)):
                mix.note(harpsichord, arp[e % 4] - 12 + 12 * (e % 4 == 2), (at + e * 0.5) * beat,
                         0.45 * beat, 0.08, -0.45)
        if at % (4 * bpb) == 0:
            # a soft bell at the start of every four-bar phrase
            top = voices[2] + 24 if len(voices) > 2 else voices[0] + 24
            mix.note(soft_bell, top, at * beat, 2.0, 0.07, 0.5)
    return finish_loop(mix.buf, loop_n, rng, 2.0, 0.2)
