#!/usr/bin/env python3
"""Reads qmctl's MIDI files with mido, a MIDI-file reader we did not write, and checks what a
sequencer would play: type 0, one track, the unit's CC messages in table order on the state's
channel (or the one --channel names), 1 ms apart.

Usage: check_midi_file.py QMCTL WORK_FOLDER   (files are written into WORK_FOLDER only)
"""
import os
import subprocess
import sys

import mido

STATE = """# every kind of setting away from its default
MIDI Channel = 10
Bypass = ON
Filter Mode = BP
Drive = 127
Q = 64
Bit 3 = INV
Bit 4 = ON
FX = Pitch Shift
Wave Type = SWAP
Delay Division = 1/16
Delay Feedback = 100%
Delay Free Clock = ON
Pitch Shift = +5TH
Step Filter Mode = Alternate
Step Filter Speed = x24
Step Filter Number = 6
"""

# (CC number, CC value) for STATE, in table order, from the unit's CC table.
EXPECTED = [(28, 65), (29, 43), (14, 127), (15, 0), (16, 0), (17, 64), (18, 0),
            (20, 0), (21, 0), (22, 43), (23, 85), (24, 0), (25, 0), (26, 0), (27, 0),
            (30, 77), (31, 65), (32, 86), (33, 113), (34, 65), (35, 97),
            (36, 44), (37, 102), (38, 77)]


def require(condition, message):
    if not condition:
        sys.exit(message)


def run(qmctl, *words):
    result = subprocess.run([qmctl, *words], capture_output=True, text=True, timeout=30)
    if result.returncode != 0:
        sys.exit(f"qmctl {' '.join(words)} failed ({result.returncode}): {result.stderr.strip()}")


def check(path, channel):
    midi = mido.MidiFile(path)
    require(midi.type == 0, f"{path}: type {midi.type}")
    require(len(midi.tracks) == 1, f"{path}: {len(midi.tracks)} tracks")
    require(midi.ticks_per_beat == 500, f"{path}: {midi.ticks_per_beat} ticks per quarter")
    track = midi.tracks[0]
    tempos = [m.tempo for m in track if m.type == "set_tempo"]
    require(tempos == [500000], f"{path}: tempos {tempos}")
    require(track[-1].type == "end_of_track", f"{path}: ends with {track[-1]}")

    controls = [m for m in track if m.type == "control_change"]
    others = [m for m in track if not m.is_meta and m.type != "control_change"]
    require(not others, f"{path}: other messages {others}")
    got = [(m.control, m.value) for m in controls]
    require(got == EXPECTED, f"{path}: {got}")
    channels = {m.channel for m in controls}
    require(channels == {channel - 1}, f"{path}: channels {channels} (mido counts from 0)")

    # Times in seconds as mido works them out from the tempo and division: 1 ms apart.
    seconds, times = 0.0, []
    for message in track:
        seconds += mido.tick2second(message.time, midi.ticks_per_beat, 500000)
        if message.type == "control_change":
            times.append(seconds)
    steps = [round((b - a) * 1000, 9) for a, b in zip(times, times[1:])]
    require(times[0] == 0.0 and steps == [1.0] * (len(times) - 1), f"{path}: times {times}")
    return len(controls)


def main():
    qmctl, folder = sys.argv[1], sys.argv[2]
    os.makedirs(folder, exist_ok=True)
    text = os.path.join(folder, "state.txt")
    with open(text, "w") as out:
        out.write(STATE)
    state = os.path.join(folder, "state.fxp")
    run(qmctl, "make", text, state)
    own, sixteen = os.path.join(folder, "own.mid"), os.path.join(folder, "sixteen.mid")
    run(qmctl, "midi", state, own)
    run(qmctl, "midi", state, sixteen, "--channel", "16")
    counts = [check(own, 10), check(sixteen, 16)]
    print(f"mido read {counts[0]} + {counts[1]} CC messages, type 0, 1 ms apart")


if __name__ == "__main__":
    main()
