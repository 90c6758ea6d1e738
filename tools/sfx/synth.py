"""Small numpy synthesiser shared by the effects and the music.

Everything works on float64 arrays at 44.1 kHz. Filters are done in the
frequency domain (whole-signal FFT, or a short-time FFT for filters that move
over time), so nothing loops over samples in Python. Randomness always comes
from a generator seeded by the caller, which keeps every render repeatable.
"""
import zlib

import numpy as np

SR = 44100


def n_of(seconds):
    return int(round(seconds * SR))


def times(n):
    return np.arange(n) / SR


def rng_for(name):
    """A random generator whose seed depends only on the given name."""
    return np.random.default_rng(zlib.crc32(name.encode("utf-8")))


def db(x):
    return 10.0 ** (x / 20.0)


def as_array(v, n):
    return np.broadcast_to(np.asarray(v, dtype=float), (n,)).astype(float)


def phase_of(freq, n, phase0=0.0):
    """Running phase in radians for a constant or per-sample frequency."""
    f = as_array(freq, n)
    ph = np.empty(n)
    ph[0] = 0.0
    np.cumsum(f[:-1], out=ph[1:])
    return phase0 + 2.0 * np.pi * ph / SR


def sine(freq, n, phase0=0.0):
    return np.sin(phase_of(freq, n, phase0))


def glide(f0, f1, n, curve=1.0):
    """Exponential pitch glide from f0 to f1 over n samples."""
    x = np.linspace(0.0, 1.0, n) ** curve
    return f0 * (f1 / f0) ** x


def env_exp(n, tau, attack=0.002):
    """Fast linear attack followed by an exponential decay (tau in seconds)."""
    t = times(n)
    a = np.clip(t / max(attack, 1e-6), 0.0, 1.0)
    return a * np.exp(-t / tau)


def env_ar(n, attack, release, hold=0.0, shape=2.0):
    """Attack, optional hold, then a release that reaches zero at the end."""
    t = times(n)
    total = n / SR
    a = np.clip(t / max(attack, 1e-6), 0.0, 1.0)
    rel_start = min(total - release, attack + hold)
    r = np.clip(1.0 - (t - rel_start) / max(release, 1e-6), 0.0, 1.0)
    r = np.where(t < rel_start, 1.0, r)
    return a * r ** shape


def fade(x, fade_in=0.002, fade_out=0.01):
    """Short raised-cosine fades at both ends so a one-shot never clicks."""
    x = x.copy()
    n = x.shape[-1]
    for length, sl, rev in ((fade_in, slice(None), False), (fade_out, slice(None), True)):
        k = min(n, n_of(length))
        if k <= 1:
            continue
        w = 0.5 - 0.5 * np.cos(np.linspace(0.0, np.pi, k))
        if rev:
            x[..., n - k:] *= w[::-1]
        else:
            x[..., :k] *= w
    return x


def place(dst, src, start):
    """Mixes src into dst from sample start on (clipped to dst)."""
    if start >= dst.shape[-1]:
        return
    end = min(dst.shape[-1], start + src.shape[-1])
    if start < 0:
        src = src[..., -start:]
        start = 0
        end = min(dst.shape[-1], src.shape[-1])
    dst[..., start:end] += src[..., : end - start]


def peak(x):
    return float(np.max(np.abs(x))) if x.size else 0.0


def norm(x, level=1.0):
    p = peak(x)
    return x * (level / p) if p > 0 else x


def pad_to(x, n):
    if x.shape[-1] >= n:
        return x[..., :n]
    out = np.zeros(x.shape[:-1] + (n,))
    out[..., : x.shape[-1]] = x
    return out


# ---------------------------------------------------------------- filters

def _fft_len(n):
    m = 1
    while m < n:
        m <<= 1
    return m


def fft_filter(x, gain_fn, circular=False):
    """Applies a zero-phase filter given by gain_fn(freq_hz) -> gain.

    One-shots are zero-padded so the filter ring does not wrap around; loops
    pass circular=True so the result stays periodic over their length.
    """
    n = x.shape[-1]
    m = n if circular else _fft_len(n + n_of(0.05))
    spectrum = np.fft.rfft(x, m)
    f = np.fft.rfftfreq(m, 1.0 / SR)
    spectrum *= gain_fn(f)
    return np.fft.irfft(spectrum, m)[..., :n]


def lp(fc, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + (f / fc) ** (2 * order))


def hp(fc, order=2):
    def g(f):
        with np.errstate(divide="ignore"):
            r = np.where(f > 0, fc / np.maximum(f, 1e-9), np.inf)
        return 1.0 / np.sqrt(1.0 + r ** (2 * order))
    return g


def bp(lo, hi, order=2):
    a, b = hp(lo, order), lp(hi, order)
    return lambda f: a(f) * b(f)


def lowpass(x, fc, order=2, circular=False):
    return fft_filter(x, lp(fc, order), circular)


def highpass(x, fc, order=2, circular=False):
    return fft_filter(x, hp(fc, order), circular)


def bandpass(x, lo, hi, order=2, circular=False):
    return fft_filter(x, bp(lo, hi, order), circular)


def convolve(x, h):
    """Linear convolution of x (n,) with h (n,) or (channels, n) by FFT.

    Long signals (the music) are cut into blocks about three times the
    length of h and overlap-added, which keeps the transforms small.
    """
    n = x.shape[-1] + h.shape[-1] - 1
    m = _fft_len(4 * h.shape[-1])
    if x.shape[-1] <= 2 * m:
        m = _fft_len(n)
        return np.fft.irfft(np.fft.rfft(x, m) * np.fft.rfft(h, m), m)[..., :n]
    block = m - h.shape[-1] + 1
    hs = np.fft.rfft(h, m)
    out = np.zeros(h.shape[:-1] + (n,))
    for s in range(0, x.shape[-1], block):
        seg = np.fft.irfft(np.fft.rfft(x[s:s + block], m) * hs, m)
        place(out, seg, s)
    return out


def moving_noise(n, gain_fn, rng, frame=1024, hop=256):
    """Noise whose spectrum follows gain_fn(freq, time) as time goes on.

    Built frame by frame in the short-time Fourier domain and overlap-added
    with a Hann window, so sweeps (whooshes, wind) cost no sample loop.
    """
    frames = n // hop + frame // hop + 1
    f = np.fft.rfftfreq(frame, 1.0 / SR)
    t = (np.arange(frames) * hop - frame // 2) / SR
    t = np.clip(t, 0.0, None)
    spectrum = rng.standard_normal((frames, f.size)) + 1j * rng.standard_normal((frames, f.size))
    spectrum *= gain_fn(f[None, :], t[:, None])
    blocks = np.fft.irfft(spectrum, frame, axis=1) * np.hanning(frame)[None, :]
    out = np.zeros(frames * hop + frame)
    for i in range(frames):
        out[i * hop: i * hop + frame] += blocks[i]
    start = frame // 2
    return out[start: start + n]


# ---------------------------------------------------------------- sources

def noise(n, rng):
    return rng.standard_normal(n)


def periodic_noise(n, gain_fn, rng):
    """Coloured noise that repeats exactly after n samples (for loops)."""
    f = np.fft.rfftfreq(n, 1.0 / SR)
    spectrum = (rng.standard_normal(f.size) + 1j * rng.standard_normal(f.size)) * gain_fn(f)
    spectrum[0] = 0.0
    return np.fft.irfft(spectrum, n)


def modal(n, partials, strike=0.0):
    """Sum of exponentially decaying sines: (freq, amp, tau) per partial.

    This is the struck-object model used for wood, metal, glass and bells.
    """
    t = times(n)
    out = np.zeros(n)
    for f, a, tau in partials:
        if f >= SR / 2:
            continue
        out += a * np.exp(-t / tau) * np.sin(2.0 * np.pi * f * t + strike)
    return out


def fm_bell(freq, n, ratio=1.4, index=4.0, tau=0.8, index_tau=0.25, attack=0.001):
    """Two-operator FM bell: a decaying modulation index gives the bright
    strike that mellows into an inharmonic hum."""
    t = times(n)
    idx = index * np.exp(-t / index_tau)
    mod = idx * np.sin(2.0 * np.pi * freq * ratio * t)
    return env_exp(n, tau, attack) * np.sin(2.0 * np.pi * freq * t + mod)


def wavetable(harmonic_amps, size=4096):
    """One period of a waveform with the given harmonic amplitudes."""
    ph = np.arange(size) * 2.0 * np.pi / size
    table = np.zeros(size)
    for k, a in enumerate(harmonic_amps, start=1):
        if a:
            table += a * np.sin(k * ph)
    return table


def table_osc(table, freq, n, phase0=0.0):
    """Reads a wavetable at a constant or moving frequency (linear interpolation)."""
    size = table.size
    cyc = phase_of(freq, n) * (size / (2.0 * np.pi)) + phase0 * size
    pos = np.mod(cyc, size)
    ext = np.append(table, table[0])
    return np.interp(pos, np.arange(size + 1, dtype=float), ext)


# Formant frequencies (Hz) of a light voice for the vowels a, i, u, e, o.
VOWELS = {
    "a": (850.0, 1250.0, 2800.0),
    "i": (320.0, 2300.0, 3000.0),
    "u": (360.0, 1300.0, 2500.0),
    "e": (520.0, 1900.0, 2600.0),
    "o": (520.0, 880.0, 2700.0),
}
FORMANT_BW = (110.0, 130.0, 200.0)
FORMANT_GAIN = (1.0, 0.6, 0.25)


def formant_voice(f0, formants, amp, max_freq=5500.0, hop=32):
    """Sung vowel by additive synthesis.

    f0: per-sample pitch; formants: array (3, n) of formant frequencies;
    amp: per-sample loudness. Every harmonic of the voice is weighted by the
    formant curves at its own frequency, like a source-filter voice but
    without a sample-by-sample filter. The weights move slowly, so they are
    worked out every `hop` samples and interpolated; the harmonics come from
    powers of one complex phasor.
    """
    n = f0.size
    z1 = np.exp(1j * phase_of(f0, n))
    zk = np.ones(n, complex)
    out = np.zeros(n)
    grid = np.arange(0, n + hop, hop)
    grid[-1] = min(grid[-1], n - 1)
    fg = f0[np.minimum(grid, n - 1)]
    fmg = formants[:, np.minimum(grid, n - 1)]
    idx = np.arange(n)
    kmax = int(max_freq / max(1.0, float(np.min(f0))))
    for k in range(1, kmax + 1):
        zk *= z1
        fk = k * fg
        g = np.zeros(grid.size)
        for i in range(3):
            g += FORMANT_GAIN[i] / (1.0 + ((fk - fmg[i]) / (FORMANT_BW[i] / 2.0)) ** 2)
        g *= (fk < max_freq) / k ** 0.5
        if np.max(g) < 1e-4:
            continue
        out += np.interp(idx, grid, g) * zk.imag
    return out * amp


def vowel_track(segments, n):
    """Formant curves for a list of (vowel, start_sample) with smooth glides."""
    fm = np.zeros((3, n))
    marks = sorted(segments, key=lambda s: s[1])
    for idx, (v, start) in enumerate(marks):
        end = marks[idx + 1][1] if idx + 1 < len(marks) else n
        fm[:, start:end] = np.asarray(VOWELS[v])[:, None]
    fm[:, : marks[0][1]] = np.asarray(VOWELS[marks[0][0]])[:, None]
    # smooth the steps into glides of about 40 ms: two passes of a running
    # mean (cumulative sums) make a triangular smoothing window
    k = n_of(0.02)
    for _ in range(2):
        padded = np.pad(fm, ((0, 0), (k, k)), mode="edge")
        c = np.cumsum(padded, axis=1)
        c = np.concatenate([np.zeros((3, 1)), c], axis=1)
        fm = (c[:, 2 * k + 1:] - c[:, : -2 * k - 1]) / (2 * k + 1)
    return fm


# ---------------------------------------------------------------- space

def reverb_ir(seconds, rt60, rng, channels=1, bright_time=0.25, dark_fc=2500.0, predelay=0.012):
    """Exponentially decaying noise that darkens over time: a plain room."""
    n = n_of(seconds)
    t = times(n)
    decay = np.exp(-6.9 * t / rt60)
    irs = []
    for _ in range(channels):
        w = rng.standard_normal(n)
        dark = lowpass(w, dark_fc)
        mix = np.exp(-t / bright_time)
        ir = (w * mix + dark * (1.0 - mix) * 1.6) * decay
        ir = np.concatenate([np.zeros(n_of(predelay)), ir])
        ir /= np.sqrt(np.sum(ir ** 2))
        irs.append(ir)
    return np.stack(irs) if channels > 1 else irs[0]


def reverb(x, rt60, wet, rng, seconds=None, **kw):
    """Adds a room to a mono signal; the output is longer by the tail."""
    ir = reverb_ir(seconds or rt60 * 1.2, rt60, rng, **kw)
    y = convolve(x, ir) * wet
    y[: x.size] += x
    return y


def echo(x, delays, gains):
    """Discrete echoes: copies of x at the given delays (seconds) and gains."""
    n = x.size + n_of(max(delays))
    y = np.zeros(n)
    y[: x.size] += x
    for d, g in zip(delays, gains):
        place(y, x * g, n_of(d))
    return y
