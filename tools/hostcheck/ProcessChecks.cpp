// The audio callbacks with every frame count, sample rate and block size a host may send, null
// and in-place buffers: pass-through stays bit-identical, nothing is written past the frames
// asked for, and finite input never comes out as NaN.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/hostcheck/HostHelpers.h"

namespace {

// Exactly representable in float and double, so the same constant compares equal in both kinds of
// buffer.
constexpr float kSentinel = 1234.5f;

enum class Path { kReplacing, kAccumulating, kDouble };
const char* PathName(Path path) {
  return path == Path::kReplacing ? "processReplacing" : path == Path::kAccumulating ? "process" : "processDoubleReplacing";
}

// Runs one block of `frames` in buffers one block longer than that, and fails the check unless
// the first `frames` samples pass through exactly and the rest stay untouched.
void Block(CheckContext& context, CheckHost& host, Path path, int frames, Random& random, const char* when) {
  AEffect* effect = host.Effect();
  // The 64 extra samples are the guard zone: for 512 frames the buffer holds 576, and samples 512
  // to 575 must keep the sentinel. With 0 frames the whole buffer is guard.
  const int room = frames + 64;
  if (path == Path::kDouble) {
    AudioBuffers<double> b(effect, room);
    b.FillInputs(random);
    // The part to be processed gets the sentinel as well, so a callback that writes nothing shows
    // up as a difference from the input.
    for (auto& channel : b.out) std::fill(channel.begin(), channel.end(), static_cast<double>(kSentinel));
    effect->processDoubleReplacing(effect, b.inPointers.data(), b.outPointers.data(), frames);
    if (!b.OutputsEqualInputs(frames)) return context.Fail("%s, %d frames, %s: output differs from input", PathName(path), frames, when);
    // Covers every output channel, including those without an input, which the comparison above
    // leaves out.
    for (auto& channel : b.out) {
      for (int i = frames; i < room; ++i) {
        if (channel[static_cast<std::size_t>(i)] != kSentinel) return context.Fail("%s, %d frames: written past the block", PathName(path), frames);
      }
    }
    return;
  }
  AudioBuffers<float> b(effect, room);
  b.FillInputs(random);
  // Accumulating adds to what the outputs hold: start from zero so the sum is the input.
  const float start = path == Path::kAccumulating ? 0.0f : kSentinel;
  for (auto& channel : b.out) {
    // Only the frames to be processed get the start value; the guard zone holds the sentinel on
    // every path.
    std::fill(channel.begin(), channel.begin() + frames, start);
    std::fill(channel.begin() + frames, channel.end(), kSentinel);
  }
  if (path == Path::kAccumulating) {
    effect->process(effect, b.inPointers.data(), b.outPointers.data(), frames);
  } else {
    effect->processReplacing(effect, b.inPointers.data(), b.outPointers.data(), frames);
  }
  for (std::size_t c = 0; c < b.in.size() && c < b.out.size(); ++c) {
    for (int i = 0; i < frames; ++i) {
      const float in = b.in[c][static_cast<std::size_t>(i)], out = b.out[c][static_cast<std::size_t>(i)];
      // Tested before equality so that NaN gets its own message instead of a plain mismatch.
      if (std::isnan(out)) return context.Fail("%s, %d frames, %s: NaN from finite input", PathName(path), frames, when);
      // Accumulating is compared by value because 0.0 plus -0.0 gives 0.0, whose bits differ from
      // the input's. Replacing must keep even the sign of zero.
      const bool same = path == Path::kAccumulating ? out == in : std::memcmp(&in, &out, sizeof(float)) == 0;
      if (!same) return context.Fail("%s, %d frames, %s: sample %d is %g, not %g", PathName(path), frames, when, i, static_cast<double>(out), static_cast<double>(in));
    }
  }
  // Reached only when the samples matched, so one call reports at most one fault.
  for (auto& channel : b.out) {
    for (int i = frames; i < room; ++i) {
      if (channel[static_cast<std::size_t>(i)] != kSentinel) return context.Fail("%s, %d frames: written past the block", PathName(path), frames);
    }
  }
}

// One instance serves all three paths in turn, so whatever a path leaves behind in it is carried
// into the next.
void FrameCounts(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  const int announced = 512;
  host.Open(44100.0f, announced);
  Random random(context.Seed());
  for (Path path : {Path::kReplacing, Path::kAccumulating, Path::kDouble}) {
    // Goes around and beyond the announced size: 511, 512, 513 and 2048. The closing 3 and 1 show
    // that small blocks still work after an oversized one.
    for (int frames : {0, 1, 3, 17, 255, announced - 1, announced, announced + 1, 4 * announced, 3, 1}) {
      Block(context, host, path, frames, random, "44.1 kHz");
    }
  }
  // Negative frame counts do nothing at all.
  AudioBuffers<float> b(host.Effect(), 16);
  // The outputs are not examined here; returning normally and passing the health test below is
  // what counts.
  host.Effect()->processReplacing(host.Effect(), b.inPointers.data(), b.outPointers.data(), -1);
  host.Effect()->process(host.Effect(), b.inPointers.data(), b.outPointers.data(), -100000);
  ExpectHealthy(context, host, "odd frame counts");
}

void NullAndInPlace(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  AEffect* e = host.Effect();
  AudioBuffers<float> f(e, 256);
  AudioBuffers<double> d(e, 256);
  // Long enough for either role: 2 inputs and 2 outputs give 6 null entries, so a plug-in walking
  // its channels finds null and not the end of the array.
  std::vector<float*> nullFloat(static_cast<std::size_t>(e->numInputs + e->numOutputs + 2), nullptr);
  std::vector<double*> nullDouble(nullFloat.size(), nullptr);
  // Null arrays, and arrays of null channels, each way.
  e->processReplacing(e, nullptr, nullptr, 256);
  // None of these calls has an output worth comparing. They pass by returning, and the health test
  // at the end shows whether the instance still works.
  e->processReplacing(e, nullptr, f.outPointers.data(), 256);
  e->processReplacing(e, f.inPointers.data(), nullptr, 256);
  e->processReplacing(e, nullFloat.data(), f.outPointers.data(), 256);
  e->processReplacing(e, f.inPointers.data(), nullFloat.data(), 256);
  e->process(e, nullptr, nullptr, 256);
  e->process(e, nullFloat.data(), nullFloat.data(), 256);
  e->processDoubleReplacing(e, nullptr, nullptr, 256);
  e->processDoubleReplacing(e, nullptr, d.outPointers.data(), 256);
  e->processDoubleReplacing(e, d.inPointers.data(), nullptr, 256);
  e->processDoubleReplacing(e, nullDouble.data(), d.outPointers.data(), 256);
  e->processDoubleReplacing(e, d.inPointers.data(), nullDouble.data(), 256);

  // In place: the outputs are the inputs.
  Random random(context.Seed());
  f.FillInputs(random);
  // Input and output share storage from here on, so the original samples survive only in this
  // copy.
  const auto floatCopy = f.in;
  e->processReplacing(e, f.inPointers.data(), f.inPointers.data(), 256);
  // Vectors compare by value, which works because the inputs are finite; a NaN would differ even
  // from itself.
  if (f.in != floatCopy) context.Fail("processReplacing in place changed the samples");
  d.FillInputs(random);
  const auto doubleCopy = d.in;
  e->processDoubleReplacing(e, d.inPointers.data(), d.inPointers.data(), 256);
  if (d.in != doubleCopy) context.Fail("processDoubleReplacing in place changed the samples");
  ExpectHealthy(context, host, "null and in-place buffers");
}

void RatesAndBlocks(CheckContext& context) {
  CheckHost host(context.Entry());
  if (!host.Valid()) return context.Fail("the entry returned no effect record");
  host.Open();
  Random random(context.Seed());
  // The draws below use the literal counts 13 and 11, so a change to either table needs its count
  // changed too.
  const float rates[] = {8000, 11025, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000};
  const int blocks[] = {1, 2, 7, 64, 100, 441, 512, 1024, 2048, 4096, 8192};
  const int rounds = context.Count(40);
  for (int round = 0; round < rounds; ++round) {
    const float rate = rates[random.Below(13)];
    const int block = blocks[random.Below(11)];
    // Changed between calls, sometimes with processing turned off around it as hosts should.
    if (round % 2 == 0) host.Dispatch(effMainsChanged, 0, 0);
    // The rate travels in the float argument, the block size in the integer value.
    host.Dispatch(effSetSampleRate, 0, 0, nullptr, rate);
    host.Dispatch(effSetBlockSize, 0, block);
    if (round % 2 == 0) host.Dispatch(effMainsChanged, 0, 1);
    char when[64];
    std::snprintf(when, sizeof(when), "%g Hz, block %d", static_cast<double>(rate), block);
    // Three paths against two ways of switching repeat every six rounds: replacing is tried with
    // processing off in round 0 and running in round 3.
    const Path path = round % 3 == 0 ? Path::kReplacing : round % 3 == 1 ? Path::kDouble : Path::kAccumulating;
    Block(context, host, path, block, random, when);
    // A second, shorter call of 1 to block frames, as hosts may send less than the announced size.
    // For block 1 it is 1 again.
    Block(context, host, path, 1 + random.Below(block), random, when);
    // Stops at the first faulty round, so the message names the rate and block that caused it and
    // later rounds add no noise.
    if (!context.Faults().empty()) return;
  }
  ExpectHealthy(context, host, "rate and block changes");
}

}  // namespace

void AddProcessChecks(CheckList& checks) {
  checks.push_back({"process.frame-counts", FrameCounts});
  checks.push_back({"process.null-and-in-place", NullAndInPlace});
  checks.push_back({"process.rates-and-blocks", RatesAndBlocks});
}
