"""Spectrogram pictures of the sounds, for reviewing them by eye.

Time runs left to right, pitch upwards on a logarithmic axis from 40 Hz to
16 kHz, brightness is level over a 75 dB range. Written as greyscale PNG
with zlib only, so the content step needs no imaging library.
"""
import struct
import zlib

import numpy as np

from synth import SR


def write_png(path, img):
    """img: 2-D uint8 array (rows, columns) -> greyscale PNG."""
    h, w = img.shape
    raw = b"".join(b"\x00" + img[i].tobytes() for i in range(h))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def spectrogram(x, width=None, height=240, frame=2048, seconds_per_px=None):
    """Mono or stereo float signal -> uint8 picture."""
    x = np.atleast_2d(x).mean(axis=0)
    if width is None:
        width = int(np.clip(x.size / SR * 400, 200, 1600))
    pad = np.concatenate([np.zeros(frame // 2), x, np.zeros(frame)])
    starts = (np.arange(width) * (x.size / width)).astype(np.int64)
    idx = starts[:, None] + np.arange(frame)[None, :]
    frames = pad[idx] * np.hanning(frame)[None, :]
    mag = np.abs(np.fft.rfft(frames, axis=1))
    freqs = np.fft.rfftfreq(frame, 1.0 / SR)
    rows = np.searchsorted(freqs, np.geomspace(40.0, 16000.0, height))
    level = 20.0 * np.log10(mag[:, rows].T[::-1] + 1e-9)
    level = np.clip((level - (level.max() - 75.0)) / 75.0, 0.0, 1.0)
    return (level * 255).astype(np.uint8)
