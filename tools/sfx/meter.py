"""Measurements of a sound: loudness, band energy and stereo balance.

The sound step levels every file with these, and the sound tests check the
decoded files with the same meter.

Loudness is the level of the K-weighting curve of ITU-R BS.1770 (a high-pass
near 40 Hz and a +4 dB shelf above 2 kHz, roughly how loud the ear finds
each band) over a sliding 100 ms window: short sounds are heard by their
energy over about that long, so a 40 ms tick reads lower than a 200 ms blip
of the same peak. A mono effect counts as played on both speakers, as the
game plays it, so a mono 1 kHz sine and the same sine in both channels of a
stereo file read the same: its peak level in dBFS.

A one-shot's loudness is its loudest window; a loop's is its median window,
the level it keeps up while it runs.
"""
import numpy as np

from synth import SR, convolve

WINDOW = 0.1  # seconds
HOP = 0.01  # seconds


def k_weighting(f):
    """Gain of the K-weighting curve at the frequencies f (Hz).

    The two filters of BS.1770 are given as biquads at 48 kHz; their response
    is read off at f, which gives the intended curve at any sample rate.
    """
    z = np.exp(-2j * np.pi * np.asarray(f, dtype=float) / 48000.0)

    def biquad(b, a):
        return (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)

    shelf = biquad((1.53512485958697, -2.69169618940638, 1.19839281085285),
                   (1.0, -1.69065929318241, 0.73248077421585))
    highpass = biquad((1.0, -2.0, 1.0), (1.0, -1.99004745483398, 0.99007225036621))
    return np.abs(shelf * highpass)


K_TAPS = 8192


def _k_filter():
    """The K-weighting as a linear-phase FIR filter (delay K_TAPS / 2), so
    that a three-minute piece is filtered block by block in little memory."""
    f = np.fft.rfftfreq(K_TAPS, 1.0 / SR)
    h = np.roll(np.fft.irfft(k_weighting(f), K_TAPS), K_TAPS // 2)
    return h * np.hanning(K_TAPS)


def _weighted_power(x):
    """Per-sample K-weighted power, summed as if played on two speakers."""
    x = np.atleast_2d(np.asarray(x, dtype=float))
    n = x.shape[-1]
    h = _k_filter()
    power = np.zeros(n)
    for channel in x:
        y = convolve(channel, h)[K_TAPS // 2: K_TAPS // 2 + n]
        power += y ** 2
    return 2.0 * power / x.shape[0]


def short_levels(x, window=WINDOW, hop=HOP):
    """K-weighted level in dB of every window (hop apart) along the sound.

    A sound shorter than the window counts as padded with silence.
    """
    p = _weighted_power(x)
    w, h = int(round(window * SR)), int(round(hop * SR))
    if p.size < w:
        p = np.pad(p, (0, w - p.size))
    c = np.concatenate([[0.0], np.cumsum(p)])
    starts = np.arange(0, p.size - w + 1, h)
    mean = (c[starts + w] - c[starts]) / w
    # the offset makes the weighting's gain at 1 kHz read as 0 dB
    return -0.691 + 10.0 * np.log10(np.maximum(mean, 1e-20))


def loudness(x, loops=False):
    """Loudest window of a one-shot, median window of a loop (dB)."""
    levels = short_levels(x)
    return float(np.median(levels) if loops else np.max(levels))


def band_fraction(x, lo, hi):
    """Share of the sound's energy between lo and hi Hz (channels mixed)."""
    m = np.atleast_2d(np.asarray(x, dtype=float)).mean(axis=0)
    power = np.abs(np.fft.rfft(m)) ** 2
    f = np.fft.rfftfreq(m.size, 1.0 / SR)
    return float(np.sum(power[(f >= lo) & (f < hi)]) / max(np.sum(power), 1e-30))


def side_to_mid_db(x):
    """Level of the side signal (L - R) against the mid (L + R), in dB.

    Well below zero means the stereo picture survives being folded to mono;
    near zero, much of the sound cancels on a mono speaker.
    """
    left, right = np.asarray(x, dtype=float)
    mid = np.sqrt(np.mean((left + right) ** 2))
    side = np.sqrt(np.mean((left - right) ** 2))
    return float(20.0 * np.log10(max(side, 1e-12) / max(mid, 1e-12)))


def peak_db(x):
    return float(20.0 * np.log10(max(float(np.max(np.abs(x))), 1e-12)))
