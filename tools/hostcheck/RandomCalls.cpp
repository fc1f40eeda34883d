/*
 * Puts one effect instance under load by calling straight through its AEffect record from three
 * threads, with no lock between them on this side. Each thread draws from its own Random, seeded
 * with consecutive values, and loops until it sees the shared stop flag. The threads meet in the
 * atomic call counter, while only the audio loop judges results, by comparing output blocks with
 * input blocks. The host must hold a live effect from construction until Stop has returned.
 */
#include "tools/hostcheck/RandomCalls.h"

#include <cstring>
#include <string>

#include "tools/hostcheck/HostHelpers.h"

// The threads start at once, so the effect must already be open. The flag and counters are
// initialised before this body runs.
RandomCalls::RandomCalls(CheckHost& host, std::uint64_t seed) : host_(host) {
  threads_.emplace_back([this, seed] { Audio(seed); });
  threads_.emplace_back([this, seed] { Automation(seed + 1); });
  threads_.emplace_back([this, seed] { State(seed + 2); });
}

RandomCalls::~RandomCalls() { Stop(); }

// Each loop finishes its current turn before it sees the flag, so the counters are final once this
// returns. A second call, such as the destructor's after an explicit Stop, finds nothing joinable.
void RandomCalls::Stop() {
  stop_ = true;
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void RandomCalls::Audio(std::uint64_t seed) {
  AEffect* e = host_.Effect();
  Random random(seed);
  const int block = 256;
  AudioBuffers<float> f(e, block);
  AudioBuffers<double> d(e, block);
  // Both vectors live outside the loop, so the events and the list stay allocated after
  // effProcessEvents returns.
  std::vector<VstMidiEvent> events(8);
  // VstEvents declares a shorter pointer array than the eight entries used here, hence the extra
  // room.
  std::vector<unsigned char> list(sizeof(VstEvents) + 8 * sizeof(VstEvent*), 0);
  while (!stop_) {
    const int frames = 1 + random.Below(block);
    switch (random.Below(4)) {
      case 0: {
        VstEvents* l = reinterpret_cast<VstEvents*>(list.data());
        l->numEvents = 1 + random.Below(8);
        for (int i = 0; i < l->numEvents; ++i) {
          VstMidiEvent& m = events[static_cast<std::size_t>(i)];
          std::memset(&m, 0, sizeof(m));
          m.type = kVstMidiType;
          m.byteSize = sizeof(m);
          m.deltaFrames = random.Below(frames);
          // Gives status bytes 0x80 to 0xEF, so channel messages and no system messages.
          m.midiData[0] = static_cast<char>(0x80 + random.Below(0x70));
          m.midiData[1] = static_cast<char>(random.Below(128));
          m.midiData[2] = static_cast<char>(random.Below(128));
          l->events[i] = reinterpret_cast<VstEvent*>(&m);
        }
        e->dispatcher(e, effProcessEvents, 0, 0, l, 0.0f);
        break;
      }
      case 1:
        d.FillInputs(random);
        e->processDoubleReplacing(e, d.inPointers.data(), d.outPointers.data(), frames);
        if (!d.OutputsEqualInputs(frames)) ++badBlocks_;
        break;
      default:
        f.FillInputs(random);
        e->processReplacing(e, f.inPointers.data(), f.outPointers.data(), frames);
        if (!f.OutputsEqualInputs(frames)) ++badBlocks_;
        break;
    }
    // Counts loop turns, not single calls: a turn that reads three texts adds one.
    ++calls_;
    if (host_.MidiCount() > CheckHost::kMidiCapacity / 2) host_.ClearMidi();
  }
}

void RandomCalls::Automation(std::uint64_t seed) {
  AEffect* e = host_.Effect();
  Random random(seed);
  char text[256];
  while (!stop_) {
    // Runs from -1 to numParams, one bad index at each end: with 10 parameters, -1 to 10.
    const int index = random.Below(e->numParams + 2) - 1;
    switch (random.Below(5)) {
      case 0:
      case 1:
        e->setParameter(e, index, random.Unit());
        break;
      case 2:
        e->getParameter(e, index);
        break;
      case 3: {
        static const char* const kTexts[] = {"0", "1", "64", "127", "on", "off", "HP", "x", ""};
        // The 9 must match the number of entries in kTexts.
        std::strcpy(text, kTexts[random.Below(9)]);
        e->dispatcher(e, effString2Parameter, index, 0, text, 0.0f);
        break;
      }
      default:
        e->dispatcher(e, effGetParamName, index, 0, text, 0.0f);
        e->dispatcher(e, effGetParamDisplay, index, 0, text, 0.0f);
        e->dispatcher(e, effGetParamLabel, index, 0, text, 0.0f);
        break;
    }
    ++calls_;
  }
}

void RandomCalls::State(std::uint64_t seed) {
  AEffect* e = host_.Effect();
  Random random(seed);
  char text[256];
  std::vector<unsigned char> saved;
  while (!stop_) {
    switch (random.Below(6)) {
      case 0: {
        void* data = nullptr;
        const VstIntPtr length = e->dispatcher(e, effGetChunk, 1, 0, &data, 0.0f);
        // Copied at once, because the memory belongs to the plug-in. A failed read keeps the
        // earlier chunk.
        if (length > 0 && data) saved.assign(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + length);
        break;
      }
      case 1:
        if (!saved.empty()) {
          std::vector<unsigned char> copy = saved;
          // One time in four a single bit is flipped, for example 0x41 to 0x51. Only the copy is
          // damaged, so the saved chunk stays good.
          if (random.Below(4) == 0) copy[static_cast<std::size_t>(random.Below(static_cast<int>(copy.size())))] ^= 0x10;
          e->dispatcher(e, effSetChunk, 1, static_cast<VstIntPtr>(copy.size()), copy.data(), 0.0f);
        }
        break;
      case 2:
        e->dispatcher(e, effGetProgramName, 0, 0, text, 0.0f);
        e->dispatcher(e, effGetEffectName, 0, 0, text, 0.0f);
        break;
      case 3:
        std::strcpy(text, random.Below(2) ? "receiveVstMidiEvent" : "unknownThing");
        e->dispatcher(e, effCanDo, 0, 0, text, 0.0f);
        break;
      case 4:
        e->dispatcher(e, effEditIdle, 0, 0, nullptr, 0.0f);
        e->dispatcher(e, effIdle, 0, 0, nullptr, 0.0f);
        break;
      default: {
        void* data = nullptr;
        e->dispatcher(e, effGetChunk, 0, 0, &data, 0.0f);
        break;
      }
    }
    ++calls_;
  }
}
