/*
 * Gives the checks channel buffers shaped by an effect record, a comparable snapshot of that
 * record, and a closing verdict on an instance. Resize allocates the samples and then points the
 * pointer arrays at them, so those arrays hold only until the vectors are resized again.
 * ExpectHealthy reads the parameters first and runs audio last, stopping at the first bad
 * parameter.
 */
#include "tools/hostcheck/HostHelpers.h"

#include <cmath>
#include <cstring>

template <typename Sample>
void AudioBuffers<Sample>::Resize(const AEffect* effect, int frames) {
  // Zero or negative frames still give one sample per channel, so each channel has real storage to
  // point at.
  const std::size_t length = static_cast<std::size_t>(frames < 1 ? 1 : frames);
  in.assign(static_cast<std::size_t>(effect->numInputs), std::vector<Sample>(length, Sample(0)));
  out.assign(static_cast<std::size_t>(effect->numOutputs), std::vector<Sample>(length, Sample(0)));
  inPointers.clear();
  outPointers.clear();
  for (auto& channel : in) inPointers.push_back(channel.data());
  for (auto& channel : out) outPointers.push_back(channel.data());
}

template <typename Sample>
void AudioBuffers<Sample>::FillInputs(Random& random) {
  for (auto& channel : in) {
    for (Sample& sample : channel) sample = static_cast<Sample>(random.FiniteFloat());
  }
}

template <typename Sample>
bool AudioBuffers<Sample>::OutputsEqualInputs(int frames) const {
  // Outputs beyond the input count are not compared. The bytes decide, so 0.0 and -0.0 count as
  // different.
  for (std::size_t c = 0; c < in.size() && c < out.size(); ++c) {
    if (std::memcmp(in[c].data(), out[c].data(), sizeof(Sample) * static_cast<std::size_t>(frames)) != 0) return false;
  }
  return true;
}

// The member bodies live in this source file, so a sample type not instantiated here fails to
// link.
template struct AudioBuffers<float>;
template struct AudioBuffers<double>;

RecordShape::RecordShape(const AEffect* effect)
    : magic(effect->magic),
      numParams(effect->numParams),
      numInputs(effect->numInputs),
      numOutputs(effect->numOutputs),
      uniqueID(effect->uniqueID),
      version(effect->version) {}

bool RecordShape::operator==(const RecordShape& o) const {
  return magic == o.magic && numParams == o.numParams && numInputs == o.numInputs && numOutputs == o.numOutputs &&
         uniqueID == o.uniqueID && version == o.version;
}

void ExpectHealthy(CheckContext& context, CheckHost& host, const char* after) {
  AEffect* effect = host.Effect();
  for (int i = 0; i < effect->numParams; ++i) {
    const float value = effect->getParameter(effect, i);
    // Negating the range test makes NaN fail too, since every comparison with NaN is false.
    if (!(value >= 0.0f && value <= 1.0f)) {
      context.Fail("after %s: parameter %d reads %g", after, i, static_cast<double>(value));
      return;
    }
  }
  if (!host.PassesThrough(64, 99)) context.Fail("after %s: audio no longer passes through unchanged", after);
}
