/*
 * Keeps the parameter changes, events and state bytes that host and plug-in exchange in plain
 * vectors, which the host side can also fill and inspect directly. ParameterChanges finds or makes
 * one queue per parameter id and hands out raw pointers into its own vector, and points are then
 * added through those queues. MemoryStream has a single position that reading, writing and seeking
 * all move. The reference counts are fixed at 1, so whoever owns an object must keep it alive
 * while the plug-in uses it.
 */
#include "tools/vst3host/Vst3HostBuffers.h"

#include <algorithm>
#include <cstring>

#include "tools/vst3host/Vst3HostAnswer.h"

using namespace vst3;

namespace vst3host {

// ---- Parameter changes and events.

tresult QMC_VST3_API ParamValueQueue::queryInterface(const TUID iid, void** obj) {
  return Answer(this, iid, kIParamValueQueueIid, obj);
}
tresult QMC_VST3_API ParamValueQueue::getPoint(std::int32_t index, std::int32_t& offset, ParamValue& value) {
  if (index < 0 || index >= getPointCount()) return kInvalidArgument;
  offset = points[static_cast<std::size_t>(index)].first;
  value = points[static_cast<std::size_t>(index)].second;
  return kResultOk;
}
// Points stay in the order they were added: nothing sorts them by offset or merges two at the same
// offset. The index handed back is the new point's place, so the first point gets 0.
tresult QMC_VST3_API ParamValueQueue::addPoint(std::int32_t offset, ParamValue value, std::int32_t& index) {
  index = static_cast<std::int32_t>(points.size());
  points.emplace_back(offset, value);
  return kResultOk;
}

tresult QMC_VST3_API ParameterChanges::queryInterface(const TUID iid, void** obj) {
  return Answer(this, iid, kIParameterChangesIid, obj);
}
IParamValueQueue* QMC_VST3_API ParameterChanges::getParameterData(std::int32_t index) {
  if (index < 0 || index >= getParameterCount()) return nullptr;
  return &queues[static_cast<std::size_t>(index)];
}
// Asking again for an id returns its existing queue, so all points of one parameter gather in one
// place. When the list is full, the result is null and index is left as it was.
IParamValueQueue* QMC_VST3_API ParameterChanges::addParameterData(const ParamID& id, std::int32_t& index) {
  for (std::size_t i = 0; i < queues.size(); ++i) {
    if (queues[i].id == id) {
      index = static_cast<std::int32_t>(i);
      return &queues[i];
    }
  }
  if (queues.size() >= kCapacity) return nullptr;  // the reserve keeps handed-out queues in place
  index = static_cast<std::int32_t>(queues.size());
  queues.emplace_back();
  queues.back().id = id;
  return &queues.back();
}
void ParameterChanges::Add(ParamID id, std::int32_t offset, double value) {
  std::int32_t index = 0;
  // index serves twice here: first it receives the queue's place in the list, then the new point's
  // place in that queue.
  addParameterData(id, index)->addPoint(offset, value, index);
}

tresult QMC_VST3_API EventList::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, kIEventListIid, obj); }
tresult QMC_VST3_API EventList::getEvent(std::int32_t index, Event& event) {
  if (index < 0 || index >= getEventCount()) return kInvalidArgument;
  event = events[static_cast<std::size_t>(index)];
  return kResultOk;
}
tresult QMC_VST3_API EventList::addEvent(Event& event) {
  events.push_back(event);
  return kResultOk;
}

// ---- The stream.

tresult QMC_VST3_API MemoryStream::queryInterface(const TUID iid, void** obj) { return Answer(this, iid, kIBStreamIid, obj); }
// Reaching the end of the data is no failure: it gives kResultOk with a count of 0, while a broken
// stream gives kResultFalse.
tresult QMC_VST3_API MemoryStream::read(void* buffer, std::int32_t bytes, std::int32_t* bytesRead) {
  if (!buffer || bytes < 0) return kInvalidArgument;
  if (position >= failReadsFrom) {
    if (bytesRead) *bytesRead = 0;
    return kResultFalse;
  }
  std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(bytes), data.size() - position);
  if (step > 0) count = std::min<std::size_t>(count, static_cast<std::size_t>(step));
  // Stops a read exactly at the breaking point. With 10 bytes held, position 4, 8 asked for, step
  // 4 and failReadsFrom 7, count goes 6, 4, 3; the position becomes 7 and the next read fails.
  count = std::min(count, failReadsFrom - position);
  if (count > 0) std::memcpy(buffer, data.data() + position, count);
  position += count;
  if (bytesRead) *bytesRead = static_cast<std::int32_t>(count);
  return kResultOk;
}
tresult QMC_VST3_API MemoryStream::write(void* buffer, std::int32_t bytes, std::int32_t* bytesWritten) {
  if (failWrites) return kResultFalse;
  if (!buffer || bytes < 0) return kInvalidArgument;
  std::size_t count = static_cast<std::size_t>(bytes);
  if (step > 0) count = std::min<std::size_t>(count, static_cast<std::size_t>(step));
  // Writing inside the data overwrites it, and only the part past the end grows it: 4 bytes at
  // position 8 of 10 make 12.
  if (data.size() < position + count) data.resize(position + count);
  std::memcpy(data.data() + position, buffer, count);
  position += count;
  if (bytesWritten) *bytesWritten = static_cast<std::int32_t>(count);
  return kResultOk;
}
tresult QMC_VST3_API MemoryStream::seek(std::int64_t to, std::int32_t mode, std::int64_t* result) {
  // A mode other than kSeekSet and kSeekCur measures from the end, so -3 on 10 bytes lands on 7.
  const std::int64_t base = mode == kSeekSet ? 0 : mode == kSeekCur ? static_cast<std::int64_t>(position)
                                                                    : static_cast<std::int64_t>(data.size());
  const std::int64_t target = base + to;
  // The end itself is a valid target, but nothing beyond it; a refused seek moves nothing. This
  // keeps the subtraction in read from wrapping below zero.
  if (target < 0 || target > static_cast<std::int64_t>(data.size())) return kInvalidArgument;
  position = static_cast<std::size_t>(target);
  if (result) *result = target;
  return kResultOk;
}
tresult QMC_VST3_API MemoryStream::tell(std::int64_t* at) {
  if (!at) return kInvalidArgument;
  *at = static_cast<std::int64_t>(position);
  return kResultOk;
}

}  // namespace vst3host
