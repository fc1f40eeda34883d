// VST3 buses of odd types, directions and indexes; parameters at odd indexes and ids, odd normalized values through the
// controller and through the process call's queues (offsets past the block, unsorted, too many), the MIDI map at odd
// buses, channels and numbers, and texts to values from empty, huge and non-ASCII text.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tools/hostcheck/Vst3Instance.h"
#include "vst3/Vst3Abi.h"

using namespace vst3;

namespace {

// Asks the plug-in questions at and beyond the edges of its interfaces, and expects odd ones to be
// refused or answered with finite, in-range results. Each check builds its own instance, so none
// depends on what another left behind, and ends with ExpectVst3Healthy, because a call may return
// a proper answer and still do harm. UnknownIds gives the id checks their misses, and this table
// feeds both the controller calls and the process queues. QueuePoints starts its instance because
// it processes blocks; the other checks need it initialized only.
const double kOddValues[] = {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             -0.0,
                             std::numeric_limits<double>::denorm_min(),
                             1.0e-310,
                             1.0000001,
                             2.0,
                             1.0e300,
                             -1.0e-9,
                             -1.0,
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max()};

// NaN fails both comparisons and so counts as out of range, while -0.0 passes because it compares
// equal to 0.0.
bool InUnitRange(double value) { return value >= 0.0 && value <= 1.0; }

// Searches exactly the 128 units a String128 holds; reaching the end means no terminator was
// found.
bool Terminated(const String128 text) { return std::find(text, text + 128, char16(0)) != text + 128; }

// Ids no parameter and no MIDI-map entry has.
std::vector<ParamID> UnknownIds(Vst3Instance& instance) {
  // Ids from the MIDI map count as known too, since a host may use them whether or not the
  // parameter list names them. An id found twice does no harm to the searches below.
  std::vector<ParamID> known = instance.ParameterIds();
  for (int channel = 0; channel < 16; ++channel)
    for (int number = 0; number < kMidiControllerCount; ++number) {
      ParamID id = 0;
      if (instance.midiMapping->getMidiControllerAssignment(0, static_cast<std::int16_t>(channel),
                                                            static_cast<CtrlNumber>(number), id) == kResultTrue)
        known.push_back(id);
    }
  std::vector<ParamID> unknown;
  // Fixed candidates stay only if this plug-in doesn't use them.
  for (ParamID id : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xDEADBEEFu, 1000000u}) {
    if (std::find(known.begin(), known.end(), id) == known.end()) unknown.push_back(id);
  }
  // The id just past the highest is the nearest miss: known ids 0, 1 and 2 give 3. Reading the
  // maximum needs at least one known id. The addition is unsigned, so the largest id would wrap to
  // 0, which the search then tests like any other.
  const ParamID highest = *std::max_element(known.begin(), known.end());
  if (std::find(known.begin(), known.end(), highest + 1) == known.end()) unknown.push_back(highest + 1);
  return unknown;
}

// Buses of odd types, directions and indexes are none: counted 0, described and switched never.
void OddBuses(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  IComponent* component = instance.component;
  IAudioProcessor* processor = instance.processor;
  // VST3 numbers both the media types and the directions 0 and 1, so -1 and 2 are the nearest
  // values that mean nothing.
  const std::int32_t types[] = {kAudio, kEvent, -1, 2, INT_MAX, INT_MIN};
  const std::int32_t directions[] = {kInput, kOutput, -1, 2, INT_MAX};
  for (std::int32_t type : types)
    for (std::int32_t direction : directions) {
      const bool real = (type == kAudio || type == kEvent) && (direction == kInput || direction == kOutput);
      const std::int32_t count = component->getBusCount(type, direction);
      if (!real && count != 0) context.Fail("bus type %d, direction %d counts %d buses", type, direction, count);
      // count is the first index past the end. With one bus, 0 exists and the other four do not;
      // with none, 0 is itself a miss.
      for (std::int32_t index : {0, -1, count, INT_MAX, INT_MIN}) {
        const bool exists = real && index >= 0 && index < count;
        BusInfo bus;
        // The two bus questions are mirrored: a missing bus must not be described, and a counted
        // one must be.
        if (!exists && component->getBusInfo(type, direction, index, bus) == kResultOk)
          context.Fail("getBusInfo(%d, %d, %d) described a bus", type, direction, index);
        if (exists && component->getBusInfo(type, direction, index, bus) != kResultOk)
          context.Fail("getBusInfo(%d, %d, %d) refused a counted bus", type, direction, index);
        // Activation is tried only where no bus exists, so the loop never switches a real one off
        // or on.
        if (!exists && component->activateBus(type, direction, index, 1) == kResultOk)
          context.Fail("activateBus(%d, %d, %d) took no bus", type, direction, index);
        SpeakerArrangement arrangement = 0;
        // getBusArrangement takes no media type. Asked for an event bus index, it could rightly
        // answer for the audio bus of that number, so only the audio rows are judged.
        if (type == kAudio && !exists && processor->getBusArrangement(direction, index, arrangement) == kResultOk)
          context.Fail("getBusArrangement(%d, %d) answered for no bus", direction, index);
      }
    }
  // Arrangements the plug-in cannot take: none, too many, mono, negative counts.
  SpeakerArrangement pair[] = {kSpeakerStereo, kSpeakerStereo}, mono = 0x1;
  // The counts are odd here, not the pointers: pair stays valid even where the count is 0.
  if (processor->setBusArrangements(pair, 0, pair, 0) == kResultTrue) context.Fail("took no buses");
  if (processor->setBusArrangements(pair, 2, pair, 2) == kResultTrue) context.Fail("took two buses each way");
  if (processor->setBusArrangements(&mono, 1, &mono, 1) == kResultTrue) context.Fail("took mono buses");
  // No answer is judged for negative counts or for the mode below; it is enough that the calls
  // return and the instance passes the health check.
  processor->setBusArrangements(pair, -1, pair, INT_MIN);
  component->setIoMode(-7);
  ExpectVst3Healthy(context, instance, "odd buses");
}

void OddIndexes(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  IEditController* controller = instance.controller;
  const std::int32_t count = controller->getParameterCount();
  // Leaves early because UnknownIds, called further down, needs at least one id to take a maximum
  // from.
  if (count < 1) return context.Fail("getParameterCount answered %d", count);
  for (std::int32_t index : {-1, count, count + 1, INT_MAX, INT_MIN}) {
    ParameterInfo info;
    if (controller->getParameterInfo(index, info) == kResultOk)
      context.Fail("getParameterInfo(%d) answered a parameter", index);
  }
  for (ParamID id : UnknownIds(instance)) {
    if (controller->setParamNormalized(id, 0.5) == kResultOk) context.Fail("setParamNormalized took unknown id %u", id);
    // Any finite number will do for an unknown id, since the interface has no way to report an
    // error here.
    if (!std::isfinite(controller->getParamNormalized(id))) context.Fail("unknown id %u reads no finite value", id);
    String128 text;
    if (controller->getParamStringByValue(id, 0.5, text) == kResultOk) context.Fail("unknown id %u has a text", id);
    // A plain "1" is readable as a number, so a refusal has to come from the id and not from the
    // text.
    char16 number[] = {'1', 0};
    ParamValue value = 0.0;
    if (controller->getParamValueByString(id, number, value) == kResultOk)
      context.Fail("unknown id %u took a text", id);
    if (!std::isfinite(controller->normalizedParamToPlain(id, 0.5)) ||
        !std::isfinite(controller->plainParamToNormalized(id, 1.0)))
      context.Fail("unknown id %u converts to no finite value", id);
  }
  ExpectVst3Healthy(context, instance, "odd parameter indexes and ids");
}

void OddValues(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  IEditController* controller = instance.controller;
  for (ParamID id : instance.ParameterIds()) {
    for (double odd : kOddValues) {
      // The plug-in may refuse an odd value or clamp it, so the result code is not looked at.
      // After 2.0, both the old value and 1.0 pass, but reading back 2.0 fails.
      controller->setParamNormalized(id, odd);
      const double now = controller->getParamNormalized(id);
      if (!InUnitRange(now)) context.Fail("parameter %u reads %g after setParamNormalized(%g)", id, now, odd);
      String128 text;
      // Filled with non-zero bytes first, so a terminator found afterwards was written by the call
      // and was not there by chance.
      std::memset(text, 0xAB, sizeof text);
      if (controller->getParamStringByValue(id, odd, text) == kResultOk && !Terminated(text))
        context.Fail("parameter %u: the text of %g has no end", id, odd);
      // Only NaN is let off. Infinities and the largest doubles must still come out finite.
      const double plain = controller->normalizedParamToPlain(id, odd);
      if (!std::isnan(odd) && !std::isfinite(plain)) context.Fail("parameter %u: %g is plain %g", id, odd, plain);
      // The same number now serves as a plain value, which must land between 0 and 1 however far
      // it is outside the parameter's range.
      const double back = controller->plainParamToNormalized(id, odd);
      if (!std::isnan(odd) && !InUnitRange(back))
        context.Fail("parameter %u: plain %g is normalized %g", id, odd, back);
    }
  }
  ExpectVst3Healthy(context, instance, "odd normalized values");
}

// Queues whose points carry odd values at offsets before, inside and past the block, unsorted,
// and more of them than one block takes; for parameters, MIDI-map ids and unknown ids.
void QueuePoints(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.Start()) return context.Fail("no started instance");
  std::vector<ParamID> ids = instance.ParameterIds();
  ParamID mapped = 0;
  // Adds one id from the MIDI map, for channel 3 and controller 14, where the plug-in maps it;
  // otherwise the rounds go on without one.
  if (instance.midiMapping->getMidiControllerAssignment(0, 3, 14, mapped) == kResultTrue) ids.push_back(mapped);
  for (ParamID unknown : UnknownIds(instance)) ids.push_back(unknown);
  Random random(context.Seed());
  const int frames = 256;
  // With 256 frames, only 0, 255, 17 and 3 lie inside the block. 256 is the first offset past it,
  // and the draw below jumps about the table, so points arrive unsorted.
  const std::int32_t offsets[] = {-5, 0, frames - 1, frames, frames + 100, INT_MAX, INT_MIN, 17, 3};
  for (int round = 0; round < context.Count(20); ++round) {
    vst3host::ParameterChanges changes;
    for (std::size_t i = 0; i < ids.size() && i < vst3host::ParameterChanges::kCapacity; ++i) {
      // About one queue in four gets 1500 points, nearly six for each frame of the block; the
      // others get 1 to 12.
      const int points = random.Below(4) == 0 ? 1500 : 1 + random.Below(12);
      for (int p = 0; p < points; ++p) {
        // 13 is the length of kOddValues and 9 that of offsets; both draws must change with their
        // tables.
        const double value = random.Below(3) == 0 ? kOddValues[random.Below(13)] : random.Unit();
        changes.Add(ids[i], offsets[random.Below(9)], value);
      }
    }
    // Only the audio is judged here: whatever the queues carry, the block must still pass through.
    if (!instance.PassesThrough(frames, random.Next(), kSample32, random.Below(2) == 1, &changes))
      context.Fail("round %d: the block with odd queue points did not pass through", round);
  }
  ExpectVst3Healthy(context, instance, "odd queue points");
}

void MidiMapping(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  const std::int32_t buses[] = {0, -1, 1, INT_MAX, INT_MIN};
  // 0 and 15 are the ends of the valid channels, -1 and 16 the first misses on each side.
  const std::int16_t channels[] = {0, 15, -1, 16, SHRT_MAX, SHRT_MIN};
  const CtrlNumber numbers[] = {0, 127, 128, 129, 130, 131, -1, SHRT_MAX, SHRT_MIN};
  for (std::int32_t bus : buses)
    for (std::int16_t channel : channels)
      for (CtrlNumber number : numbers) {
        ParamID id = 0;
        // No mapping is a fair answer to any question, so only a positive one is looked into.
        if (instance.midiMapping->getMidiControllerAssignment(bus, channel, number, id) != kResultTrue) continue;
        if (bus != 0 || channel < 0 || channel > 15 || number < 0 || number >= kMidiControllerCount)
          context.Fail("bus %d, channel %d, number %d is mapped", bus, channel, number);
        String128 text;
        // A host sends changes under a mapped id, so the controller must know that id well enough
        // to give it a text.
        if (instance.controller->getParamStringByValue(id, 0.5, text) != kResultOk)
          context.Fail("the mapped id %u of channel %d, number %d has no text", id, channel, number);
      }
  ExpectVst3Healthy(context, instance, "odd MIDI-map questions");
}

// Takes bare UTF-16 units, since a string literal could not hold a lone surrogate, and adds the
// terminator itself.
std::vector<char16> Utf16(std::initializer_list<unsigned> units) {
  std::vector<char16> text;
  for (unsigned unit : units) text.push_back(static_cast<char16>(unit));
  text.push_back(0);
  return text;
}

void TextToValue(CheckContext& context) {
  Vst3Instance instance(context.Factory());
  if (!instance.Valid() || !instance.initialized) return context.Fail("no initialized instance");
  std::vector<std::vector<char16>> texts = {
      Utf16({}),
      Utf16({' ', ' '}),
      Utf16({0xE9}),            // é
      Utf16({0x65E5, 0x672C}),  // CJK
      Utf16({0xD83D, 0xDE00}),  // a surrogate pair
      Utf16({0xD800}),          // a lone high surrogate
      Utf16({0xDC00, '5'}),     // a lone low surrogate
      Utf16({0xFFFF, 0xFFFE}),
      Utf16({'1', 'e', '9', '9', '9'}),
      Utf16({'-', '1', 'e', '9', '9', '9'}),
      Utf16({'n', 'a', 'n'}),
      Utf16({'i', 'n', 'f'}),
      Utf16({'-', '0'}),
      Utf16({'0', 'x', '7', 'f'}),
      Utf16({'9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9'}),
  };
  // 100,000 sevens test length and size together: the number is far beyond the largest double,
  // about 1.8e308.
  std::vector<char16> huge(100000, static_cast<char16>('7'));
  huge.push_back(0);
  texts.push_back(huge);
  for (ParamID id : instance.ParameterIds()) {
    // Not const, because the call takes a pointer to writable text.
    for (std::vector<char16>& text : texts) {
      // Starts outside the valid range, so answering kResultOk without writing a value is caught
      // as well. Refusing the text is fine.
      ParamValue value = -7.0;
      if (instance.controller->getParamValueByString(id, text.data(), value) == kResultOk && !InUnitRange(value))
        context.Fail("parameter %u: a text became %g", id, value);
    }
  }
  ExpectVst3Healthy(context, instance, "odd texts");
}

}  // namespace

// The order here is the order of running. Dotted names let a prefix pick a group:
// "vst3.parameters" takes three of these six.
void AddVst3ValueChecks(CheckList& checks) {
  checks.push_back({"vst3.buses.odd", OddBuses});
  checks.push_back({"vst3.parameters.odd-indexes", OddIndexes});
  checks.push_back({"vst3.parameters.odd-values", OddValues});
  checks.push_back({"vst3.parameters.queue-points", QueuePoints});
  checks.push_back({"vst3.midi-mapping.odd", MidiMapping});
  checks.push_back({"vst3.text.odd-strings", TextToValue});
}
