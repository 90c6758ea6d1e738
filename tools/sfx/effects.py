"""The game's sound effects, one function per sound.

Each function takes a seeded random generator and returns a mono float
signal at 44.1 kHz; make_sounds.py normalises, fades and encodes it. Loops
are built to repeat exactly over their length: their noise is made periodic
in the Fourier domain and every modulation completes whole cycles.
"""
import numpy as np

from synth import (SR, n_of, times, glide, sine, env_exp, env_ar, fade, place, norm,
                   noise, periodic_noise, lowpass, highpass, bandpass, bp, lp, modal, fm_bell,
                   moving_noise, formant_voice, vowel_track, reverb, echo, convolve, table_osc,
                   wavetable, phase_of)


def _note(name):
    """Frequency of a note name such as 'A4', 'C#5' or 'Bb3'."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}
    k = steps[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        k += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    octave = int(rest)
    return 440.0 * 2.0 ** ((k + 12 * (octave - 4)) / 12.0)


def _mix(n, *parts):
    out = np.zeros(n)
    for sig, start in parts:
        place(out, sig, start)
    return out


def _tone(freq, dur, tau, harmonics=(1.0,), attack=0.002):
    n = n_of(dur)
    ph = phase_of(freq, n)
    s = sum(a * np.sin((k + 1) * ph) for k, a in enumerate(harmonics))
    return s * env_exp(n, tau, attack)


def _click(rng, dur, lo, hi, tau):
    n = n_of(dur)
    return bandpass(noise(n, rng), lo, hi) * env_exp(n, tau, 0.0003)


# ------------------------------------------------------------------ menu

def cursor(rng):
    # a soft, high tick: a damped sine with a whisper of noise on the edge
    n = n_of(0.045)
    s = sine(glide(2600.0, 2350.0, n), n) * env_exp(n, 0.009, 0.0015)
    return s + 0.15 * _click(rng, 0.045, 3000, 8000, 0.002)


def decide(rng):
    # two rising chime notes, brighter than the cursor
    n = n_of(0.14)
    a = fm_bell(_note("G6"), n, ratio=2.0, index=1.2, tau=0.05, index_tau=0.02)
    b = fm_bell(_note("D7"), n_of(0.1), ratio=2.0, index=1.0, tau=0.04, index_tau=0.02)
    return _mix(n, (a * 0.8, 0), (b, n_of(0.035)))


def open_menu(rng):
    # a round "pop": a sine that springs upwards, with a little body
    n = n_of(0.13)
    f = glide(420.0, 1050.0, n, curve=0.35)
    s = sine(f, n) * env_exp(n, 0.035, 0.002)
    s += 0.3 * sine(f * 2.0, n) * env_exp(n, 0.015, 0.002)
    return s


def adjust(rng):
    # a short woody tick, lower and hollower than the cursor
    s = _tone(1250.0, 0.05, 0.010, harmonics=(1.0, 0.0, 0.3, 0.0, 0.12))
    return s + 0.1 * _click(rng, 0.05, 1500, 5000, 0.002)


def cancel(rng):
    # descending two-step blip with a hollow (odd harmonic) timbre
    n = n_of(0.16)
    h = (1.0, 0.0, 0.25, 0.0, 0.08)
    a = _tone(_note("A5"), 0.07, 0.04, h)
    b = _tone(_note("D5"), 0.11, 0.045, h)
    return _mix(n, (a, 0), (b * 0.9, n_of(0.05)))


def talk_click(rng):
    # a soft blip for text advancing: short sine with a tiny upward flick
    n = n_of(0.06)
    s = sine(glide(900.0, 1150.0, n, 0.3), n) * env_exp(n, 0.014, 0.002)
    return s + 0.2 * sine(2300.0, n) * env_exp(n, 0.005, 0.001)


# ------------------------------------------------------------------ doors and steps

def _wood_knock(n, base=1.0, tau=0.06):
    return modal(n, [(180 * base, 1.0, tau * 1.2), (412 * base, 0.7, tau),
                     (737 * base, 0.45, tau * 0.7), (1150 * base, 0.3, tau * 0.5),
                     (1760 * base, 0.15, tau * 0.3)])


def door(rng):
    total = n_of(0.75)
    # creak: stick-slip pulses at a wandering rate through wooden resonances
    cn = n_of(0.42)
    rate = 38.0 + 22.0 * np.sin(np.linspace(0.0, 2.6, cn)) + 6.0 * np.linspace(0, 1, cn)
    ph = np.cumsum(rate) / SR
    pulses = np.zeros(cn)
    idx = np.nonzero(np.diff(np.floor(ph)) > 0)[0]
    pulses[idx] = 0.6 + 0.4 * rng.random(idx.size)
    body = modal(n_of(0.08), [(620, 1.0, 0.02), (1040, 0.8, 0.015), (1630, 0.6, 0.01),
                              (2380, 0.35, 0.008)])
    creak = convolve(pulses, body)[:cn] * env_ar(cn, 0.05, 0.12, hold=0.2, shape=1.0)
    # thud of the door reaching its frame
    tn = n_of(0.33)
    thud = _wood_knock(tn, 0.55, 0.07) + 0.8 * sine(glide(95.0, 70.0, tn), tn) * env_exp(tn, 0.07)
    thud += 0.3 * lowpass(noise(tn, rng), 900) * env_exp(tn, 0.02, 0.0005)
    out = _mix(total, (norm(creak) * 0.55, 0), (norm(thud), n_of(0.40)))
    return reverb(out, 0.35, 0.12, rng)[:total]


def door_rattle(rng):
    # a locked handle shaken: irregular metal clicks, each knocking the door
    total = n_of(0.75)
    out = np.zeros(total)
    t = 0.0
    i = 0
    while t < 0.58:
        n = n_of(0.09)
        f = 2400 + 300 * rng.random()
        metal = modal(n, [(f, 1.0, 0.012), (f * 1.51, 0.6, 0.009), (f * 2.3, 0.4, 0.006),
                          (f * 0.43, 0.5, 0.02)])
        knock = _wood_knock(n, 0.8 + 0.1 * rng.random(), 0.03)
        gain = 0.7 + 0.3 * rng.random() if i % 2 == 0 else 0.45 + 0.2 * rng.random()
        place(out, (0.6 * metal + knock) * gain, n_of(t))
        t += 0.055 + 0.05 * rng.random() if i % 2 == 0 else 0.03 + 0.02 * rng.random()
        i += 1
    out *= env_ar(total, 0.001, 0.2, hold=0.45, shape=1.0)
    return reverb(out, 0.3, 0.1, rng)[:total]


def door_lock(rng):
    # a heavy bolt shot home: two metal clacks ringing in the lock case and
    # a low thud of the door; the clacks ring long enough to carry, and a
    # little saturation keeps their first spikes from towering
    total = n_of(0.32)
    n = n_of(0.2)

    def clack(f):
        return (modal(n, [(f, 1.0, 0.035), (f * 1.73, 0.7, 0.025), (f * 2.61, 0.4, 0.015),
                          (f * 0.5, 0.6, 0.05)]) + 0.4 * _click(rng, 0.2, 2000, 9000, 0.003))
    thud = sine(glide(110.0, 65.0, n), n) * env_exp(n, 0.06, 0.001)
    out = _mix(total, (clack(1500.0) * 0.6, 0), (clack(1180.0), n_of(0.045)),
               (thud * 0.45, n_of(0.045)))
    out = np.tanh(2.0 * norm(out))
    return reverb(out, 0.3, 0.12, rng)[:total]


def step_carpet(rng):
    # muffled: low-passed noise with a soft onset and a faint low thump
    n = n_of(0.12)
    scuff = lowpass(noise(n, rng), 550, order=3) * env_ar(n, 0.012, 0.08, shape=2.0)
    thump = sine(glide(85.0, 60.0, n), n) * env_exp(n, 0.03, 0.006)
    return norm(scuff) + 0.45 * thump


def step_wood(rng):
    # leather heel on wooden boards: a crisp tap and a short board resonance
    n = n_of(0.14)
    tap = _click(rng, 0.14, 1800, 6000, 0.004)
    board = _wood_knock(n, 1.2 + 0.05 * rng.random(), 0.04)
    return 0.5 * norm(tap) + norm(board)


def step_stone(rng):
    # hard shoe on stone in a vault: a dry click with echoes off the walls
    n = n_of(0.06)
    tap = _click(rng, 0.06, 1200, 7000, 0.006)
    body = modal(n, [(240, 0.5, 0.02), (530, 0.4, 0.015), (960, 0.3, 0.01)])
    dry = norm(tap) * 0.8 + norm(body) * 0.6
    wet = echo(dry, [0.055, 0.11, 0.165], [0.35, 0.18, 0.08])
    wet = lowpass(wet, 5000)
    total = n_of(0.24)
    return reverb(wet, 0.5, 0.18, rng)[:total]


# ------------------------------------------------------------------ pickups

def _jingle(notes, step, tau, rng, ratio=3.5, index=1.5):
    total = n_of(step * (len(notes) - 1) + tau * 5)
    out = np.zeros(total)
    for i, name in enumerate(notes):
        n = n_of(tau * 5)
        f = _note(name)
        s = fm_bell(f, n, ratio=ratio, index=index, tau=tau, index_tau=0.05)
        s += 0.3 * sine(f * 2.0, n) * env_exp(n, tau * 0.5)
        place(out, s * (0.75 + 0.25 * i / max(1, len(notes) - 1)), n_of(i * step))
    return out


def item_get(rng):
    out = _jingle(["C6", "E6", "G6", "C7"], 0.07, 0.12, rng, ratio=2.0, index=1.0)
    return reverb(out, 0.6, 0.18, rng)[: n_of(0.7)]


def weapon_get(rng):
    # a metallic "shing": swept bright noise over ringing steel partials
    total = n_of(0.65)
    n = total
    sweep = moving_noise(n, lambda f, t: np.exp(-((f - (3000 + 9000 * np.minimum(t / 0.12, 1.0)))
                                                   / 1500.0) ** 2), rng)
    sweep *= env_exp(n, 0.08, 0.004)
    steel = modal(n, [(1870, 1.0, 0.22), (2921, 0.7, 0.18), (4410, 0.5, 0.14),
                      (5960, 0.35, 0.1), (7730, 0.2, 0.07)])
    steel *= np.clip(times(n) / 0.01, 0, 1)
    power = _jingle(["E5", "B5", "E6"], 0.06, 0.1, rng, ratio=1.0, index=2.0)
    out = _mix(total, (norm(sweep) * 0.5, 0), (norm(steel) * 0.6, n_of(0.01)),
               (norm(power) * 0.7, 0))
    return reverb(out, 0.7, 0.15, rng)[:total]


def memo_get(rng):
    # a page turned (flutter of paper) followed by a small soft chime
    total = n_of(0.42)
    n = n_of(0.26)
    t = times(n)
    flutter = 0.55 + 0.45 * np.abs(np.sin(2 * np.pi * 23.0 * t + 2.0 * np.sin(2 * np.pi * 7 * t)))
    paper = moving_noise(n, lambda f, tt: bp(1500 + 3000 * np.minimum(tt / 0.2, 1.0), 9000)(f), rng)
    paper *= flutter * env_ar(n, 0.03, 0.12, hold=0.08, shape=1.5)
    chime = _jingle(["A6", "E7"], 0.06, 0.06, rng, ratio=2.0, index=0.8)
    return _mix(total, (norm(paper) * 0.8, 0), (norm(chime) * 0.45, n_of(0.16)))


# ------------------------------------------------------------------ objects

def pot_break(rng):
    total = n_of(0.72)
    out = np.zeros(total)
    # the crack: a burst of mid noise and a low ceramic body
    n = n_of(0.12)
    crack = bandpass(noise(n, rng), 800, 6000) * env_exp(n, 0.02, 0.0005)
    body = modal(n, [(420, 1.0, 0.04), (980, 0.8, 0.03), (1730, 0.5, 0.02)])
    place(out, norm(crack) + 0.8 * norm(body), 0)
    # shards: many small bright hits thinning out as they scatter
    t = 0.01
    while t < 0.55:
        k = n_of(0.06)
        f = 2500 + 5000 * rng.random()
        shard = modal(k, [(f, 1.0, 0.012), (f * 1.37, 0.6, 0.008), (f * 2.11, 0.3, 0.005)])
        place(out, shard * (0.5 * np.exp(-t / 0.2) + 0.08) * (0.5 + 0.5 * rng.random()), n_of(t))
        t += 0.008 + 0.05 * rng.random() * (t / 0.3 + 0.2)
    return reverb(out, 0.4, 0.12, rng)[:total]


def turret_turn(rng):
    # a geared turret: ratchet clicks over a motor whirr that rises and falls
    total = n_of(0.36)
    out = np.zeros(total)
    t = 0.0
    while t < 0.3:
        k = n_of(0.03)
        place(out, modal(k, [(2900, 1.0, 0.004), (4400, 0.5, 0.003), (1300, 0.5, 0.006)])
              * (0.7 + 0.3 * rng.random()), n_of(t))
        t += 0.034
    f = 95.0 + 55.0 * np.sin(np.linspace(0.0, np.pi, total))
    motor = table_osc(wavetable([1.0 / k for k in range(1, 16)]), f, total)
    motor = bandpass(motor, 150, 2500) * env_ar(total, 0.03, 0.08, hold=0.2, shape=1.0)
    return norm(out) * 0.8 + norm(motor) * 0.45


def handgun(rng):
    # a crisp shot: a near-instant crack, the bark of the muzzle blast in the
    # mids, a hint of metal from the turret, and a short bright slap back
    # from the walls; almost nothing below 150 Hz, so it cuts through the
    # music instead of thudding under it
    total = n_of(0.3)
    n = total - n_of(0.006)
    crack = highpass(noise(n, rng), 1500) * env_exp(n, 0.004, 0.0001)
    bark = bandpass(noise(n, rng), 400, 3500) * env_exp(n, 0.022, 0.0003)
    body = modal(n, [(330, 1.0, 0.025), (610, 0.7, 0.018), (1150, 0.4, 0.012)])
    ring = modal(n, [(3300, 1.0, 0.03), (4870, 0.6, 0.02), (6900, 0.3, 0.012)])
    dry = norm(crack) + 0.8 * norm(bark) + 0.3 * norm(body) + 0.08 * norm(ring)
    # the blast saturates, as it does in any recording: soft clipping
    # flattens the first spikes so the shot is loud without a towering peak
    dry = np.tanh(4.0 * norm(highpass(dry, 180, order=3)))
    # 6 ms of silence first: the encoder smears so sharp an onset a few
    # milliseconds backwards, which must not reach the first sample
    return _mix(total, (reverb(dry, 0.35, 0.2, rng, dark_fc=4000), n_of(0.006)))


def floor_switch(rng):
    # click of the plate, then the clunk of stone settling
    total = n_of(0.17)
    click = modal(n_of(0.04), [(3100, 1.0, 0.004), (4700, 0.5, 0.003)])
    n = n_of(0.13)
    clunk = modal(n, [(140, 1.0, 0.05), (310, 0.7, 0.035), (590, 0.4, 0.02),
                      (1020, 0.2, 0.012)])
    clunk += 0.2 * lowpass(noise(n, rng), 1200) * env_exp(n, 0.01, 0.0005)
    return _mix(total, (norm(click) * 0.6, 0), (norm(clunk), n_of(0.035)))


def lever(rng):
    # a short metal scrape of the handle and a heavy clunk at the stop
    total = n_of(0.34)
    sn = n_of(0.12)
    scrape = bandpass(noise(sn, rng), 1500, 4500) * env_ar(sn, 0.03, 0.05, hold=0.03)
    scrape = convolve(scrape, modal(n_of(0.05), [(1700, 1.0, 0.02), (2650, 0.6, 0.015)]))[:sn]
    cn = n_of(0.22)
    clunk = modal(cn, [(95, 1.0, 0.08), (240, 0.7, 0.05), (530, 0.5, 0.03),
                       (1240, 0.35, 0.02), (2030, 0.2, 0.012)])
    clunk += 0.4 * _click(rng, 0.22, 1000, 6000, 0.004)
    out = _mix(total, (norm(scrape) * 0.35, 0), (norm(clunk), n_of(0.11)))
    return reverb(out, 0.35, 0.12, rng)[:total]


def bars_open(rng):
    # iron bars dragged in their runners: stick-slip scrape through ringing
    # iron, a rising grind, and a clank when they come to rest
    total = n_of(1.25)
    sn = n_of(1.0)
    rate = 55.0 + 35.0 * np.sin(np.linspace(0.3, 3.0, sn)) + 20.0 * rng.random(sn) ** 4
    ph = np.cumsum(rate) / SR
    pulses = np.zeros(sn)
    idx = np.nonzero(np.diff(np.floor(ph)) > 0)[0]
    pulses[idx] = 0.4 + 0.6 * rng.random(idx.size)
    iron = modal(n_of(0.25), [(523, 0.7, 0.12), (1187, 1.0, 0.1), (1923, 0.8, 0.08),
                              (2761, 0.6, 0.06), (3890, 0.4, 0.04)])
    scrape = convolve(pulses + 0.02 * noise(sn, rng), iron)[:sn]
    grind = bandpass(noise(sn, rng), 300, 1800) * 0.3
    scrape = (norm(scrape) + norm(grind) * 0.35) * env_ar(sn, 0.08, 0.15, hold=0.7, shape=1.0)
    cn = n_of(0.3)
    clank = modal(cn, [(311, 1.0, 0.12), (743, 0.8, 0.1), (1289, 0.6, 0.07), (2113, 0.4, 0.05)])
    out = _mix(total, (scrape * 0.7, 0), (norm(clank) * 0.8, n_of(0.92)))
    return reverb(out, 0.6, 0.15, rng)[:total]


# ------------------------------------------------------------------ ghosts and magic

def noticed(rng):
    # the "!" sting: a bright stab that bends sharply upward, doubled a fifth up
    total = n_of(0.32)
    n = n_of(0.3)
    f = glide(_note("E6"), _note("B6"), n, 0.15)
    s = np.zeros(n)
    ph = phase_of(f, n)
    for k, a in ((1, 1.0), (2, 0.4), (3, 0.35), (5, 0.12)):
        s += a * np.sin(k * ph)
    s += 0.5 * np.sin(1.5 * ph)
    s *= env_exp(n, 0.09, 0.001)
    zing = moving_noise(n, lambda ff, t: np.exp(-((ff - (4000 + 20000 * t)) / 1500.0) ** 2), rng)
    zing *= env_exp(n, 0.03, 0.001)
    return _mix(total, (norm(s), 0), (norm(zing) * 0.25, 0))


def ghost_wall_gone(rng):
    # shimmer: a cloud of high partials drifting upward and thinning out,
    # over an airy rising hiss
    total = n_of(0.95)
    out = np.zeros(total)
    for i in range(28):
        start = 0.35 * rng.random() ** 1.5
        f0 = 1200.0 * 2 ** (rng.random() * 2.5)
        n = total - n_of(start)
        f = f0 * glide(1.0, 1.0 + 0.5 * rng.random(), n)
        trem = 0.6 + 0.4 * np.sin(2 * np.pi * (6 + 8 * rng.random()) * times(n))
        e = env_ar(n, 0.02 + 0.05 * rng.random(), n / SR - 0.03, shape=2.5)
        place(out, sine(f, n) * trem * e * (0.4 + 0.6 * rng.random()), n_of(start))
    air = moving_noise(total, lambda f, tt: np.exp(-((f - (1500 + 7000 * tt)) / 2500.0) ** 2), rng)
    air *= env_ar(total, 0.05, 0.6, shape=2.0)
    out = norm(out) + 0.35 * norm(air)
    return reverb(out, 0.9, 0.3, rng)[:total] * env_ar(total, 0.001, 0.25, hold=0.6)


def bell(rng):
    # a pair of small bells shaken: clear FM bells with gently falling hits
    total = n_of(1.45)
    out = np.zeros(total)
    hits = [(0.0, 0, 1.0), (0.09, 1, 0.8), (0.2, 0, 0.65), (0.29, 1, 0.55), (0.42, 0, 0.35)]
    for at, which, g in hits:
        f = (2637.0, 3136.0)[which] * (1.0 + 0.002 * rng.standard_normal())
        n = total - n_of(at)
        s = fm_bell(f, n, ratio=1.41, index=2.2, tau=0.27, index_tau=0.03)
        s += 0.25 * fm_bell(f * 2.76, n, ratio=1.0, index=0.5, tau=0.08, index_tau=0.02)
        place(out, s * g, n_of(at))
    return reverb(out, 0.8, 0.15, rng)[:total]


def attach(rng):
    # a cold whoosh that closes in, with a low slurping glide underneath
    total = n_of(0.27)
    n = total
    air = moving_noise(n, lambda f, t: np.exp(-((f - (5000.0 - 14000.0 * t)) / 1400.0) ** 2)
                       + 0.2 * np.exp(-((f - 600.0) / 300.0) ** 2), rng)
    air *= env_ar(n, 0.07, 0.15, hold=0.02, shape=1.5)
    slurp = sine(glide(320.0, 80.0, n, 0.7), n) * env_ar(n, 0.05, 0.17, hold=0.03, shape=1.5)
    return norm(air) * 0.8 + 0.55 * slurp


def flee_scream(rng):
    # a ghostly wail that shoots up and trails off: sung "ee-oo" with a wide,
    # fast vibrato and some breath, plus a ghostly echo
    total = n_of(0.65)
    n = n_of(0.55)
    t = times(n)
    arc = np.interp(t, [0.0, 0.07, 0.22, 0.55], [520.0, 1150.0, 980.0, 380.0])
    f0 = arc * (1.0 + 0.045 * np.sin(2 * np.pi * 9.0 * t))
    vt = vowel_track([("i", 0), ("u", n_of(0.22)), ("o", n_of(0.4))], n)
    amp = env_ar(n, 0.03, 0.3, hold=0.15, shape=1.3)
    v = formant_voice(f0, vt, amp)
    breath = moving_noise(n, lambda f, tt: bp(1500, 6000)(f), rng) * amp
    v = norm(v) + 0.12 * norm(breath)
    return echo(v, [0.09], [0.3])[:total]


def question(rng):
    # a rising "hm?": a soft round tone whose pitch lifts at the end
    total = n_of(0.34)
    n = total
    t = times(n)
    f = np.interp(t, [0.0, 0.12, 0.26, 0.34], [330.0, 340.0, 560.0, 590.0])
    ph = phase_of(f, n)
    s = np.sin(ph) + 0.25 * np.sin(2 * ph) + 0.08 * np.sin(3 * ph)
    s *= env_ar(n, 0.02, 0.08, hold=0.22, shape=1.5)
    vt = vowel_track([("u", 0), ("o", n_of(0.15))], n)
    hum = formant_voice(f, vt, env_ar(n, 0.02, 0.08, hold=0.22, shape=1.5))
    return norm(s) * 0.7 + norm(hum) * 0.5


def _transparent(rng, rising):
    total = n_of(0.45)
    n = total
    def centre(t):
        x = np.clip(t / 0.42, 0.0, 1.0)
        if not rising:
            x = 1.0 - x
        return 500.0 * 12.0 ** x
    air = moving_noise(n, lambda f, t: np.exp(-((np.log(np.maximum(f, 1.0) / centre(t))) / 0.35) ** 2),
                       rng)
    f = glide(330.0, 990.0, n) if rising else glide(990.0, 330.0, n)
    tone = sine(f, n) + 0.5 * sine(f * 1.5, n)
    if rising:
        e = env_ar(n, 0.3, 0.12, shape=1.5)
    else:
        e = env_ar(n, 0.03, 0.35, shape=1.3)
    return (norm(air) * 0.8 + norm(tone) * 0.3) * e


def transparent_on(rng):
    return reverb(_transparent(rng, True), 0.5, 0.2, rng)[: n_of(0.48)]


def transparent_off(rng):
    return reverb(_transparent(rng, False), 0.5, 0.2, rng)[: n_of(0.48)]


def repelled(rng):
    # a magic deflection: a bright clang that bounces up and falls back,
    # ringing like a struck glass shield
    total = n_of(0.55)
    n = total
    t = times(n)
    f = np.interp(t, [0.0, 0.05, 0.5], [700.0, 1400.0, 900.0])
    ph = phase_of(f, n)
    idx = 3.0 * np.exp(-t / 0.06)
    clang = np.sin(ph + idx * np.sin(ph * 1.41)) * env_exp(n, 0.16, 0.001)
    ring = modal(n, [(2093, 0.6, 0.25), (3140, 0.4, 0.18), (4700, 0.3, 0.12)])
    hit = _click(rng, 0.55, 2000, 10000, 0.005)
    out = norm(clang) + 0.4 * norm(ring) + 0.35 * norm(hit)
    return reverb(out, 0.8, 0.25, rng)[:total]


def death(rng):
    # a sad falling line: three notes of a minor chord that sink and fade,
    # on a soft hollow tone with a slow tremolo
    total = n_of(1.4)
    out = np.zeros(total)
    for i, (name, at, dur) in enumerate([("E5", 0.0, 0.3), ("C5", 0.22, 0.3), ("A4", 0.44, 0.95)]):
        n = n_of(dur)
        t = times(n)
        f = _note(name) * (glide(1.0, 0.82, n, 2.5) if i == 2 else 1.0)
        ph = phase_of(f, n)
        s = np.sin(ph) + 0.3 * np.sin(3 * ph) + 0.12 * np.sin(5 * ph)
        s *= (1.0 - 0.25 * (0.5 + 0.5 * np.sin(2 * np.pi * 5.0 * t)))
        s *= env_ar(n, 0.01, dur * 0.8, shape=1.4)
        place(out, s, n_of(at))
    return reverb(out, 1.2, 0.3, rng)[:total]


# ------------------------------------------------------------------ fire

def flame(rng):
    # a quick "fwoomp": it is played every few frames, so it must be short
    # and die away fast enough not to pile up
    n = n_of(0.12)
    whoosh = moving_noise(n, lambda f, t: lp(3500.0 - 20000.0 * t, 2)(f), rng)
    whoosh *= env_exp(n, 0.03, 0.004)
    whump = sine(glide(140.0, 60.0, n), n) * env_exp(n, 0.025, 0.004)
    return norm(whoosh) + 0.4 * whump


def _loop_mod(n, cycles, rng, depth):
    """A slow random wobble that completes whole cycles over n samples."""
    t = np.arange(n) / n
    m = np.zeros(n)
    for c in cycles:
        m += np.sin(2 * np.pi * c * t + 2 * np.pi * rng.random())
    return 1.0 + depth * m / len(cycles)


def flame_loop(rng):
    # a roaring fire: periodic rumbling noise with a breathing level and
    # crackles placed around the loop (wrapping), so it repeats seamlessly
    n = n_of(3.0)
    roar = periodic_noise(n, lambda f: 1.0 / (1.0 + (f / 350.0) ** 2) * (f > 25), rng)
    hiss = periodic_noise(n, bp(1500, 6000), rng)
    roar = roar / np.std(roar) * _loop_mod(n, (1, 2, 5, 7), rng, 0.35)
    hiss = hiss / np.std(hiss) * _loop_mod(n, (3, 4, 9), rng, 0.5) * 0.12
    crackle = np.zeros(n + n_of(0.05))
    for _ in range(40):
        k = n_of(0.02)
        pop = highpass(noise(k, rng), 2000) * env_exp(k, 0.003, 0.0002)
        place(crackle, pop * (0.3 + 0.7 * rng.random() ** 2), int(rng.integers(0, n)))
    crackle[: crackle.size - n] += crackle[n:]
    return roar + hiss + 0.6 * crackle[:n]


def ceiling_loop(rng):
    # a stone ceiling grinding down its shaft: low rumble, a gritty grind,
    # and a heavy mechanism thumping four times per loop
    n = n_of(3.0)
    rumble = periodic_noise(n, lambda f: np.exp(-((f - 60.0) / 45.0) ** 2), rng)
    rumble = rumble / np.std(rumble) * _loop_mod(n, (1, 3), rng, 0.2)
    grind = periodic_noise(n, bp(350, 2200, 2), rng)
    grit = np.abs(periodic_noise(n, lp(30.0, 2), rng))
    grind = grind / np.std(grind) * (0.4 + grit / np.std(grit)) * 0.25
    t = np.arange(n) / SR
    hum = (np.sin(2 * np.pi * 45.0 * t) + 0.5 * np.sin(2 * np.pi * 90.0 * t)
           + 0.2 * np.sin(2 * np.pi * 135.0 * t)) * 0.35  # 45 Hz fits 135 whole cycles
    thumps = np.zeros(n + n_of(0.4))
    for i in range(4):
        k = n_of(0.35)
        th = modal(k, [(70, 1.0, 0.12), (160, 0.6, 0.08), (330, 0.3, 0.05)])
        th *= np.clip(times(k) / 0.005, 0, 1)
        place(thumps, th * (0.8 + 0.2 * rng.random()), n_of(0.75 * i + 0.1))
    thumps[: thumps.size - n] += thumps[n:]
    return rumble + grind + hum + 0.5 * thumps[:n]


# ------------------------------------------------------------------ the ghosts' song

GHOST_SONG = [
    # (note, beats, vowel) -- a silly spooky tune in A minor, four bars of
    # four beats, "sung" on the vowels of the ghosts' own chant
    ("A4", 0.5, "o"), ("C5", 0.5, "e"), ("E5", 0.5, "a"), ("A4", 0.5, "a"),
    ("G#4", 1.0, "u"), ("E4", 1.0, "u"),
    ("F4", 0.5, "e"), ("A4", 0.5, "i"), ("D5", 0.5, "o"), ("C5", 0.5, "a"),
    ("B4", 1.5, "u"), ("r", 0.5, ""),
    ("A4", 0.5, "o"), ("C5", 0.5, "e"), ("E5", 0.5, "a"), ("F5", 0.5, "a"),
    ("E5", 0.75, "u"), ("D5", 0.25, "u"), ("C5", 0.5, "e"), ("B4", 0.5, "i"),
    ("A4", 0.5, "o"), ("E4", 0.5, "o"), ("A4", 2.0, "u"), ("r", 1.0, ""),
]
# one oom-pah bass note per beat ("r" is a rest)
GHOST_BASS = ["A2", "E3", "E2", "B2", "D2", "A2", "E2", "G#2",
              "A2", "E3", "D2", "E2", "A2", "E2", "A2", "r"]


def ghost_song(rng):
    bpm = 132.0
    beat = 60.0 / bpm
    total_beats = sum(b for _, b, _ in GHOST_SONG)
    n = n_of(total_beats * beat + 0.9)
    voices = np.zeros(n)
    # three ghosts: the tune, a second a little flat and late, one an octave down
    for v, (shift, late, detune, gain) in enumerate([(0, 0.0, 1.0, 1.0), (0, 0.018, 0.992, 0.6),
                                                     (-12, 0.01, 1.0, 0.5)]):
        f0 = np.zeros(n)
        amp = np.zeros(n)
        marks = []
        pos = 0.0
        prev = None
        for name, beats, vowel in GHOST_SONG:
            s = n_of(pos * beat + late)
            e = n_of((pos + beats) * beat + late)
            pos += beats
            if name == "r":
                continue
            f = _note(name) * 2 ** (shift / 12) * detune
            # each note swoops in from a little below, like a wobbly ghost
            k = e - s
            start_f = prev if prev else f * 0.8
            sw = min(k, n_of(0.06))
            f0[s:e] = f
            f0[s:s + sw] = np.linspace(start_f, f, sw)
            a = env_ar(k, 0.02, min(0.12, beats * beat * 0.5), hold=10.0, shape=1.0)
            amp[s:e] = np.maximum(amp[s:e], a)
            marks.append((vowel, s))
            prev = f
        f0[f0 == 0] = prev
        t = times(n)
        f0 = f0 * (1.0 + 0.03 * np.sin(2 * np.pi * (5.5 + v) * t) * np.clip(t / 0.3, 0, 1))
        voices += gain * formant_voice(f0, vowel_track(marks, n), amp)
    # an oom-pah bass to keep the march silly
    bass = np.zeros(n)
    for i, name in enumerate(GHOST_BASS):
        if name == "r":
            continue
        k = n_of(beat * 0.9)
        ph = phase_of(_note(name), k)
        s = (np.sin(ph) + 0.4 * np.sin(2 * ph) + 0.2 * np.sin(3 * ph)) * env_exp(k, 0.12, 0.005)
        place(bass, s * (1.0 if i % 2 == 0 else 0.7), n_of(i * beat))
    bass = fade(bass, 0.001, 0.2)
    out = norm(voices) + 0.35 * norm(bass)
    return reverb(out, 1.0, 0.3, rng)[:n]
