/*
 * Translates one MIDI short message to one event and back, keeping no state between calls. ToMidi
 * chooses by event type and passes legacy events on to LegacyToMidi; FromMidi chooses by the
 * status byte's upper half and builds its legacy events through Legacy. When ToMidi returns false
 * the message is untouched, whereas FromMidi has by then already cleared the event and set its
 * offset.
 */
#include "vst3/Vst3Events.h"

#include <cmath>
#include <cstring>

namespace vst3events {

namespace {
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kPolyPressure = 0xA0;
constexpr std::uint8_t kControlChange = 0xB0;
constexpr std::uint8_t kProgramChange = 0xC0;
constexpr std::uint8_t kChannelPressure = 0xD0;
constexpr std::uint8_t kPitchBend = 0xE0;

// Masks instead of clamping, so 200 becomes 72. A MIDI data byte must keep its top bit clear,
// since that bit marks a status byte.
std::uint8_t SevenBits(int value) { return static_cast<std::uint8_t>(value & 0x7F); }
// Wraps at 16, so a channel cannot spill into the message type in the status byte's upper half.
std::uint8_t Channel(int channel) { return static_cast<std::uint8_t>(channel & 0x0F); }

// 0..1 to 0..127; NaN reads as 0.
std::uint8_t FromUnit(float value) {
  // Written as a negated test because every comparison with NaN is false; value <= 0 would let NaN
  // through to lround.
  if (!(value > 0.0f)) return 0;
  if (value >= 1.0f) return 127;
  // Rounds to the nearest step, halves upwards: 0.5 gives 63.5 and so 64.
  return static_cast<std::uint8_t>(std::lround(value * 127.0f));
}

// The size counts the bytes that belong to the message: 2 for program change and channel pressure,
// whose third byte is set to 0, and 3 for the others.
void Set(SeamMidiEvent* midi, int frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, int size) {
  midi->frame = frame;
  midi->bytes[0] = status;
  midi->bytes[1] = data1;
  midi->bytes[2] = data2;
  midi->size = size;
}

bool LegacyToMidi(const vst3::LegacyMidiCcOutEvent& legacy, int frame, SeamMidiEvent* midi) {
  const std::uint8_t channel = Channel(legacy.channel);
  const std::uint8_t value = SevenBits(legacy.value);
  const std::uint8_t value2 = SevenBits(legacy.value2);
  // Numbers below 128 are the controller itself and value is its setting. The constants tested
  // after that select another message type, for which value is the first data byte.
  if (legacy.controlNumber < 128) {
    Set(midi, frame, kControlChange | channel, legacy.controlNumber, value, 3);
  } else if (legacy.controlNumber == vst3::kLegacyAfterTouch) {
    Set(midi, frame, kChannelPressure | channel, value, 0, 2);
  } else if (legacy.controlNumber == vst3::kLegacyPitchBend) {
    // Pitch bend sends its low seven bits first: the centre, 8192, is value 0 and value2 64.
    Set(midi, frame, kPitchBend | channel, value, value2, 3);
  } else if (legacy.controlNumber == vst3::kLegacyProgramChange) {
    Set(midi, frame, kProgramChange | channel, value, 0, 2);
  } else if (legacy.controlNumber == vst3::kLegacyPolyPressure) {
    Set(midi, frame, kPolyPressure | channel, value, value2, 3);
  } else {
    return false;
  }
  return true;
}

// Sets only the type and the legacy fields, so the caller clears the event and sets its offset
// first. Callers pass values already cut to seven bits or fewer, which keeps the signed casts from
// turning negative.
void Legacy(vst3::Event* event, std::uint8_t number, std::uint8_t channel, std::uint8_t value, std::uint8_t value2) {
  event->type = vst3::Event::kLegacyMidiCcOutEvent;
  event->midiCcOut.controlNumber = number;
  event->midiCcOut.channel = static_cast<std::int8_t>(channel);
  event->midiCcOut.value = static_cast<std::int8_t>(value);
  event->midiCcOut.value2 = static_cast<std::int8_t>(value2);
}
}  // namespace

bool ToMidi(const vst3::Event& event, SeamMidiEvent* midi) {
  // A negative offset is moved to the start of the block.
  const int frame = event.sampleOffset < 0 ? 0 : event.sampleOffset;
  switch (event.type) {
    case vst3::Event::kNoteOnEvent: {
      // A velocity of 0.003 scales to 0.38 and rounds to 0, which is then raised to 1 below.
      const std::uint8_t velocity = FromUnit(event.noteOn.velocity);
      // A note on keeps sounding: the smallest velocity is 1, since 0 would mean note off.
      Set(midi, frame, kNoteOn | Channel(event.noteOn.channel), SevenBits(event.noteOn.pitch),
          velocity == 0 ? 1 : velocity, 3);
      return true;
    }
    case vst3::Event::kNoteOffEvent:
      Set(midi, frame, kNoteOff | Channel(event.noteOff.channel), SevenBits(event.noteOff.pitch),
          FromUnit(event.noteOff.velocity), 3);
      return true;
    case vst3::Event::kPolyPressureEvent:
      Set(midi, frame, kPolyPressure | Channel(event.polyPressure.channel), SevenBits(event.polyPressure.pitch),
          FromUnit(event.polyPressure.pressure), 3);
      return true;
    case vst3::Event::kLegacyMidiCcOutEvent:
      return LegacyToMidi(event.midiCcOut, frame, midi);
    default:
      return false;
  }
}

bool FromMidi(const SeamMidiEvent& midi, vst3::Event* event) {
  // Fields that the chosen case does not set stay zero.
  std::memset(event, 0, sizeof *event);
  event->sampleOffset = midi.frame;
  // 0x93 splits into status 0x90, a note on, and channel 3.
  const std::uint8_t status = midi.bytes[0] & 0xF0;
  const std::uint8_t channel = midi.bytes[0] & 0x0F;
  const std::uint8_t data1 = SevenBits(midi.bytes[1]);
  const std::uint8_t data2 = SevenBits(midi.bytes[2]);
  switch (status) {
    case kNoteOn:
      if (data2 != 0) {
        event->type = vst3::Event::kNoteOnEvent;
        event->noteOn.channel = channel;
        event->noteOn.pitch = data1;
        // The division undoes FromUnit: 64 becomes about 0.504, which scales and rounds back to
        // 64.
        event->noteOn.velocity = data2 / 127.0f;
        // A short message carries no note id, and -1 is the format's value for none.
        event->noteOn.noteId = -1;
        return true;
      }
      [[fallthrough]];  // a note on at velocity 0 is a note off
    case kNoteOff:
      event->type = vst3::Event::kNoteOffEvent;
      event->noteOff.channel = channel;
      event->noteOff.pitch = data1;
      event->noteOff.velocity = status == kNoteOff ? data2 / 127.0f : 0.0f;
      event->noteOff.noteId = -1;
      return true;
    case kPolyPressure:
      event->type = vst3::Event::kPolyPressureEvent;
      event->polyPressure.channel = channel;
      event->polyPressure.pitch = data1;
      event->polyPressure.pressure = data2 / 127.0f;
      event->polyPressure.noteId = -1;
      return true;
    case kControlChange:
      Legacy(event, data1, channel, data2, 0);
      return true;
    case kProgramChange:
      Legacy(event, vst3::kLegacyProgramChange, channel, data1, 0);
      return true;
    case kChannelPressure:
      Legacy(event, vst3::kLegacyAfterTouch, channel, data1, 0);
      return true;
    case kPitchBend:
      Legacy(event, vst3::kLegacyPitchBend, channel, data1, data2);
      return true;
    default:
      return false;
  }
}

}  // namespace vst3events
