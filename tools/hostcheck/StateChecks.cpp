// State chunks: program and bank chunks survive a trip through fresh instances byte for byte;
// random, cut and bit-flipped chunks are survived and lose nothing that a good chunk restores;
// chunks set while the editor is open and another thread processes.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tools/hostcheck/HostHelpers.h"
#include "tools/hostcheck/HostWindow.h"

namespace {

using Bytes = std::vector<unsigned char>;
// Values for the index argument of the chunk opcodes, which selects the whole bank or the current
// program.
constexpr VstInt32 kBank = 0, kProgram = 1;

// The plug-in returns the length and hands out a pointer to its own memory, so the bytes are
// copied before another call can change them. No length or no pointer gives an empty result.
Bytes GetChunk(CheckHost& host, VstInt32 kind) {
  void* data = nullptr;
  const VstIntPtr length = host.Dispatch(effGetChunk, kind, 0, &data);
  if (length <= 0 || !data) return Bytes();
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  return Bytes(bytes, bytes + length);
}

// Returns the plug-in's raw answer, which the checks read as 1 for accepted and 0 for refused. An
// empty chunk is sent as a null pointer with length 0.
VstIntPtr SetChunk(CheckHost& host, VstInt32 kind, Bytes bytes) {
  // A copy of the host's own, so the plug-in cannot rely on the caller's buffer staying put.
  return host.Dispatch(effSetChunk, kind, static_cast<VstIntPtr>(bytes.size()), bytes.empty() ? nullptr : bytes.data());
}

void Randomise(CheckHost& host, Random& random) {
  AEffect* effect = host.Effect();
  for (int i = 0; i < effect->numParams; ++i) effect->setParameter(effect, i, random.Unit());
}

std::vector<float> Values(CheckHost& host) {
  std::vector<float> values;
  for (int i = 0; i < host.NumParams(); ++i) values.push_back(host.Effect()->getParameter(host.Effect(), i));
  return values;
}

// Each round gives one instance new random values, loads its chunk into a second, and loads what
// the second wrote into a third. Comparing both results with the first chunk shows any loss or
// drift on the way. The generator lives outside the loop, so rounds do not repeat the same values.
void RoundTrip(CheckContext& context) {
  Random random(context.Seed());
  for (int round = 0; round < context.Count(10); ++round) {
    CheckHost first(context.Entry());
    if (!first.Valid()) return context.Fail("the entry returned no effect record");
    first.Open();
    Randomise(first, random);
    for (VstInt32 kind : {kProgram, kBank}) {
      const char* name = kind == kProgram ? "program" : "bank";
      const Bytes original = GetChunk(first, kind);
      if (original.empty()) {
        context.Fail("no %s chunk", name);
        continue;
      }
      CheckHost second(context.Entry());
      second.Open();
      if (SetChunk(second, kind, original) != 1) context.Fail("a fresh instance refused its own %s chunk", name);
      const Bytes again = GetChunk(second, kind);
      if (again != original) context.Fail("the %s chunk changed across a fresh instance (%zu -> %zu bytes)", name, original.size(), again.size());
      // Floats are compared exactly, so a chunk that rounds its values fails. The bank chunk is
      // judged by its bytes alone.
      if (kind == kProgram && Values(second) != Values(first)) context.Fail("the program chunk did not restore every value");
      CheckHost third(context.Entry());
      third.Open();
      SetChunk(third, kind, again);
      if (GetChunk(third, kind) != original) context.Fail("the %s chunk changed on its second trip", name);
    }
  }
}

// All damaged chunks go into the same instance without a reset, so whatever one leaves behind
// meets the next. Refusing or accepting them are both fine; the parameters must stay in range and
// a good chunk must still load afterwards.
void HostileChunks(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  Random random(context.Seed());
  Randomise(host, random);
  for (VstInt32 kind : {kProgram, kBank}) {
    const Bytes good = GetChunk(host, kind);
    // Taken before any damage, as the reference for the comparison at the end of the program pass.
    const Bytes goodProgram = GetChunk(host, kProgram);
    const std::vector<float> goodValues = Values(host);
    std::vector<Bytes> hostile;
    // Every shorter length including 0: a 100-byte chunk gives 100 cut versions, of 0 to 99 bytes.
    for (std::size_t length = 0; length < good.size(); ++length) hostile.emplace_back(good.begin(), good.begin() + length);
    const std::size_t flips = static_cast<std::size_t>(context.Count(400));
    for (std::size_t i = 0; i < flips && !good.empty(); ++i) {
      Bytes flipped = good;
      // The first 256 flips walk through the first 32 bytes bit by bit, as far as the chunk
      // reaches; later ones hit random places. For i = 10 that is byte 1, mask 0x04.
      const std::size_t bit = i < good.size() * 8 && i < 256 ? i : static_cast<std::size_t>(random.Next() % (good.size() * 8));
      flipped[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
      hostile.push_back(flipped);
    }
    for (int i = 0; i < context.Count(300); ++i) {
      // Every tenth block may reach 69999 bytes, the others 599; a length of 0 can occur too.
      Bytes noise(static_cast<std::size_t>(random.Below(i % 10 == 0 ? 70000 : 600)));
      for (auto& b : noise) b = static_cast<unsigned char>(random.Next());
      if (i % 3 == 0 && noise.size() >= 8) std::memcpy(noise.data(), good.data(), 8);  // a valid header, then noise
      hostile.push_back(noise);
    }
    for (const Bytes& bytes : hostile) {
      const VstIntPtr answer = SetChunk(host, kind, bytes);
      if (answer != 0 && answer != 1) context.Fail("effSetChunk answered %ld", static_cast<long>(answer));
      for (int i = 0; i < host.NumParams(); ++i) {
        const float value = host.Effect()->getParameter(host.Effect(), i);
        // Written as a negated range so that NaN, for which both comparisons are false, fails as
        // well.
        if (!(value >= 0.0f && value <= 1.0f)) {
          context.Fail("after a damaged %s chunk of %zu bytes parameter %d reads %g", kind == kProgram ? "program" : "bank",
                       bytes.size(), i, static_cast<double>(value));
          // Ends the whole check at the first bad value, since the following chunks would probably
          // repeat the message.
          return;
        }
      }
    }
    // A negative and a zero length with a valid pointer. The answers are ignored; what counts is
    // that the good chunk still loads next.
    host.Dispatch(effSetChunk, kind, -1, const_cast<unsigned char*>(good.data()));
    host.Dispatch(effSetChunk, kind, 0, const_cast<unsigned char*>(good.data()));
    // Nothing was lost: the good chunk brings every value back.
    if (SetChunk(host, kind, good) != 1) context.Fail("the good chunk was refused after damaged ones");
    if (kind == kProgram && (Values(host) != goodValues || GetChunk(host, kProgram) != goodProgram)) {
      context.Fail("the good program chunk did not bring the state back after damaged ones");
    }
  }
  ExpectHealthy(context, host, "damaged chunks");
}

// The chunk arrives while the editor is open and another thread processes and automates.
void ChunkUnderLoad(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  Random random(context.Seed());
  Randomise(host, random);
  // Read before the audio thread starts, so no automation is mixed into it.
  const Bytes good = GetChunk(host, kProgram);
  AEffect* effect = host.Effect();
  std::atomic<bool> stop{false};
  std::atomic<long> badBlocks{0};
  std::thread audio([&] {
    AudioBuffers<float> buffers(effect, 128);
    Random audioRandom(context.Seed() + 1);
    while (!stop) {
      buffers.FillInputs(audioRandom);
      effect->processReplacing(effect, buffers.inPointers.data(), buffers.outPointers.data(), 128);
      if (!buffers.OutputsEqualInputs(128)) ++badBlocks;
      // Parameters change while chunks arrive, so the final values cannot be predicted; this check
      // judges the audio and the instance's health instead.
      effect->setParameter(effect, audioRandom.Below(effect->numParams), audioRandom.Unit());
    }
  });
  HostWindow window;
  if (host.Dispatch(effEditOpen, 0, 0, window.Handle()) != 1) context.Fail("the editor did not open");
  for (int round = 0; round < context.Count(100); ++round) {
    // Rounds cycle through a whole chunk, one cut to half and one with a flipped bit. Every fifth
    // round sends these program bytes as a bank: round 4 sends a half chunk that way, round 9 a
    // whole one.
    Bytes chunk = good;
    if (round % 3 == 1) chunk.resize(chunk.size() / 2);
    if (round % 3 == 2) chunk[static_cast<std::size_t>(random.Below(static_cast<int>(chunk.size())))] ^= 0x40;
    SetChunk(host, round % 5 == 4 ? kBank : kProgram, chunk);
    host.Dispatch(effEditIdle);
    HostWindow::Idle(8);
  }
  // The thread uses local variables by reference, so it must be joined before they go away; only
  // then is badBlocks final.
  stop = true;
  audio.join();
  host.Dispatch(effEditClose);
  if (badBlocks) context.Fail("%ld blocks did not pass through while chunks were set", badBlocks.load());
  ExpectHealthy(context, host, "chunks under load");
}

}  // namespace

void AddStateChecks(CheckList& checks) {
  checks.push_back({"state.round-trip", RoundTrip});
  checks.push_back({"state.damaged-chunks", HostileChunks});
  checks.push_back({"state.chunk-under-load", ChunkUnderLoad, true});
}
