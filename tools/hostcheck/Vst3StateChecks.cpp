// The VST3 component's state: a trip through a fresh instance, in short steps and with a stream
// that will not take writes; every truncation, bit flips, random streams and streams that break
// part way are refused or taken without a crash, and the good state then brings every value back.
#include <cstring>
#include <vector>

#include "tools/hostcheck/Vst3Instance.h"
#include "vst3/Vst3Abi.h"

using namespace vst3;

namespace {

using Bytes = std::vector<std::uint8_t>;

void Randomise(Vst3Instance& instance, Random& random) {
  for (ParamID id : instance.ParameterIds()) instance.controller->setParamNormalized(id, random.Unit());
}

std::vector<double> Values(Vst3Instance& instance) {
  std::vector<double> values;
  for (ParamID id : instance.ParameterIds()) values.push_back(instance.controller->getParamNormalized(id));
  return values;
}

Bytes GetState(Vst3Instance& instance, std::int32_t step = 0) {
  vst3host::MemoryStream stream;
  stream.step = step;
  if (instance.component->getState(&stream) != kResultOk) return Bytes();
  return stream.data;
}

tresult SetState(Vst3Instance& instance, const Bytes& bytes, std::int32_t step = 0,
                 std::size_t failReadsFrom = SIZE_MAX) {
  vst3host::MemoryStream stream;
  stream.data = bytes;
  stream.step = step;
  stream.failReadsFrom = failReadsFrom;
  return instance.component->setState(&stream);
}

// A state the instance holds with random values, and those values.
struct GoodState {
  Bytes bytes;
  std::vector<double> values;
};

GoodState MakeGoodState(CheckContext& context, Vst3Instance& instance, Random& random) {
  Randomise(instance, random);
  GoodState good{GetState(instance), Values(instance)};
  if (good.bytes.empty()) context.Fail("getState wrote nothing");
  return good;
}

// After a hostile state, the good one restores every value.
bool Restores(CheckContext& context, Vst3Instance& instance, const GoodState& good, const char* after) {
  if (SetState(instance, good.bytes) != kResultOk) {
    context.Fail("after %s: the good state was refused", after);
    return false;
  }
  if (Values(instance) != good.values) {
    context.Fail("after %s: the good state did not bring every value back", after);
    return false;
  }
  return true;
}

void RoundTrip(CheckContext& context) {
  Random random(context.Seed());
  Vst3Instance first(context.Factory());
  if (!first.Valid() || !first.initialized) return context.Fail("no initialized instance");
  for (std::int32_t step : {0, 1, 3}) {
    const GoodState good = MakeGoodState(context, first, random);
    if (GetState(first, step) != good.bytes) context.Fail("the state written %d bytes a call differs", step);
    Vst3Instance second(context.Factory());
    if (SetState(second, good.bytes, step) != kResultOk)
      context.Fail("a fresh instance refused the state (%d a call)", step);
    if (Values(second) != good.values) context.Fail("the state did not restore every value (%d a call)", step);
    if (GetState(second) != good.bytes) context.Fail("the state changed across a fresh instance");
  }
  vst3host::MemoryStream refusing;
  refusing.failWrites = true;
  if (first.component->getState(&refusing) == kResultOk)
    context.Fail("getState into a stream that takes nothing answered kResultOk");
  // The controller's own state, which this component keeps empty.
  vst3host::MemoryStream controllerState;
  first.controller->getState(&controllerState);
  controllerState.position = 0;
  first.controller->setState(&controllerState);
  ExpectVst3Healthy(context, first, "state trips");
}

void Truncations(CheckContext& context) {
  Random random(context.Seed());
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  const GoodState good = MakeGoodState(context, instance, random);
  // Every length below the whole: the state is short enough to try each one.
  for (std::size_t length = 0; length < good.bytes.size(); ++length) {
    SetState(instance, Bytes(good.bytes.begin(), good.bytes.begin() + static_cast<long>(length)));
    if (!Restores(context, instance, good, "a cut state")) return;
  }
}

void BitFlips(CheckContext& context) {
  Random random(context.Seed());
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  const GoodState good = MakeGoodState(context, instance, random);
  for (int round = 0; round < context.Count(400); ++round) {
    Bytes flipped = good.bytes;
    const int flips = 1 + random.Below(round % 4 == 0 ? 32 : 2);
    for (int f = 0; f < flips; ++f)
      flipped[static_cast<std::size_t>(random.Below(static_cast<int>(flipped.size())))] ^=
          static_cast<std::uint8_t>(1u << random.Below(8));
    SetState(instance, flipped, random.Below(3) == 0 ? 1 + random.Below(7) : 0);
    if (!Restores(context, instance, good, "a bit-flipped state")) return;
  }
}

void RandomStreams(CheckContext& context) {
  Random random(context.Seed());
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  const GoodState good = MakeGoodState(context, instance, random);
  for (int round = 0; round < context.Count(200); ++round) {
    Bytes bytes(static_cast<std::size_t>(random.Below(static_cast<int>(2 * good.bytes.size()) + 16)));
    // Random bytes, or the good state's own beginning with random bytes after it.
    const bool goodStart = random.Below(2) == 1;
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = goodStart && i < good.bytes.size() && i < bytes.size() / 2 ? good.bytes[i]
                                                                            : static_cast<std::uint8_t>(random.Next());
    const std::int32_t step = random.Below(2) ? 1 + random.Below(5) : 0;
    SetState(instance, bytes, step);
    if (!Restores(context, instance, good, "a random stream")) return;
  }
  // The good state from a stream that breaks part way, a few bytes a call or all at once.
  for (int round = 0; round < context.Count(50); ++round) {
    const std::size_t breakAt = static_cast<std::size_t>(random.Below(static_cast<int>(good.bytes.size())));
    SetState(instance, good.bytes, random.Below(2) ? 1 + random.Below(5) : 0, breakAt);
    if (!Restores(context, instance, good, "a stream that broke part way")) return;
  }
  // Too much: a stream far longer than any state.
  SetState(instance, Bytes(64u << 20, 0x5A));
  Restores(context, instance, good, "a stream of 64 MB");
}

}  // namespace

void AddVst3StateChecks(CheckList& checks) {
  checks.push_back({"vst3.state.round-trip", RoundTrip});
  checks.push_back({"vst3.state.truncations", Truncations});
  checks.push_back({"vst3.state.bit-flips", BitFlips});
  checks.push_back({"vst3.state.random-streams", RandomStreams});
}
