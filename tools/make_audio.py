#!/usr/bin/env python3
"""Synthesizes the game's music loops and sound effects.

    tools/make_audio.py            # writes data/musica/*.mp3 and data/sonido/*

Everything is made here from plain oscillators, plucked strings and noise
(Python's standard library), given a little room with sox's reverb and
encoded with lame (MP3, 56 kbit/s) and oggenc (Vorbis). Random numbers are
seeded, so a run gives the same sounds every time.
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

RATE = 44100
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MUSIC_DIR = os.path.join(ROOT, "data", "musica")
SOUND_DIR = os.path.join(ROOT, "data", "sonido")
TAU = 2.0 * math.pi

NOTE_INDEX = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """Frequency of a note written like "C4", "F#3" or "Bb2"."""
    pitch = NOTE_INDEX[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        pitch += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    midi = 12 * (int(rest) + 1) + pitch
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


def chord(*names):
    return [note(n) for n in names]


# ---------------------------------------------------------------- voices
# Each voice returns a list of samples (floats around -1..1) for one note.

def envelope(i, n, attack, release):
    """Linear attack and release over a note of n samples."""
    a = int(attack * RATE)
    r = int(release * RATE)
    if a and i < a:
        return i / a
    if r and i > n - r:
        return max(0.0, (n - i) / r)
    return 1.0


def pluck(freq, seconds, rng, brightness=0.5, decay=0.996):
    """Karplus-Strong plucked string."""
    period = max(2, int(RATE / freq))
    buf = [rng.uniform(-1.0, 1.0) for _ in range(period)]
    # Soften the initial noise burst.
    for _ in range(int(3 * (1.0 - brightness)) + 1):
        buf = [(buf[i] + buf[i - 1]) * 0.5 for i in range(period)]
    out = []
    n = int(seconds * RATE)
    idx = 0
    for i in range(n):
        cur = buf[idx]
        nxt = buf[(idx + 1) % period]
        buf[idx] = decay * 0.5 * (cur + nxt)
        out.append(cur * envelope(i, n, 0.0, 0.05))
        idx = (idx + 1) % period
    return out


def epiano(freq, seconds, ratio=1.0, index=1.8, decay=2.5):
    """Two-operator FM electric piano / bell."""
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        mod = index * math.exp(-t * decay * 1.5) * math.sin(TAU * freq * ratio * t)
        amp = math.exp(-t * decay) * envelope(i, n, 0.003, 0.08)
        out.append(amp * math.sin(TAU * freq * t + mod))
    return out


def struck(freq, seconds, partials, attack, release):
    """A struck bar or tine: decaying sine partials (ratio, level, decay rate)."""
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(level * math.sin(TAU * freq * ratio * t) * math.exp(-t * rate) for ratio, level, rate in partials)
        out.append(v * envelope(i, n, attack, release))
    return out


def marimba(freq, seconds):
    return struck(freq, seconds, ((1.0, 1.0, 5.0), (4.0, 0.35, 18.0)), 0.002, 0.05)


def musicbox(freq, seconds):
    return struck(freq, seconds, ((1.0, 1.0, 3.0), (2.0, 0.25, 6.0), (5.04, 0.1, 12.0)), 0.001, 0.08)


def pad(freqs, seconds, attack=0.4, release=0.6):
    """Soft chord: slightly detuned triangle-like tones."""
    n = int(seconds * RATE)
    out = [0.0] * n
    for f in freqs:
        for detune in (0.997, 1.003):
            g = f * detune
            phase = random.Random(int(g * 100)).uniform(0, TAU)
            for i in range(n):
                t = i / RATE
                x = TAU * g * t + phase
                out[i] += math.sin(x) + math.sin(3 * x) / 9.0
    scale = 1.0 / (2 * len(freqs))
    return [v * scale * envelope(i, n, attack, release) for i, v in enumerate(out)]


def bass(freq, seconds):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        v = math.sin(TAU * freq * t) + 0.25 * math.sin(TAU * 2 * freq * t)
        out.append(v * math.exp(-t * 1.5) * envelope(i, n, 0.005, 0.06))
    return out


def kick(seconds=0.3):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 45.0 + 90.0 * math.exp(-t * 30.0)
        phase += TAU * f / RATE
        out.append(math.sin(phase) * math.exp(-t * 9.0))
    return out


def hat(rng, seconds=0.05):
    n = int(seconds * RATE)
    out = []
    last = 0.0
    for i in range(n):
        x = rng.uniform(-1.0, 1.0)
        hp = x - last  # crude high-pass
        last = x
        out.append(hp * 0.5 * math.exp(-i / RATE * 60.0))
    return out


def snare(rng, seconds=0.18):
    n = int(seconds * RATE)
    out = []
    for i in range(n):
        t = i / RATE
        v = rng.uniform(-1.0, 1.0) * math.exp(-t * 22.0) * 0.7
        v += math.sin(TAU * 190.0 * t) * math.exp(-t * 30.0) * 0.5
        out.append(v)
    return out


# ---------------------------------------------------------------- mixing

class Track:
    """A stereo loop of fixed length; notes past the end wrap to the start."""

    def __init__(self, bpm, bars, beats_per_bar=4):
        self.beat = 60.0 / bpm
        self.length = int(round(bars * beats_per_bar * self.beat * RATE))
        self.left = [0.0] * self.length
        self.right = [0.0] * self.length

    def add(self, samples, beat, gain=1.0, pan=0.0):
        start = int(round(beat * self.beat * RATE))
        lg = gain * math.sqrt((1.0 - pan) / 2.0)
        rg = gain * math.sqrt((1.0 + pan) / 2.0)
        n = self.length
        for i, v in enumerate(samples):
            j = (start + i) % n
            self.left[j] += v * lg
            self.right[j] += v * rg


def write_wav(path, channels, rate=RATE):
    """channels: one or two lists of floats; normalised to leave headroom."""
    peak = max(max(abs(v) for v in c) for c in channels) or 1.0
    scale = 0.89 / peak
    frames = bytearray()
    for i in range(len(channels[0])):
        for c in channels:
            frames += struct.pack("<h", int(max(-1.0, min(1.0, c[i] * scale)) * 32767))
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def run(*args):
    subprocess.run(args, check=True)


def encode_music(track, name, tmp, reverb=40):
    """Reverb over two copies of the loop, keeping the second, so that the
    tail of the end rings into the start and the loop stays seamless."""
    raw = os.path.join(tmp, name + "-raw.wav")
    wet = os.path.join(tmp, name + "-wet.wav")
    write_wav(raw, [track.left + track.left, track.right + track.right])
    run("sox", "-R", raw, wet, "gain", "-6", "reverb", str(reverb), "50", "80", "trim", str(track.length) + "s",
        str(track.length) + "s", "norm", "-1")
    run("lame", "--quiet", "--cbr", "-b", "56", "--resample", "44.1", "-q", "2",
        wet, os.path.join(MUSIC_DIR, name + ".mp3"))


def encode_effect(samples, name, tmp, reverb=None):
    raw = os.path.join(tmp, name + "-raw.wav")
    write_wav(raw, [samples])
    src = raw
    if reverb is not None:
        src = os.path.join(tmp, name + "-wet.wav")
        run("sox", "-R", raw, src, "gain", "-6", "pad", "0", "0.3", "reverb", str(reverb), "50", "60", "norm", "-1")
    run("oggenc", "--quiet", "-q", "3", "--serial", "1", "-o", os.path.join(SOUND_DIR, name + ".ogg"), src)


# ---------------------------------------------------------------- music

def arpeggio(track, rng, chords, per_bar, pattern, steps_per_beat, gain, voice, pan=0.0):
    step = 1.0 / steps_per_beat
    for bar, notes in enumerate(chords):
        for k in range(per_bar * steps_per_beat):
            f = notes[pattern[k % len(pattern)] % len(notes)]
            octave = 2.0 if pattern[k % len(pattern)] >= len(notes) else 1.0
            track.add(voice(f * octave), bar * per_bar + k * step, gain, pan)


def make_menu(rng):
    # C - G/B - Am - F | C - G - F - G, plucked arpeggios over a soft pad.
    t = Track(bpm=104, bars=8)
    names = [("C3", "E3", "G3"), ("B2", "D3", "G3"), ("A2", "C3", "E3"), ("F2", "A2", "C3"),
             ("C3", "E3", "G3"), ("G2", "B2", "D3"), ("F2", "A2", "C3"), ("G2", "B2", "D3")]
    roots = ["C2", "B1", "A1", "F1", "C2", "G1", "F1", "G1"]
    chords = [chord(*c) for c in names]
    arpeggio(t, rng, [[f * 2 for f in c] for c in chords], 4, [0, 1, 2, 3, 2, 1, 0, 2], 2, 0.35,
             lambda f: pluck(f, 1.0, rng, 0.6), pan=-0.3)
    for bar, c in enumerate(chords):
        t.add(pad([f * 2 for f in c], 4 * t.beat + 0.4), bar * 4, 0.22, 0.2)
        t.add(bass(note(roots[bar]), 1.9 * t.beat), bar * 4, 0.45)
        t.add(bass(note(roots[bar]), 1.9 * t.beat), bar * 4 + 2, 0.35)
    melody = [("E5", 16, 1.5), ("D5", 17.5, 0.5), ("C5", 18, 2), ("B4", 20, 1), ("D5", 21, 1), ("G4", 22, 2),
              ("A4", 24, 1.5), ("C5", 25.5, 0.5), ("E5", 26, 2), ("F5", 28, 1), ("E5", 29, 1), ("D5", 30, 2)]
    for n, beat, length in melody:
        t.add(epiano(note(n), length * t.beat + 0.6, ratio=3.0, index=0.8, decay=2.0), beat, 0.3, 0.25)
    return t


def make_editing1(rng):
    # Fmaj7 - Am7 - Dm7 - Bbmaj7, electric piano comping, brushed hats.
    t = Track(bpm=112, bars=8)
    names = [("F3", "A3", "C4", "E4"), ("A3", "C4", "E4", "G4"), ("D3", "F3", "A3", "C4"), ("Bb2", "D3", "F3", "A3")]
    roots = ["F1", "A1", "D2", "Bb1"]
    for bar in range(8):
        c = chord(*names[bar % 4])
        for beat, length in ((0, 1.4), (1.5, 0.9), (2.5, 1.4)):
            for f in c:
                t.add(epiano(f, length * t.beat + 0.3), bar * 4 + beat, 0.16, -0.15)
        t.add(bass(note(roots[bar % 4]), 1.4 * t.beat), bar * 4, 0.5)
        t.add(bass(note(roots[bar % 4]) * 1.5, 0.9 * t.beat), bar * 4 + 2.5, 0.35)
        for k in range(8):
            t.add(hat(rng, 0.04), bar * 4 + k * 0.5, 0.12 if k % 2 else 0.07, 0.4)
    return t


def make_editing2(rng):
    # Am - F - C - G, marimba sixteenths.
    t = Track(bpm=120, bars=8)
    names = [("A3", "C4", "E4"), ("F3", "A3", "C4"), ("C4", "E4", "G4"), ("G3", "B3", "D4")]
    roots = ["A1", "F1", "C2", "G1"]
    chords = [chord(*names[b % 4]) for b in range(8)]
    arpeggio(t, rng, chords, 4, [0, 2, 1, 3, 0, 2, 4, 3], 4, 0.28, lambda f: marimba(f, 0.35), pan=0.25)
    for bar in range(8):
        c = chords[bar]
        t.add(pad(c, 4 * t.beat + 0.5, attack=0.8, release=1.0), bar * 4, 0.18, -0.25)
        t.add(bass(note(roots[bar % 4]), 3.8 * t.beat), bar * 4, 0.45)
    return t


def make_editing3(rng):
    # D - Bm - G - A, music box melody over a pad.
    t = Track(bpm=110, bars=8)
    names = [("D3", "F#3", "A3"), ("B2", "D3", "F#3"), ("G2", "B2", "D3"), ("A2", "C#3", "E3")]
    roots = ["D2", "B1", "G1", "A1"]
    for bar in range(8):
        c = chord(*names[bar % 4])
        t.add(pad([f * 2 for f in c], 4 * t.beat + 0.5, attack=0.6, release=0.8), bar * 4, 0.2)
        t.add(bass(note(roots[bar % 4]), 1.9 * t.beat), bar * 4, 0.35)
        t.add(bass(note(roots[bar % 4]), 1.9 * t.beat), bar * 4 + 2, 0.25)
    tune = ["F#5", "A5", "D6", "A5", "B5", "D6", "F#5", "D5",
            "G5", "B5", "D6", "B5", "A5", "C#6", "E6", "C#6"]
    for k in range(32):
        n = tune[k % 16]
        if k >= 16 and k % 4 == 3:
            n = tune[(k + 5) % 16]
        t.add(musicbox(note(n), 1.2), k, 0.3, 0.3 if k % 2 else -0.3)
    return t


def make_play1(rng):
    # G - Em - C - D, driving beat with plucked sixteenths.
    t = Track(bpm=128, bars=8)
    names = [("G3", "B3", "D4"), ("E3", "G3", "B3"), ("C3", "E3", "G3"), ("D3", "F#3", "A3")]
    roots = ["G1", "E1", "C2", "D2"]
    chords = [chord(*names[b % 4]) for b in range(8)]
    arpeggio(t, rng, [[f * 2 for f in c] for c in chords], 4, [0, 1, 2, 1, 3, 1, 2, 1], 4, 0.22,
             lambda f: pluck(f, 0.4, rng, 0.8, 0.993), pan=0.3)
    for bar in range(8):
        root = note(roots[bar % 4])
        for k in range(8):
            t.add(bass(root * (2.0 if k % 4 == 3 else 1.0), 0.45 * t.beat), bar * 4 + k * 0.5, 0.4)
            t.add(hat(rng), bar * 4 + k * 0.5 + 0.25, 0.18, -0.35)
        for beat in range(4):
            t.add(kick(), bar * 4 + beat, 0.6)
        t.add(snare(rng), bar * 4 + 1, 0.3, 0.1)
        t.add(snare(rng), bar * 4 + 3, 0.3, 0.1)
        if bar % 2 == 1:
            t.add(pad([f * 2 for f in chords[bar]], 2 * t.beat, attack=0.1, release=0.3), bar * 4 + 2, 0.15, -0.2)
    lead = [("D5", 0), ("B4", 1.5), ("G4", 3), ("E5", 4), ("D5", 5.5), ("B4", 7),
            ("E5", 8), ("G5", 9.5), ("E5", 11), ("F#5", 12), ("A5", 13.5), ("F#5", 15)]
    for n, beat in lead:
        t.add(epiano(note(n), 1.2, ratio=2.0, index=1.2, decay=3.0), 16 + beat, 0.22, -0.1)
    return t


def make_credits(rng):
    # Eb - Cm - Ab - Bb, warm pad and a slow bell tune.
    t = Track(bpm=100, bars=8)
    names = [("Eb3", "G3", "Bb3"), ("C3", "Eb3", "G3"), ("Ab2", "C3", "Eb3"), ("Bb2", "D3", "F3")]
    roots = ["Eb1", "C2", "Ab1", "Bb1"]
    for bar in range(8):
        c = chord(*names[bar % 4])
        t.add(pad([f * 2 for f in c] + [c[0]], 4 * t.beat + 0.8, attack=0.9, release=1.2), bar * 4, 0.3)
        t.add(bass(note(roots[bar % 4]), 3.8 * t.beat), bar * 4, 0.4)
        for k in range(4):
            t.add(pluck(c[k % 3] * 4, 0.8, rng, 0.4), bar * 4 + k + 0.5, 0.12, 0.5 if k % 2 else -0.5)
    tune = [("G5", 0, 2), ("Bb5", 2, 2), ("G5", 4, 1), ("F5", 5, 1), ("Eb5", 6, 2),
            ("C5", 8, 2), ("Eb5", 10, 2), ("F5", 12, 3), ("D5", 15, 1),
            ("Eb5", 16, 2), ("G5", 18, 2), ("Bb5", 20, 1), ("C6", 21, 1), ("Bb5", 22, 2),
            ("Ab5", 24, 2), ("G5", 26, 2), ("F5", 28, 3), ("D5", 31, 1)]
    for n, beat, length in tune:
        t.add(epiano(note(n), length * t.beat + 0.8, ratio=3.5, index=1.0, decay=1.4), beat, 0.3)
    return t


MUSIC = [
    ("menu", make_menu),
    ("editing1", make_editing1),
    ("editing2", make_editing2),
    ("editing3", make_editing3),
    ("play1", make_play1),
    ("credits", make_credits),
]


# ---------------------------------------------------------------- effects

def silence(seconds):
    return [0.0] * int(seconds * RATE)


def mix(*parts):
    """parts: (start seconds, samples, gain)."""
    end = max(int(s * RATE) + len(x) for s, x, _ in parts)
    out = [0.0] * end
    for s, x, g in parts:
        o = int(s * RATE)
        for i, v in enumerate(x):
            out[o + i] += v * g
    return out


def sweep(f0, f1, seconds, shape="sine", curve=1.0, fade=0.05):
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        p = (i / n) ** curve
        f = f0 + (f1 - f0) * p
        phase += TAU * f / RATE
        if shape == "square":
            v = 0.6 if math.sin(phase) >= 0 else -0.6
        elif shape == "saw":
            v = ((phase / TAU) % 1.0) * 2.0 - 1.0
        else:
            v = math.sin(phase)
        out.append(v * envelope(i, n, 0.005, fade))
    return out


def tone(freq, seconds, decay=0.0, attack=0.005, release=0.03):
    n = int(seconds * RATE)
    return [math.sin(TAU * freq * i / RATE) * math.exp(-decay * i / RATE) * envelope(i, n, attack, release)
            for i in range(n)]


def noise(rng, seconds, cutoff=0.2, attack=0.01, release=0.1, shape=None):
    """Low-passed noise; shape(x in 0..1) scales the amplitude."""
    n = int(seconds * RATE)
    out = []
    y = 0.0
    for i in range(n):
        c = cutoff(i / n) if callable(cutoff) else cutoff
        y += c * (rng.uniform(-1.0, 1.0) - y)
        a = shape(i / n) if shape else 1.0
        out.append(y * a * envelope(i, n, attack, release))
    return out


def effects(rng):
    fx = {}
    # Title chime: a rising shimmer over a major chord.
    fx["splash"] = (mix((0.0, pad(chord("C4", "E4", "G4", "C5"), 1.6, attack=0.05, release=0.9), 0.6),
                        *[(0.08 * k, epiano(note(n), 1.2, ratio=3.0, index=0.8, decay=2.5), 0.35)
                          for k, n in enumerate(["C5", "E5", "G5", "C6", "E6"])]), 45)
    fx["appear"] = (mix((0.0, sweep(300, 1200, 0.25, curve=0.6), 0.5),
                        (0.18, epiano(note("E6"), 0.4, ratio=3.0, index=0.6, decay=6), 0.4)), 30)
    fx["accel"] = (mix((0.0, sweep(200, 900, 0.45, "saw", 0.8), 0.25),
                       (0.0, noise(rng, 0.45, lambda x: 0.05 + 0.4 * x, 0.05, 0.1), 0.5)), None)
    fx["happy"] = (mix(*[(0.09 * k, epiano(note(n), 0.35, ratio=1.0, index=1.2, decay=5), 0.5)
                         for k, n in enumerate(["C5", "E5", "G5", "C6"])]), 20)
    fx["zap"] = (mix((0.0, sweep(1800, 120, 0.25, "square", 0.5), 0.4),
                     (0.0, noise(rng, 0.08, 0.6, 0.001, 0.06), 0.4)), None)
    fx["crash"] = (mix((0.0, kick(0.5), 0.9),
                       (0.0, noise(rng, 0.7, lambda x: 0.5 * (1 - x) + 0.03, 0.002, 0.5,
                                   lambda x: math.exp(-5 * x)), 0.9),
                       (0.05, noise(rng, 0.3, 0.9, 0.001, 0.25), 0.3)), 20)
    fx["decel"] = (mix((0.0, sweep(900, 180, 0.45, "saw", 0.7), 0.25),
                       (0.0, noise(rng, 0.45, lambda x: 0.45 - 0.4 * x, 0.01, 0.15), 0.5)), None)
    fx["click"] = (mix((0.0, tone(2200, 0.025, decay=180, attack=0.0005, release=0.01), 0.6),
                       (0.0, noise(rng, 0.01, 0.8, 0.0005, 0.008), 0.3)), None)
    fx["exit"] = (mix(*[(0.12 * k, epiano(note(n), 0.5, ratio=2.0, index=0.9, decay=4), 0.5)
                        for k, n in enumerate(["G4", "C5", "E5", "G5"])]), 35)
    fx["newlevel"] = (mix(*[(0.1 * k, epiano(note(n), 0.45 if k < 3 else 0.8, ratio=1.0, index=1.5, decay=3), 0.45)
                            for k, n in enumerate(["D5", "F#5", "A5", "D6"])],
                          (0.3, pad(chord("D4", "F#4", "A4"), 0.6, 0.02, 0.4), 0.4)), 35)
    fx["newworld"] = (mix(*[(0.11 * k, epiano(note(n), 0.4, ratio=1.0, index=1.5, decay=3), 0.4)
                            for k, n in enumerate(["C5", "E5", "G5", "C6", "E6", "G6"])],
                          (0.55, pad(chord("C4", "E4", "G4", "C5"), 0.9, 0.02, 0.6), 0.5),
                          (0.55, epiano(note("C6"), 0.9, ratio=3.0, index=0.7, decay=2), 0.4)), 45)
    fx["beep"] = (tone(880, 0.12, attack=0.004, release=0.03), None)
    fx["2beep"] = (mix((0.0, tone(880, 0.09, attack=0.004, release=0.025), 1.0),
                       (0.14, tone(1175, 0.09, attack=0.004, release=0.025), 1.0)), None)
    fx["bling"] = (mix((0.0, epiano(note("E6"), 0.7, ratio=3.5, index=1.2, decay=4), 0.6),
                       (0.05, epiano(note("B6"), 0.6, ratio=3.5, index=0.9, decay=5), 0.35)), 30)
    fx["woosh"] = (noise(rng, 0.55, lambda x: 0.02 + 0.35 * math.sin(math.pi * x), 0.02, 0.2,
                         lambda x: math.sin(math.pi * x) ** 1.5), None)
    return fx


def negbeep():
    """Two falling buzzes, as a 22050 Hz 16-bit WAV."""
    rate = 22050
    out = []
    for f, seconds in ((330.0, 0.16), (0.0, 0.05), (220.0, 0.24)):
        n = int(seconds * rate)
        for i in range(n):
            x = (f * i / rate) % 1.0
            v = (0.5 if x < 0.5 else -0.5) if f else 0.0
            a = min(1.0, i / 80.0, (n - i) / 400.0) if f else 0.0
            out.append(v * a)
    return out, rate


# ---------------------------------------------------------------- main

def main():
    os.makedirs(MUSIC_DIR, exist_ok=True)
    os.makedirs(SOUND_DIR, exist_ok=True)
    only = set(sys.argv[1:])
    with tempfile.TemporaryDirectory() as tmp:
        for name, make in MUSIC:
            if only and name not in only:
                continue
            print("music", name, flush=True)
            encode_music(make(random.Random(name)), name, tmp)
        for name, (samples, reverb) in effects(random.Random(7)).items():
            if only and name not in only:
                continue
            print("effect", name, flush=True)
            encode_effect(samples, name, tmp, reverb)
        if not only or "negbeep" in only:
            print("effect negbeep", flush=True)
            samples, rate = negbeep()
            write_wav(os.path.join(SOUND_DIR, "negbeep.wav"), [samples], rate)


if __name__ == "__main__":
    main()
